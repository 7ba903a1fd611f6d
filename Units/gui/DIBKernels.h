#pragma once
// Row kernels of the drawing layer: 16 bytes a step with 16-bit lanes, a remainder with the
// same arithmetic, so results never depend on where a row is split. Rows are bytes of 32-bit
// pixels unless a kernel says 24; results are limited to 0..255.
#include <cstdint>

#include "platform/win/WinTypes.h"

class TDIB;

// Over Height rows of Width pixels with their own strides (the AlphaBlend_Alt kernels).
// Premultiplied source-over: d' = s + floor((d + 1) x (255 - sA) / 256).
void BlendPremulRow(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                    int64_t DstStride);
// The source first scaled by Alpha (1..255): s' = floor(s x a / 256), then as above.
void BlendPremulRowAlpha(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                         int64_t DstStride, int32_t Alpha);
// Cross-fade: d' = d + floor((s - d) x a / 256).
void BlendRowAlpha(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                   int64_t DstStride, int32_t Alpha);

// One row.
void ScaleRow(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint16_t Factor); // min(255, d x m / 256)
void ScaleRect(TDIB& DIB, const TRect& R, uint16_t Factor); // clipped to the bitmap's clip rectangle
void ScaleRowTo(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint16_t Factors[4]); // byte k by factor k
// 24-bit: d' = min(255, K_k + floor(d x InvAlpha / 256)), K holding bytes K_0..K_2.
void BlendFillRow24(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint32_t K, int32_t InvAlpha);
// d' = floor((c x A + d x (256 - A)) / 256): ColorTimesAlpha holds c_k x A as four 16-bit words.
void BlendFillRow32(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint64_t ColorTimesAlpha, int32_t InvAlpha);
void FillRow32(uint8_t* Row, uint32_t Value, int32_t Count);
void FillColumn32(uint8_t* First, uint32_t Value, int32_t Count, int64_t Stride);
// Pixel i takes block pixel i mod 4; Add and Sub saturate each byte.
void FillBlockRow(const uint32_t Block[4], uint8_t* Row, int32_t Count);
void AddBlockRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint32_t Block[4]);
void SubBlockRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint32_t Block[4]);
// Pixel i gains Values[i] (limited to 0..255) on all four bytes.
void AddGreyRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const int32_t* Values);
// w = round(Weights[i]) limited to 16 bits; d' = (K_k + floor(d x w / 256)) div 64, with the
// 16-bit words of K1 for pixels 0 and 1 of every four and of K2 for pixels 2 and 3.
void BlendGlowRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const float* Weights, uint64_t K1, uint64_t K2);

// Quarter turns of a rectangle of Src to (x, y) of Dst: clockwise, then counter-clockwise.
// Both bitmaps 32-bit; the caller keeps the turned rectangle inside Dst.
void CopyRectRotated90(const TDIB& Src, const TRect& R, TDIB& Dst, int32_t x, int32_t y);
void CopyRectRotated270(const TDIB& Src, const TRect& R, TDIB& Dst, int32_t x, int32_t y);
