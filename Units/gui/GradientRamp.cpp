/*
 * Fills a colour table for gradients: each entry is C plus D times a shape value running from 0 to
 * 1, so D is the difference to the end colour, not that colour. BuildGradientRamp first looks in a
 * small cache of its thread; on a miss ComputeGradientRamp gets the curve from RampShape, and the
 * result is stored and copied out.
 */
#include "Units/gui/GradientRamp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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
        // Dividing by Last makes the curve end at 1. Tension 0 would make m 1 and the quotient 0 /
        // 0, hence the straight branch above.
        const float m = std::exp(4 * Tension * s);
        const float Last = 1 - std::pow(m, float(Count - 1));
        for (int32_t i = 0; i < Count; ++i)
            F[i] = (1 - std::pow(m, float(i))) / Last;
    } else {
        const float t = std::fabs(Tension);
        // Keeps 0 and 1 in place for any t. At the middle, tension 1 gives 0.125 and tension -1,
        // its mirror image, 0.875.
        const auto g = [t](float u) { return u + t * (u * u * u - u); };
        for (int32_t i = 0; i < Count; ++i) {
            const float x = float(i) * s;
            F[i] = Tension > 0 ? g(x) : 1 - g(1 - x);
        }
    }
    if (Flags & GradSmooth)
        for (int32_t i = 0; i < Count; ++i) {
            // The ends stay at 0 and 1; 0.5 becomes 0.75 squared, 0.5625.
            const float e = F[i] * (2 - F[i]);
            F[i] = e * e;
        }
}

int16_t RampLane(float Start, float f, float Step)
{
    // Clamped before the cast, so a sum out of range stops at the limit instead of wrapping.
    return int16_t(std::clamp<int64_t>(Round(Start + f * Step), INT16_MIN, INT16_MAX));
}

void ComputeGradientRamp(TAgg2DGradientEntry* Buffer, int32_t Count, const TFColor& C, const TFColor& D,
                         float Tension, TAgg2DGradientFlags Flags)
{
    std::array<float, Agg2DGradientSize> F{};
    // A single entry would divide by Count - 1 = 0; its shape value stays 0, which gives plain C.
    if (Count > 1)
        RampShape(F.data(), Count, Tension, Flags);
    for (int32_t i = 0; i < Count; ++i) {
        const float f = F[size_t(i)];
        Buffer[i] = {{RampLane(C.R, f, D.R), RampLane(C.G, f, D.G), RampLane(C.B, f, D.B), RampLane(C.A, f, D.A)}};
    }
}

// Every repaint asks again for the few ramps its controls use: the last ones are kept by their
// stops, compared bit for bit.
struct TRampKey {
    float Stops[10];
    int32_t Count;
    TAgg2DGradientFlags Flags;
    // Needs a key without padding bytes. 0.0 and -0.0 count as different, which costs only a new
    // computation.
    bool operator==(const TRampKey& O) const { return std::memcmp(this, &O, sizeof(*this)) == 0; }
};

struct TCachedRamp {
    TRampKey Key;
    std::array<TAgg2DGradientEntry, Agg2DGradientSize> Entries;
    bool Used = false;
};

constexpr size_t RampCacheSize = 8;

struct TRampCache {
    std::array<TCachedRamp, RampCacheSize> Ramps{};
    size_t Next = 0; // the slot the next new ramp replaces
};

} // namespace

void BuildGradientRamp(TAgg2DGradientEntry* Buffer, int32_t Count, const TFColor& C, const TFColor& D, float Tension,
                       TAgg2DGradientFlags Flags)
{
    if (Count <= 0)
        return;
    // A cache slot holds no more than this; entries of Buffer beyond it are left untouched.
    Count = std::min(Count, Agg2DGradientSize);
    TRampKey Key{{C.R, C.G, C.B, C.A, D.R, D.G, D.B, D.A, Tension, 0}, Count, Flags};
    thread_local TRampCache Cache;
    for (const TCachedRamp& R : Cache.Ramps)
        if (R.Used && R.Key == Key) {
            std::memcpy(Buffer, R.Entries.data(), size_t(Count) * sizeof(TAgg2DGradientEntry));
            return;
        }
    TCachedRamp& Slot = Cache.Ramps[Cache.Next];
    // Slots are replaced in turn; a hit does not make a ramp stay longer.
    Cache.Next = (Cache.Next + 1) % RampCacheSize;
    ComputeGradientRamp(Slot.Entries.data(), Count, C, D, Tension, Flags);
    Slot.Key = Key;
    Slot.Used = true;
    std::memcpy(Buffer, Slot.Entries.data(), size_t(Count) * sizeof(TAgg2DGradientEntry));
}
