#pragma once
// The song's ticks per step and tempo as the envelopes read them. The channel subsystem owns
// these values and installs a hook at start-up; until then the start-up values apply
// (24 ticks per step, i.e. PPQ 96, and 140 BPM).
#include <cstdint>

struct TSongTiming {
    int32_t TicksPerStep;
    double Tempo; // beats per minute
};

using TSongTimingHook = TSongTiming (*)();

// nullptr restores the start-up values.
void SetSongTimingHook(TSongTimingHook Hook);
TSongTiming GetSongTiming();
