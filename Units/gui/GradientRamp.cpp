#include "Units/gui/GradientRamp.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Units/base/Rounding.h"

namespace {

// The ramp's shape f(i), 0 at the first entry and 1 at the last, in single precision.
void RampShape(float* F, int32_t Count, float Tension, TAgg2DGradientFlags Flags)
{
    const float s = Count == Agg2DGradientSize ? 1.0f / 255 : 1.0f / float(Count - 1);
    if (Tension == 0) {
        for (int32_t i = 0; i < Count; ++i)
            F[i] = float(i) * s;
    } else if (Flags & GradAltCurve) {
        const float m = std::exp(4 * Tension * s);
        const float Last = 1 - std::pow(m, float(Count - 1));
        for (int32_t i = 0; i < Count; ++i)
            F[i] = (1 - std::pow(m, float(i))) / Last;
    } else {
        const float t = std::fabs(Tension);
        const auto g = [t](float u) { return u + t * (u * u * u - u); };
        for (int32_t i = 0; i < Count; ++i) {
            const float x = float(i) * s;
            F[i] = Tension > 0 ? g(x) : 1 - g(1 - x);
        }
    }
    if (Flags & GradSmooth)
        for (int32_t i = 0; i < Count; ++i) {
            const float e = F[i] * (2 - F[i]);
            F[i] = e * e;
        }
}

int16_t RampLane(float Start, float f, float Step)
{
    return int16_t(std::clamp<int64_t>(Round(Start + f * Step), INT16_MIN, INT16_MAX));
}

} // namespace

void BuildGradientRamp(TAgg2DGradientEntry* Buffer, int32_t Count, const TFColor& C, const TFColor& D, float Tension,
                       TAgg2DGradientFlags Flags)
{
    if (Count <= 0)
        return;
    std::array<float, Agg2DGradientSize> F{};
    Count = std::min(Count, Agg2DGradientSize);
    if (Count > 1)
        RampShape(F.data(), Count, Tension, Flags);
    for (int32_t i = 0; i < Count; ++i) {
        const float f = F[size_t(i)];
        Buffer[i] = {{RampLane(C.R, f, D.R), RampLane(C.G, f, D.G), RampLane(C.B, f, D.B), RampLane(C.A, f, D.A)}};
    }
}
