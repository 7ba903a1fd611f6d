/*
 * Turns drawing into data that a test can compare: the drawing overrides append an operation name
 * and its numbers to Calls in call order, and no pixel is touched. While the fill is a gradient,
 * filling shapes also save a copy of the fill ramp. A canvas starts in Create and ends in
 * DestroyObject, which can hand its calls to FreedCalls, so a test can still read them after the
 * canvas is gone. Last and FreedCalls are static and thus shared by all recording canvases.
 */
#pragma once
// A canvas that records every call with its arguments, installed as the canvas factory for one
// scope: bitmaps made in it draw on recording canvases.
#include <array>
#include <string>
#include <vector>

#include "Units/gui/DIBmp_AGG.h"
#include "testing/ScopedOverride.h"

// Integer and bool arguments are widened to double, which holds every 32-bit value exactly, so the
// memberwise comparison is exact for them. Floating-point arguments must match to the last bit
// too.
struct TAggCall {
    std::string Op;
    std::vector<double> Args;
    bool operator==(const TAggCall&) const = default;
};

class TRecordingAgg2D final : public TAgg2D {
public:
    std::vector<TAggCall> Calls;
    // Index 0 serves gradient type 0 and index 1 any other type, as getGradientColorBuffer maps
    // them. Filled copies index 1.
    std::array<std::array<TAgg2DGradientEntry, Agg2DGradientSize>, 2> Gradients{};
    // The fill's ramp as it was at each shape drawn while a fill gradient was set.
    std::vector<std::array<TAgg2DGradientEntry, Agg2DGradientSize>> FillRamps;
    static inline TRecordingAgg2D* Last = nullptr; // the canvas made last
    // When set, the calls of every canvas freed, in the order they were freed.
    static inline std::vector<std::vector<TAggCall>>* FreedCalls = nullptr;

    // The caller gets the only owning pointer and must end it with DestroyObject; Last merely
    // observes the newest canvas.
    static TAgg2D* Create() { return Last = new TRecordingAgg2D; }
    // The calls of one operation.
    std::vector<TAggCall> Only(const std::string& Op) const
    {
        std::vector<TAggCall> R;
        for (const TAggCall& C : Calls)
            if (C.Op == Op)
                R.push_back(C);
        return R;
    }

    // A drawing step beside the canvas (a bitmap's pixel routine), written into the record where
    // it happened.
    void Note(std::string Op, std::vector<double> Args) { Add(Op.c_str(), std::move(Args)); }

    void DestroyObject() override
    {
        // An older canvas can be freed after a newer one was made; Last must then keep pointing at
        // the newer one.
        if (Last == this)
            Last = nullptr;
        // The calls have to be moved out before the delete, which destroys them with the object.
        if (FreedCalls)
            FreedCalls->push_back(std::move(Calls));
        delete this;
    }
    // The buffer's address is left out of the record, as it would differ from run to run and spoil
    // comparisons.
    void attach(uint8_t*, uint32_t width, uint32_t height, int32_t stride) override
    {
        Add("attach", {double(width), double(height), double(stride)});
    }
    void clipBox_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        Add("clipBox_int", {double(x1), double(y1), double(x2), double(y2)});
    }
    void blendMode(int32_t m) override { Add("blendMode", {double(m)}); }
    void fillColor(uint32_t c) override
    {
        // A solid colour replaces the gradient, so shapes drawn from here on save no ramp until a
        // fill gradient is set again.
        FillByGradient = false;
        Add("fillColor", {double(c)});
    }
    void lineColor(uint32_t c) override { Add("lineColor", {double(c)}); }
    void noLine() override { Add("noLine", {}); }
    void noFill() override { Add("noFill", {}); }
    void lineWidth(double w) override { Add("lineWidth", {w}); }
    void lineWidthEx(double g, double w) override { Add("lineWidthEx", {g, w}); }
    void lineJoin(int32_t j) override { Add("lineJoin", {double(j)}); }
    void lineCap(int32_t c) override { Add("lineCap", {double(c)}); }
    void line(double x1, double y1, double x2, double y2) override { Add("line", {x1, y1, x2, y2}); }
    void approximationScale(double s) override { Add("approximationScale", {s}); }
    void resetTransformations() override { Add("resetTransformations", {}); }
    void rotate(double a) override { Add("rotate", {a}); }
    void scale(double sx, double sy) override { Add("scale", {sx, sy}); }
    void translate(double x, double y) override { Add("translate", {x, y}); }
    void rectangle(double x1, double y1, double x2, double y2) override
    {
        Filled();
        Add("rectangle", {x1, y1, x2, y2});
    }
    void ellipse(double cx, double cy, double rx, double ry) override
    {
        Filled();
        Add("ellipse", {cx, cy, rx, ry});
    }
    void roundedRect(double x1, double y1, double x2, double y2, double r) override
    {
        Filled();
        Add("roundedRect", {x1, y1, x2, y2, r});
    }
    // Unlike the closed shapes above, an arc saves no ramp.
    void arc(double cx, double cy, double rx, double ry, double start, double sweep) override
    {
        Add("arc", {cx, cy, rx, ry, start, sweep});
    }
    void resetPath() override { Add("resetPath", {}); }
    void moveTo(double x, double y) override { Add("moveTo", {x, y}); }
    void lineTo(double x, double y) override { Add("lineTo", {x, y}); }
    void horLineTo(double x) override { Add("horLineTo", {x}); }
    void verLineTo(double y) override { Add("verLineTo", {y}); }
    void arcTo(double rx, double ry, double a, bool l, bool s, double x, double y) override
    {
        Add("arcTo", {rx, ry, a, double(l), double(s), x, y});
    }
    void quadricCurveTo(double cx, double cy, double x, double y) override { Add("quadricCurveTo", {cx, cy, x, y}); }
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override
    {
        Add("cubicCurveTo", {c1x, c1y, c2x, c2y, x, y});
    }
    void addEllipse(double cx, double cy, double rx, double ry, int32_t dir) override
    {
        Add("addEllipse", {cx, cy, rx, ry, double(dir)});
    }
    void closePolygon() override { Add("closePolygon", {}); }
    void drawPath(int32_t flag) override
    {
        // These two modes do not paint with the fill's own colours, so the ramp would say nothing
        // about the result. With any other flag the path counts as filled.
        if (flag != StrokeOnly && flag != FillWithLineColor)
            Filled();
        Add("drawPath", {double(flag)});
    }
    bool HitTestPath(int32_t X, int32_t Y, int32_t Flag) override
    {
        // The query is recorded like a drawing call, but the answer is a fixed miss, since no path
        // geometry is kept.
        Add("HitTestPath", {double(X), double(Y), double(Flag)});
        return false;
    }
    // The caller writes its ramp straight into the member array, so neither the request nor the
    // colours show up in Calls. The pointer stays valid as long as the canvas does.
    TAgg2DGradientEntry* getGradientColorBuffer(uint32_t t) override { return Gradients[t ? 1 : 0].data(); }
    void linearGradient(double x1, double y1, double x2, double y2, uint32_t t) override
    {
        // Or-ing keeps an earlier fill gradient in force when this call sets one for lines: fill
        // then line leaves the flag true, and line alone leaves it false.
        FillByGradient |= t == TAgg2D::FillGradient;
        Add("linearGradient", {x1, y1, x2, y2, double(t)});
    }
    void radialGradient(double x, double y, double r, uint32_t t) override
    {
        FillByGradient |= t == TAgg2D::FillGradient;
        Add("radialGradient", {x, y, r, double(t)});
    }
    void radialGradientEx(double x, double y, double r, double a, double s, uint32_t t) override
    {
        FillByGradient |= t == TAgg2D::FillGradient;
        Add("radialGradientEx", {x, y, r, a, s, double(t)});
    }

private:
    bool FillByGradient = false; // a fill gradient is set, not a solid fill
    // Called by the filling shapes before they add their own record. The ramp is copied because
    // the same buffer can be rewritten for the next shape; with two gradient-filled shapes
    // FillRamps holds two separate ramps.
    void Filled()
    {
        if (FillByGradient)
            FillRamps.push_back(Gradients[1]);
    }
    void Add(const char* Op, std::vector<double> Args) { Calls.push_back({Op, std::move(Args)}); }
};

// Bitmaps made while this lives get recording canvases.
struct TRecordingAggFactory {
    // Only canvases made through AggFactory during this object's life are recording ones; a canvas
    // made earlier keeps its type.
    vntest::TScopedOverride<TAggCreateInstance> Factory{AggFactory, &TRecordingAgg2D::Create};
};
