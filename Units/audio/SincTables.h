#pragma once
// The windowed-sinc taps at fixed fractional positions, shared by every resampler of one kernel
// width: a voice reads them instead of evaluating sines and a window for every tap of every frame.
// Rows r = 0 .. SincTablePhases hold the 2N taps at p = r / SincTablePhases; a kernel blends
// the two rows around its position.
#include <cstdint>

constexpr int32_t SincTablePhases = 512;

struct TSincTables {
    // The whole tap, with the kernel's 0.5 (the band up to the source's Nyquist frequency).
    const float* FullBand = nullptr;
    // The tap without its sine, for any cut-off w: 0.5 window(d) / (pi d) at distance d = p - j,
    // except the two taps nearest the position (j = 0 and 1), which hold 0.5 window(d) / pi and
    // leave the division by d to the kernel, as d may be 0 there.
    const float* Windowed = nullptr;
};

// Whether kernels of N points a side read tables.
bool HasSincTables(int32_t N);
// Builds the tables for N once; any thread, never waits (a thread that finds them being built
// returns at once). Nothing is allocated.
void PrepareSincTables(int32_t N);
// The tables for N, or none while they are not built yet.
TSincTables SincTablesFor(int32_t N);
