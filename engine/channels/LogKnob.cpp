#include "engine/channels/LogKnob.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Knobs run 0..65536, whose top is far longer than any song: the time and the ticks stop where
// they still leave room for the positions they are added to.
constexpr int32_t MaxTimeKnob = 65536;
constexpr int64_t MaxKnobTicks = int64_t(1) << 30;
const float LogKnobBase = std::log(27.0f);

} // namespace

int32_t TimeToLogKnob(int32_t Value)
{
    if (Value <= 0)
        return 0;
    return int32_t(Round(std::log(1.0f + float(Value) * 26.0f / 48.0f) / LogKnobBase * 1024.0f));
}

int32_t LogKnobToTime(int32_t Value)
{
    const float Knob = float(std::clamp(Value, 0, MaxTimeKnob));
    const float Time = (std::exp(Knob / 1024.0f * LogKnobBase) - 1.0f) * 48.0f / 26.0f;
    return int32_t(Round(std::min(Time, float(MaxKnobTicks))));
}

int32_t LogKnobToTicks(int32_t Value, int32_t TicksPerStep)
{
    const int64_t Ticks = int64_t(LogKnobToTime(Value)) * TicksPerStep / 48;
    return int32_t(std::clamp<int64_t>(Ticks, -MaxKnobTicks, MaxKnobTicks));
}
