/*
 * Scores a twelve-tone profile against all 24 keys by rotating it under two fixed weight tables,
 * then picks the highest correlation.
 */
#include "Units/audio/KeyDetect.h"

#include <cmath>

namespace {

constexpr double MajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double MinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
constexpr double MajorMean = 3.4825;
constexpr double MinorMean = 3.709167;

double Correlation(double SumXY, double SumYY, double SumXX)
{
    const double Root = std::sqrt(SumYY * SumXX);
    // A profile of zeros has no spread, so it scores 0 for each key instead of dividing by zero.
    return Root > 0 ? SumXY / Root : 0;
}

} // namespace

int DetectKeyFromProfile(double* Values)
{
    const double* Profile = Values + 24;
    double Mean = 0;
    for (int j = 0; j < 12; j++)
        Mean += Profile[j];
    Mean /= 12;

    for (int i = 0; i < 12; i++) {
        double MX = 0, NX = 0, MM = 0, NN = 0, XX = 0;
        for (int j = 0; j < 12; j++) {
            // Rotation puts the tried tonic at j = 0: for i = 7, j = 0 reads class 7 and j = 5
            // reads class 0.
            const double x = Profile[(i + j) % 12] - Mean;
            const double M = MajorProfile[j] - MajorMean;
            const double N = MinorProfile[j] - MinorMean;
            MX += M * x;
            NX += N * x;
            MM += float(M * M);
            NN += float(N * N);
            XX += float(x * x);
        }
        Values[i] = Correlation(MX, MM, XX);
        Values[12 + i] = Correlation(NX, NN, XX);
    }
    int Best = 0;
    // The strict comparison lets the lower index win a tie.
    for (int i = 1; i < 24; i++)
        if (Values[i] > Values[Best])
            Best = i;
    return Best;
}
