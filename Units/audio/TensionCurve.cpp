/*
 * Bends a 0..1 ramp exponentially and undoes the bend again. InitTensionCurve or
 * SetEnvelopeTension must fill the parameters first, as both curve functions use the reciprocal
 * and logarithm stored there.
 */
#include "Units/audio/TensionCurve.h"

#include <cmath>

void InitTensionCurve(TTensionParams& Params, float S)
{
    Params.Scale = S;
    if (S != 0) {
        Params.InvScale = 1.0f / std::fabs(S);
        Params.Ln_Vol = static_cast<float>(std::log(std::fabs(static_cast<double>(S)) + 1.0));
    }
}

void SetEnvelopeTension(TTensionParams& Params, int T)
{
    const float Amount = static_cast<float>(std::fabs(static_cast<double>(T)) * (1.0 / 128));
    // For |T| = 128 this is 6347 - 1 = 6346, which the factor 0.1 below turns into 634.6.
    const float Steep = static_cast<float>(std::exp(Amount * std::log(6347.0)) - 1.0);
    const double Sign = T > 0 ? 1.0 : (T < 0 ? -1.0 : 0.0);
    InitTensionCurve(Params, static_cast<float>(Sign * Steep * 0.1));
}

double TensionValue(const TTensionParams& Params, double X)
{
    if (Params.Scale == 0)
        return X;
    // The ends stay put: X = 0 gives 0, and X = 1 gives (|S| + 1 - 1) / |S| = 1.
    if (Params.Scale < 0)
        return (std::exp(X * Params.Ln_Vol) - 1.0) * Params.InvScale;
    return 1.0 - (std::exp((1.0 - X) * Params.Ln_Vol) - 1.0) * Params.InvScale;
}

double TensionInverse(const TTensionParams& Params, double Y)
{
    if (Params.Scale == 0)
        return Y;
    const double AbsS = std::fabs(static_cast<double>(Params.Scale));
    if (Params.Scale < 0)
        return std::log(Y * AbsS + 1.0) / Params.Ln_Vol;
    return 1.0 - std::log((1.0 - Y) * AbsS + 1.0) / Params.Ln_Vol;
}
