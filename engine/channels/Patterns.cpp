#include "engine/channels/Patterns.h"

int32_t TPatInfo::GetPatLength_SS(int32_t TicksPerBeat, int32_t StepsPerBeat) const
{
    const int32_t Beats = PatLength / TicksPerBeat + (PatLength % TicksPerBeat > 0);
    return Beats * StepsPerBeat;
}

uint32_t MakeNoteLevels(int32_t Velocity)
{
    return (DefaultNoteLevels & 0xFFFF00FFu) | ((uint32_t(Velocity) & 0xFFu) << 8);
}
