#pragma once
// Small GDI fills that the pixel frames and borders are made of. Colours are TColor values
// (0x00BBGGRR); rectangles exclude their right and bottom edges.
#include <cstdint>

#include "platform/vcl/Graphics.h"
#include "platform/win/DeviceContext.h"

// R in the DC's background colour (an opaque text fill without text, the quickest GDI fill).
void FastFillRect(HDC DC, const TRect& R);
void FastFillRectColor(HDC DC, const TRect& R, uint32_t Color);
// The top row and left column in C1, the bottom row and right column in C2; the top-right and
// bottom-left pixels belong to C2, as with the bitmap's Frame3D.
void DCFrame3D(HDC DC, const TRect& R, uint32_t C1, uint32_t C2);
void CanvasFrame3D(TCanvas& Canvas, const TRect& R, uint32_t C1, uint32_t C2);
// A one-pixel frame of FrameColor around an inside of FillColor; nothing for an empty R.
void FrameAndFill(TCanvas& Canvas, const TRect& R, uint32_t FrameColor, uint32_t FillColor);
// Deletes Brush when it is set and puts a solid brush of Color in its place.
void ReplaceSolidBrush(HBRUSH& Brush, uint32_t Color);
// Row i of h rows mixes Top into Bottom by i x 256 div (h - 1); nothing below 2 rows.
void FillVGradient(TCanvas& Canvas, const TRect& R, uint32_t Top, uint32_t Bottom);
