/*
 * Fills, bevels and gradients on a device context, nearly all built from one primitive: set the
 * background colour, then flood a rectangle with an opaque, empty text output. A bevel is four
 * one-pixel fills and a gradient is one fill per row. Each coloured fill leaves its colour behind
 * as the DC's background colour.
 */
#include "Units/gui/ClassicFramesGDI.h"

#include "Units/base/AllTools_Color.h"

void FastFillRect(HDC DC, const TRect& R) { ExtTextOut(DC, 0, 0, ETO_OPAQUE, &R, nullptr, 0, nullptr); }

void FastFillRectColor(HDC DC, const TRect& R, uint32_t Color)
{
    SetBkColor(DC, Color & 0xFFFFFF);
    FastFillRect(DC, R);
}

void DCFrame3D(HDC DC, const TRect& R, uint32_t C1, uint32_t C2)
{
    FastFillRectColor(DC, {R.Left, R.Top, R.Right - 1, R.Top + 1}, C1);
    FastFillRectColor(DC, {R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1}, C1);
    FastFillRectColor(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, C2);
    FastFillRectColor(DC, {R.Right - 1, R.Top, R.Right, R.Bottom - 1}, C2);
}

void CanvasFrame3D(TCanvas& Canvas, const TRect& R, uint32_t C1, uint32_t C2) { DCFrame3D(Canvas.Handle, R, C1, C2); }

void FrameAndFill(TCanvas& Canvas, const TRect& R, uint32_t FrameColor, uint32_t FillColor)
{
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    HBRUSH Brush = nullptr;
    ReplaceSolidBrush(Brush, FrameColor & 0xFFFFFF);
    FrameRect(Canvas.Handle, R, Brush);
    DeleteObject(Brush);
    FastFillRectColor(Canvas.Handle, {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, FillColor);
}

void ReplaceSolidBrush(HBRUSH& Brush, uint32_t Color)
{
    if (Brush)
        DeleteObject(Brush);
    Brush = CreateSolidBrush(Color);
}

void FillVGradient(TCanvas& Canvas, const TRect& R, uint32_t Top, uint32_t Bottom)
{
    // With h = 5 the weights are 0, 64, 128, 192 and 256, so the last row gets the full weight.
    // Leaving below 2 rows also keeps h - 1 from being a zero divisor.
    const int32_t h = R.Bottom - R.Top;
    if (h < 2)
        return;
    for (int32_t i = 0; i < h; ++i)
        FastFillRectColor(Canvas.Handle, {R.Left, R.Top + i, R.Right, R.Top + i + 1},
                          MixColors(Bottom, Top, i * 256 / (h - 1)));
}
