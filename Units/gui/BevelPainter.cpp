/*
 * Carries out the same few drawing operations in two ways. The canvas painter passes TColor values
 * on to GDI helpers working on the device context; the bitmap painter first turns each colour into
 * an opaque pixel and then calls the bitmap's own routines.
 */
#include "Units/gui/BevelPainter.h"

#include "Units/gui/ClassicFramesGDI.h"

namespace {

// The bitmap wants red and blue the other way round and a full alpha byte: pure red, 0x0000FF,
// becomes 0xFFFF0000.
uint32_t BevelPixelOfTColor(uint32_t Color) { return SwapRB(Color) | 0xFF000000u; }

} // namespace

TCanvasBevelPainter::TCanvasBevelPainter(TCanvas& Canvas) : Canvas(Canvas)
{
    // Announced once per painter, not per operation, so a painter is best made just before the
    // drawing it serves.
    if (Canvas.OnChanging)
        Canvas.OnChanging();
}

void TCanvasBevelPainter::Frame3D(const TRect& R, uint32_t C1, uint32_t C2) { CanvasFrame3D(Canvas, R, C1, C2); }

void TCanvasBevelPainter::Fill(const TRect& R, uint32_t Color) { FastFillRectColor(Canvas.Handle, R, Color); }

void TCanvasBevelPainter::Pixel(int32_t X, int32_t Y, uint32_t Color)
{
    // The right and bottom edges are excluded, so one pixel is a rectangle of 1 x 1.
    FastFillRectColor(Canvas.Handle, {X, Y, X + 1, Y + 1}, Color);
}

void TCanvasBevelPainter::Frame(const TRect& R, uint32_t Color)
{
    HBRUSH Brush = nullptr;
    // GDI gives the top byte of a colour a meaning of its own, so it is cleared. The brush lives
    // for this one call.
    ReplaceSolidBrush(Brush, Color & 0xFFFFFF);
    FrameRect(Canvas.Handle, R, Brush);
    DeleteObject(Brush);
}

void TDIBBevelPainter::Frame3D(const TRect& R, uint32_t C1, uint32_t C2)
{
    DIB.Frame3D(R, BevelPixelOfTColor(C1), BevelPixelOfTColor(C2), 256);
}

void TDIBBevelPainter::Fill(const TRect& R, uint32_t Color) { DIB.FillRect(R, BevelPixelOfTColor(Color), 256); }

void TDIBBevelPainter::Pixel(int32_t X, int32_t Y, uint32_t Color)
{
    DIB.DrawPixel_Safe(X, Y, BevelPixelOfTColor(Color));
}

void TDIBBevelPainter::Frame(const TRect& R, uint32_t Color) { DIB.DrawRect(R, BevelPixelOfTColor(Color), 256, 1); }
