/*
 * Computes an analysis window into the caller's array and returns the sum of its values. The
 * cosine types differ only in their coefficient tables and share one helper, while the triangle
 * and Gauss shapes are measured from the centre. Kaiser and Tukey are filled with ones in the main
 * loop and shaped in a second pass.
 */
#include "Units/audio/AnalysisWindow.h"

#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

#include <cmath>

namespace {

double CosineSum(const double* A, int Terms, double Wk)
{
    // The signs are part of the tables: Hann at half a turn gives 0.5 + (-0.5)(-1) = 1.
    double V = A[0];
    for (int t = 1; t < Terms; t++)
        V += A[t] * std::cos(t * Wk);
    return V;
}

} // namespace

float MakeWindow(float* Values, int32_t N, int32_t Type, float X)
{
    if (N <= 0)
        return 0;
    // One value: the formulas divide by n - 1.
    if (N == 1) {
        Values[0] = 1;
        return 1;
    }
    static const double BlackmanHarris[] = {0.35875, -0.48829, 0.14128, -0.01168};
    static const double BlackmanNuttall[] = {0.3635819, -0.4891775, 0.1365995, -0.0106411};
    static const double Hann[] = {0.5, -0.5};
    static const double Hamming[] = {0.53836, -0.46164};
    static const double FlatTop[] = {0.21557895, -0.41663158, 0.277263158, -0.083578947, 0.006947368};
    const double Blackman[] = {(1 - double(X)) / 2, -0.5, double(X) / 2};
    // Dividing by N - 1 puts the first and last value on the same phase. Hann with N = 5 gives 0,
    // 0.5, 1, 0.5, 0.
    const double W = 2 * M_PI / (N - 1);
    const double Centre = (N - 1) / 2.0;
    for (int32_t k = 0; k < N; k++) {
        double V;
        switch (Type) {
        case WIN_BlackmanHarris: V = CosineSum(BlackmanHarris, 4, W * k); break;
        case WIN_BlackmanNuttall: V = CosineSum(BlackmanNuttall, 4, W * k); break;
        case WIN_Hann: V = CosineSum(Hann, 2, W * k); break;
        case WIN_Hamming: V = CosineSum(Hamming, 2, W * k); break;
        case WIN_Triangle: V = (2.0 / (N - 1)) * (Centre - std::fabs(k - Centre)); break;
        case WIN_Gauss: {
            // X is a share of the half length: with X = 0.5 the ends lie at Q = 2 and get exp(-2),
            // about 0.135.
            const double Q = (k - Centre) / (X * Centre);
            V = std::exp(-(Q * Q) / 2);
            break;
        }
        case WIN_FlatTop: V = CosineSum(FlatTop, 5, W * k); break;
        case WIN_Blackman: V = CosineSum(Blackman, 3, W * k); break;
        default: V = 1; break;  // Kaiser and Tukey start from ones
        }
        Values[k] = float(V);
    }
    if (Type == WIN_Kaiser) {
        // The library multiplies in place, so the ones turn into the window itself.
        ippsWinKaiser_32f_I(Values, N, X * 2 / N);
    } else if (Type == WIN_Tukey) {
        // N = 8 and X = 0.5 give M = 2, so each end gets 0 and 0.5 and the middle four stay 1.
        // With M = 0 the loop does not run and nothing is divided by it.
        const int64_t M = Round(N * 0.5 * (1 - X));
        for (int64_t k = 0; k < M && k < N; k++) {
            const float V = float(0.5 - 0.5 * std::cos(M_PI * double(k) / double(M)));
            Values[k] = V;
            Values[N - 1 - k] = V;
        }
    }
    float Sum = 0;
    ippsSum_32f(Values, N, &Sum, ippAlgHintAccurate);
    return Sum;
}
