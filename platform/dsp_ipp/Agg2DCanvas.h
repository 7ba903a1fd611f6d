#pragma once
// The vector canvas interface: the renderer object that the DSP library makes (its factory
// "AggCreateInstance") and the bitmaps draw through.
//
// Coordinates are doubles in the canvas's world space; transformations compose in call order.
// Colours are pixel colours 0xAARRGGBB with straight alpha; the renderer writes premultiplied
// 32-bit pixels (bytes blue, green, red, alpha). The interface has no dependency on the bitmap
// layer, so that the DSP library can implement it.
#include <cstdint>

// One entry of a gradient colour buffer: four lanes, lane k is byte k of a colour x 128.
struct TAgg2DGradientEntry {
    int16_t Lane[4];
};
constexpr int32_t Agg2DGradientSize = 256;

class TAgg2D {
public:
    // drawPath flags. FillAndStrokeGradients paints the fill with the fill's gradient and the line
    // with the line's, in one call. FillInsideBand fills with the fill's paint what lies inside
    // the path moved in by the line's outer gap (lineWidthEx) or by half its width (lineWidth),
    // so that a highlight keeps off the outline.
    enum TDrawPathFlag : int32_t {
        FillOnly = 0,
        StrokeOnly = 1,
        FillAndStroke = 2,
        FillWithLineColor = 3,
        FillInsideBand = 4,
        FillAndStrokeGradients = 5
    };
    // Gradient selectors of getGradientColorBuffer and the gradient operations.
    enum TGradientType : uint32_t { LineGradient = 0, FillGradient = 1 };
    // addEllipse directions: they wind opposite ways, so that one inside the other makes a ring
    // under the non-zero rule.
    enum TDirection : int32_t { CW = 0, CCW = 1 };
    // lineJoin values.
    enum TLineJoin : int32_t { JoinMiter = 0, JoinRound = 1, JoinBevel = 2 };
    // lineCap values: how open paths end (butt at first).
    enum TLineCap : int32_t { CapButt = 0, CapSquare = 1, CapRound = 2 };
    // blendMode numbers: the compositing operations in the classic order (0 clear … 12 plus,
    // 13 minus, 14 multiply, 15 screen, 16 overlay, 17 darken, 18 lighten, 19 colour dodge,
    // 20 colour burn, 21 hard light, 22 soft light, 23 difference, 24 exclusion, 25 contrast,
    // 26 invert, 27 invert RGB), 28 plain alpha blending. Minus, contrast, invert, invert RGB
    // and unknown numbers blend as 28. 129 is the renderer's own: the premultiplied colour
    // replaces what is under the shape (by its coverage at the edges), so a translucent fill
    // keeps exactly its own opacity over any background.
    static constexpr int32_t BlendAlpha = 28;
    static constexpr int32_t BlendCopy = 129;

    virtual ~TAgg2D() = default;
    // Frees the object where it was made (the DSP library).
    virtual void DestroyObject() = 0;

    // The pixels: the first row, its size and its stride in bytes. Resets the clip box to the whole.
    virtual void attach(uint8_t* buf, uint32_t width, uint32_t height, int32_t stride) = 0;
    // The clip box in store pixels, right and bottom exclusive.
    virtual void clipBox_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;

    virtual void blendMode(int32_t m) = 0;
    virtual void fillColor(uint32_t c) = 0;
    virtual void lineColor(uint32_t c) = 0;
    virtual void noLine() = 0;
    virtual void noFill() = 0;
    virtual void lineWidth(double w) = 0;
    // A band w wide whose outer edge lies outerGap outside the path (outside whichever way the
    // path winds): it reaches w - outerGap inside, its corners those of a line w wide along its
    // middle. lineWidth draws centred on the path.
    virtual void lineWidthEx(double outerGap, double w) = 0;
    virtual void lineJoin(int32_t join) = 0;
    // The ends of centred lines; lineWidthEx's bands have none.
    virtual void lineCap(int32_t cap) = 0;
    // Curves are flattened finer by this factor (1 = one pixel of world space is one pixel).
    virtual void approximationScale(double scale) = 0;

    virtual void resetTransformations() = 0;
    virtual void rotate(double angle) = 0; // radians
    virtual void scale(double sx, double sy) = 0;
    virtual void translate(double x, double y) = 0;

    // Shapes: a closed path drawn at once with the fill and the line.
    virtual void rectangle(double x1, double y1, double x2, double y2) = 0;
    virtual void ellipse(double cx, double cy, double rx, double ry) = 0;
    // Corners of radius r, limited to half the shorter side.
    virtual void roundedRect(double x1, double y1, double x2, double y2, double r) = 0;
    // An open elliptical arc from angle start through sweep (radians; positive turns clockwise
    // on the screen), drawn at once with the line.
    virtual void arc(double cx, double cy, double rx, double ry, double start, double sweep) = 0;

    // The current path.
    virtual void resetPath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void horLineTo(double x) = 0;
    virtual void verLineTo(double y) = 0;
    // An elliptical arc to (x, y) of radii rx, ry turned by angle, chosen by the two flags.
    virtual void arcTo(double rx, double ry, double angle, bool largeArcFlag, bool sweepFlag, double x, double y) = 0;
    virtual void quadricCurveTo(double xCtrl, double yCtrl, double xTo, double yTo) = 0;
    virtual void cubicCurveTo(double xCtrl1, double yCtrl1, double xCtrl2, double yCtrl2, double xTo,
                              double yTo) = 0;
    virtual void addEllipse(double cx, double cy, double rx, double ry, int32_t dir) = 0;
    // A segment drawn at once with the line, replacing the path.
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void closePolygon() = 0;
    virtual void drawPath(int32_t flag) = 0;
    // Whether the current path's filled area (Flag 0) or its stroke (other flags) covers the
    // pixel that world point (X, Y) lands on.
    virtual bool HitTestPath(int32_t X, int32_t Y, int32_t Flag) = 0;

    // The 256-entry colour buffer of the line's (0) or the fill's (1) gradient. Lanes are
    // rounded to 8 bits and then premultiplied when a path is drawn with the gradient.
    virtual TAgg2DGradientEntry* getGradientColorBuffer(uint32_t gradientType) = 0;
    // Gradients over the buffer: along the line from (x1, y1) to (x2, y2); around (x, y) out to r;
    // radialGradientEx measures distance in a frame turned by angle whose first axis is stretched
    // by aspect: the last entry lies on an ellipse of semi-axes r x aspect along the turned axis
    // and r across it. A solid fillColor or lineColor ends the gradient of its kind.
    virtual void linearGradient(double x1, double y1, double x2, double y2, uint32_t gradientType) = 0;
    virtual void radialGradient(double x, double y, double r, uint32_t gradientType) = 0;
    virtual void radialGradientEx(double x, double y, double r, double angle, double aspect,
                                  uint32_t gradientType) = 0;
};

using TAggCreateInstance = TAgg2D* (*)();
