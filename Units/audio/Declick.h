#pragma once
// Removes the click at a sample edge: toward the edge the signal loses its low frequencies more
// and more, and it fades to 0 over the last millisecond.
#include <cstdint>

// Data points at the span's first frame of interleaved float frames. Without Reverse the edge is
// that first frame (a sample start, 5 ms x Strength); with Reverse it is the span's last frame
// (a sample end, 40 ms x Strength). Frames of exactly 0 at the edge are left as they are.
void DeclickEdge(float* Data, double SmpRate, int32_t Length, int32_t Channels, bool Reverse, double Strength);
