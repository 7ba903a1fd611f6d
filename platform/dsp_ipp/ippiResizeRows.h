#pragma once
// The row kernels of the separable resize (ippiResize.cpp), vectorised with SSE2 and, where the
// processor has it, AVX2 (ippiResizeRowsAVX2.cpp). Weights are 14-bit fixed point; horizontal
// results carry 6 bits more than a byte.
#include <cstddef>
#include <cstdint>

namespace ResizeRows {

constexpr int WeightBits = 14;
constexpr int InterBits = 6;

// Four-channel pixels through two taps each: Out[4n + c] = (W[2n] Row[I[2n]][c] +
// W[2n+1] Row[I[2n+1]][c] + 2^7) >> 8, for n < Count.
void Horizontal2Taps4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Count, int16_t* Out);

// Four-channel pixels through Taps taps each: Out[4n + c] = (sum of W[Taps n + t]
// Row[I[Taps n + t]][c] over t < Taps + 2^7) >> 8, for n < Count.
void HorizontalTaps4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Taps, int Count,
                     int16_t* Out);

// The AVX2 kernel of HorizontalTaps4 for 3 and 4 taps, for tests: from pixel From on, pairs of
// pixels whose taps all read neighbouring pixels, while they fit in Count; returns where it
// stopped (From for other tap counts).
int HorizontalNeighboursAVX2(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Taps, int From,
                             int Count, int16_t* Out);

// Out[i] = clamp((sum of Weight[t] Rows[t][i] over t < Taps + 2^19) >> 20, 0, 255), i < Count,
// through the widest kernel the processor runs.
void Vertical(const int16_t* const* Rows, const int16_t* Weight, int Taps, size_t Count, uint8_t* Out);

// The vector kernels of Vertical, for tests: Pairs[p] holds the weights of taps 2p and 2p + 1
// (the second 0 past the last tap) as the low and high 16 bits. Each does whole vectors from
// value From on while they fit in Count, and returns where it stopped.
size_t VerticalSSE2(const int16_t* const* Rows, const int32_t* Pairs, int Taps, size_t From, size_t Count, uint8_t* Out);
size_t VerticalAVX2(const int16_t* const* Rows, const int32_t* Pairs, int Taps, size_t From, size_t Count, uint8_t* Out);
bool ProcessorRunsAVX2();

} // namespace ResizeRows
