#pragma once
// The few pixel operations that borders and classic frames are drawn with, on a GDI canvas or
// straight into a bitmap, so that one drawing gives the same pixels on both. Colours are
// TColor values; rectangles exclude their right and bottom edges.
#include <cstdint>

#include "Units/gui/DIBmp.h"

class TBevelPainter {
public:
    virtual ~TBevelPainter() = default;
    // Top row and left column in C1, bottom row and right column in C2.
    virtual void Frame3D(const TRect& R, uint32_t C1, uint32_t C2) = 0;
    virtual void Fill(const TRect& R, uint32_t Color) = 0;
    virtual void Pixel(int32_t X, int32_t Y, uint32_t Color) = 0;
    // A one-pixel frame inside R.
    virtual void Frame(const TRect& R, uint32_t Color) = 0;
};

// Draws on the canvas's device context (after telling the canvas it changes).
class TCanvasBevelPainter : public TBevelPainter {
public:
    explicit TCanvasBevelPainter(TCanvas& Canvas);
    void Frame3D(const TRect& R, uint32_t C1, uint32_t C2) override;
    void Fill(const TRect& R, uint32_t Color) override;
    void Pixel(int32_t X, int32_t Y, uint32_t Color) override;
    void Frame(const TRect& R, uint32_t Color) override;
    TCanvas& Canvas;
};

// Draws opaque through the bitmap's own routines, in its origin and clip rectangle.
class TDIBBevelPainter : public TBevelPainter {
public:
    explicit TDIBBevelPainter(TDIB& DIB) : DIB(DIB) {}
    void Frame3D(const TRect& R, uint32_t C1, uint32_t C2) override;
    void Fill(const TRect& R, uint32_t Color) override;
    void Pixel(int32_t X, int32_t Y, uint32_t Color) override;
    void Frame(const TRect& R, uint32_t Color) override;
    TDIB& DIB;
};
