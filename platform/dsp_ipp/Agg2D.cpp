/*
 * Draws vector shapes into a caller's premultiplied BGRA pixels. Shape methods build a path in
 * world coordinates; drawing flattens its curves, applies the transform, turns the outline into
 * pixel coverage and paints that with a colour or gradient. Plain alpha blending goes through
 * direct row and gradient painters, while the other operations go through AGG's scanline
 * renderers. Setters mostly record state for the next draw, but a gradient is placed with the
 * transform in force when it is selected. A buffer must be attached before anything can be
 * painted.
 */
#include "platform/dsp_ipp/Agg2D.h"

#include <agg_bezier_arc.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsp_ipp/Agg2DBands.h"
#include "platform/dsp_ipp/Agg2DCoverage.h"
#include "platform/dsp_ipp/Agg2DCurves.h"
#include "platform/dsp_ipp/Agg2DGradientPainter.h"
#include "platform/dsp_ipp/Agg2DPolygons.h"
#include "platform/dsp_ipp/Agg2DRowPainter.h"

namespace {

using TPixFmt = agg::pixfmt_bgra32_pre;

// AGG's compositing operations on premultiplied pixels, but for source-atop, whose blue channel
// AGG mixes with the destination's green: that one is ours.
struct TCompOpBlender {
    using color_type = agg::rgba8;
    using order_type = agg::order_bgra;
    using value_type = color_type::value_type;
    using calc_type = color_type::calc_type;
    using long_type = color_type::long_type;
    using TBase = agg::blender_base<color_type, order_type>;

    // The operation indexes AGG's table unchecked, so it must be a valid number; the -1 of plain
    // alpha blending stays out because Render sends it to the other renderer.
    static void blend_pix(unsigned op, value_type* p, value_type r, value_type g, value_type b, value_type a,
                          agg::cover_type cover)
    {
        if (op != agg::comp_op_src_atop) {
            agg::comp_op_table_rgba<color_type, order_type>::g_comp_op_func[op](p, r, g, b, a, cover);
            return;
        }
        // Dca' = Sca.Da + Dca.(1 - Sa), Da' = Da
        const agg::rgba s = TBase::get(r, g, b, a, cover);
        agg::rgba d = TBase::get(p);
        // The coverage is already in s, alpha included, so no further lerp is needed. With s.r =
        // 0.5, s.a = 0.5 over an opaque d.r = 0.2, the result is 0.5 + 0.2 * 0.5 = 0.6. d.a is
        // left alone, so a transparent destination stays transparent.
        const double s1a = 1 - s.a;
        d.r = s.r * d.a + d.r * s1a;
        d.g = s.g * d.a + d.g * s1a;
        d.b = s.b * d.a + d.b * s1a;
        TBase::set(p, d);
    }
};
using TPixFmtComp = agg::pixfmt_custom_blend_rgba<TCompOpBlender, agg::rendering_buffer>;
// Fills and lines read the path flattened once (see FlatPath).
using TStroke = agg::conv_stroke<agg::path_storage>;

// The classic operation numbers to this AGG's, which lacks minus, contrast, invert and invert
// RGB; -1 is plain alpha blending.
constexpr std::array<int, TAgg2D::BlendAlpha + 1> CompOps = {
    agg::comp_op_clear,       agg::comp_op_src,         agg::comp_op_dst,        agg::comp_op_src_over,
    agg::comp_op_dst_over,    agg::comp_op_src_in,      agg::comp_op_dst_in,     agg::comp_op_src_out,
    agg::comp_op_dst_out,     agg::comp_op_src_atop,    agg::comp_op_dst_atop,   agg::comp_op_xor,
    agg::comp_op_plus,        -1,                       agg::comp_op_multiply,   agg::comp_op_screen,
    agg::comp_op_overlay,     agg::comp_op_darken,      agg::comp_op_lighten,    agg::comp_op_color_dodge,
    agg::comp_op_color_burn,  agg::comp_op_hard_light,  agg::comp_op_soft_light, agg::comp_op_difference,
    agg::comp_op_exclusion,   -1,                       -1,                      -1,
    -1};

// Takes 0xAARRGGBB. The pixel formats expect premultiplied colours, so 0x80FF0000 becomes red 128
// with alpha 128.
agg::rgba8 PremultipliedColor(uint32_t c)
{
    return agg::rgba8(c >> 16 & 255, c >> 8 & 255, c & 255, c >> 24).premultiply();
}

// The 256 colours of a gradient, taken from its buffer when a path is drawn (callers fill the
// buffer after selecting the gradient too).
struct TGradientLut {
    std::array<agg::rgba8, Agg2DGradientSize> Colors;
    std::array<TAgg2DGradientEntry, Agg2DGradientSize> Source;
    // Until the first Take, Source holds nothing worth comparing with.
    bool Taken = false;
    // size and operator[] are the interface AGG's span_gradient expects of a colour table.
    static unsigned size() { return Agg2DGradientSize; }
    const agg::rgba8& operator[](unsigned i) const { return Colors[i]; }

    // Repaints mostly draw the same ramp again: an unchanged buffer is not converted twice.
    void Take(const TAgg2DGradientEntry* Buffer)
    {
        if (Taken && std::memcmp(Source.data(), Buffer, sizeof(Source)) == 0)
            return;
        std::memcpy(Source.data(), Buffer, sizeof(Source));
        Taken = true;
        for (int32_t i = 0; i < Agg2DGradientSize; ++i) {
            uint32_t Bytes[4];
            // Lanes carry 7 fractional bits and are rounded to the nearest byte: 200 gives 264 >>
            // 7 = 2, and 32640 gives 255. Values outside the range are clamped. The lanes run
            // blue, green, red, alpha, hence the swapped order below.
            for (int k = 0; k < 4; ++k)
                Bytes[k] = uint32_t(std::clamp((Buffer[i].Lane[k] + 64) >> 7, 0, 255));
            Colors[size_t(i)] = agg::rgba8(Bytes[2], Bytes[1], Bytes[0], Bytes[3]).premultiply();
        }
    }
};

// What a fill or a line paints with: a colour or a gradient over its buffer.
struct TPaint {
    enum TKind { Solid, Linear, Radial } Kind = Solid;
    agg::rgba8 Color;
    std::array<TAgg2DGradientEntry, Agg2DGradientSize> Buffer{};
    TGradientLut Lut;
    agg::trans_affine ScreenToGradient; // pixel centres to gradient space
    // Length of the gradient in its own space: the distance at which the last colour is reached.
    double D2 = 0;

    // A gradient counts as visible whatever its colours are. A fully transparent solid colour
    // skips the whole draw, even under an operation that would change the destination.
    bool Visible() const { return Kind != Solid || Color.a != 0; }
    void SetColor(uint32_t c)
    {
        Kind = Solid;
        Color = PremultipliedColor(c);
    }
    // Gradient space: distance d2 at the end, placed in world space by GradientToWorld.
    void SetGradient(TKind AKind, const agg::trans_affine& GradientToWorld, const agg::trans_affine& WorldToScreen,
                     double d2)
    {
        Kind = AKind;
        // Built forwards, gradient to world to screen, then inverted, since painting starts from a
        // pixel and asks for its gradient position. The transform is multiplied in here, so later
        // rotate, scale or translate calls do not move a gradient already selected.
        ScreenToGradient = GradientToWorld;
        ScreenToGradient *= WorldToScreen;
        ScreenToGradient.invert();
        D2 = d2;
    }
};

// Calls on one canvas must not overlap: even HitTestPath rewrites the flattened path and the
// shared point buffer.
class TAggCanvas final : public TAgg2D {
public:
    // The stroke, pixel formats and renderers keep references to other members, so those must be
    // declared before them, and FFlat and FBuffer must be refilled in place rather than replaced.
    // A member-wise copy of the canvas would still refer to the original's members.
    TAggCanvas()
        : FStroke(FFlat), FPixFmt(FBuffer), FPixFmtComp(FBuffer), FRenBase(FPixFmt), FRenComp(FPixFmtComp)
    {
        FFill.SetColor(0xFFFFFFFF);
        FLine.SetColor(0xFF000000);
        UpdateStrokes();
    }

    // Valid only for a canvas made with new, as AggCreateInstance does; the pointer is dead
    // afterwards.
    void DestroyObject() override { delete this; }

    void attach(uint8_t* buf, uint32_t width, uint32_t height, int32_t stride) override
    {
        FBuffer.attach(buf, width, height, stride);
        // The renderers took their clip boxes from the buffer as it was before, so they are reset
        // to the new size. This also drops an earlier clipBox_int, which has to be repeated after
        // attaching.
        FRenBase.reset_clipping(true);
        FRenComp.reset_clipping(true);
        FRaster.ClipBox(0, 0, int32_t(FBuffer.width()), int32_t(FBuffer.height()));
    }

    void clipBox_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        // x2 and y2 are exclusive here but inclusive in AGG: a box from 0 to 100 covers pixels 0
        // to 99. The coverage rasterizer below takes the exclusive ends as they are.
        FRenBase.clip_box(x1, y1, x2 - 1, y2 - 1);
        FRenComp.clip_box(x1, y1, x2 - 1, y2 - 1);
        // The rasterizer hands its pixels straight to the painters: never beyond the store.
        FRaster.ClipBox(std::max(x1, 0), std::max(y1, 0), std::min(x2, int32_t(FBuffer.width())),
                        std::min(y2, int32_t(FBuffer.height())));
    }

    void blendMode(int32_t m) override
    {
        // AGG's source operation lerps by coverage, which is what the copy mode asks.
        FCompOp = m == BlendCopy                              ? agg::comp_op_src
                  : m >= 0 && m < int32_t(CompOps.size()) ? CompOps[size_t(m)]
                                                            : -1;
    }
    void fillColor(uint32_t c) override { FFill.SetColor(c); }
    void lineColor(uint32_t c) override { FLine.SetColor(c); }
    // A transparent solid colour makes Stroke return early; it also deselects a line gradient,
    // which must be selected again to come back.
    void noLine() override { FLine.SetColor(0); }
    void noFill() override { FFill.SetColor(0); }
    void lineWidth(double w) override
    {
        // Returns to a line centred on the path; FLineGap keeps its old value but the stroke no
        // longer uses it.
        FBanded = false;
        FLineWidth = w;
        UpdateStrokes();
    }
    void lineWidthEx(double outerGap, double w) override
    {
        // The band reaches from outerGap outside each polygon to outerGap - w: a gap of 0 and a
        // width of 2 cover the 2 units just inside the outline.
        FBanded = true;
        FLineGap = outerGap;
        FLineWidth = w;
        UpdateStrokes();
    }
    void lineJoin(int32_t join) override
    {
        // Unknown values become mitre joins here and butt caps in lineCap.
        FJoin = join == JoinRound ? agg::round_join : join == JoinBevel ? agg::bevel_join : agg::miter_join;
        UpdateStrokes();
    }
    void lineCap(int32_t cap) override
    {
        FCap = cap == CapSquare ? agg::square_cap : cap == CapRound ? agg::round_cap : agg::butt_cap;
        UpdateStrokes();
    }
    void approximationScale(double scale) override { FApproximationScale = scale; }

    void resetTransformations() override { FTransform.reset(); }
    // Each call is applied after the transforms already there: scale(2, 2) then translate(10, 0)
    // takes x = 1 to 12, while the opposite order gives 22.
    void rotate(double angle) override { FTransform *= agg::trans_affine_rotation(angle); }
    void scale(double sx, double sy) override { FTransform *= agg::trans_affine_scaling(sx, sy); }
    void translate(double x, double y) override { FTransform *= agg::trans_affine_translation(x, y); }

    void rectangle(double x1, double y1, double x2, double y2) override
    {
        // The shape replaces whatever path was being built and stays as the current path, so a
        // later drawPath or HitTestPath works on it.
        agg::path_storage& P = EditPath();
        P.remove_all();
        P.move_to(x1, y1);
        P.line_to(x2, y1);
        P.line_to(x2, y2);
        P.line_to(x1, y2);
        P.close_polygon();
        drawPath(FillAndStroke);
    }
    void ellipse(double cx, double cy, double rx, double ry) override
    {
        EditPath().remove_all();
        // addEllipse appends, hence the clearing first.
        addEllipse(cx, cy, rx, ry, CW);
        drawPath(FillAndStroke);
    }

    void roundedRect(double x1, double y1, double x2, double y2, double r) override
    {
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        // The corners must be in order by now, as clamp needs an upper bound that is not below 0.
        // A 10 by 4 rectangle asked for radius 5 gets 2, where the arcs of its short sides just
        // meet.
        r = std::clamp(r, 0.0, std::min(x2 - x1, y2 - y1) / 2);
        agg::path_storage& P = EditPath();
        P.remove_all();
        P.move_to(x1 + r, y1);
        P.line_to(x2 - r, y1);
        P.arc_to(r, r, 0, false, true, x2, y1 + r);
        P.line_to(x2, y2 - r);
        P.arc_to(r, r, 0, false, true, x2 - r, y2);
        P.line_to(x1 + r, y2);
        P.arc_to(r, r, 0, false, true, x1, y2 - r);
        P.line_to(x1, y1 + r);
        P.arc_to(r, r, 0, false, true, x1 + r, y1);
        P.close_polygon();
        drawPath(FillAndStroke);
    }
    void arc(double cx, double cy, double rx, double ry, double start, double sweep) override
    {
        agg::bezier_arc Arc(cx, cy, rx, ry, start, sweep);
        agg::path_storage& P = EditPath();
        P.remove_all();
        // The arc goes in as Bézier curves, so it is flattened with the rest of the path at the
        // scale of the draw.
        P.concat_path(Arc);
        drawPath(StrokeOnly);
    }

    void resetPath() override { EditPath().remove_all(); }
    void moveTo(double x, double y) override { EditPath().move_to(x, y); }
    void lineTo(double x, double y) override { EditPath().line_to(x, y); }
    void horLineTo(double x) override { EditPath().hline_to(x); }
    void verLineTo(double y) override { EditPath().vline_to(y); }
    void arcTo(double rx, double ry, double angle, bool largeArcFlag, bool sweepFlag, double x, double y) override
    {
        EditPath().arc_to(rx, ry, angle, largeArcFlag, sweepFlag, x, y);
    }
    void quadricCurveTo(double xCtrl, double yCtrl, double xTo, double yTo) override
    {
        EditPath().curve3(xCtrl, yCtrl, xTo, yTo);
    }
    void cubicCurveTo(double xCtrl1, double yCtrl1, double xCtrl2, double yCtrl2, double xTo, double yTo) override
    {
        EditPath().curve4(xCtrl1, yCtrl1, xCtrl2, yCtrl2, xTo, yTo);
    }
    void addEllipse(double cx, double cy, double rx, double ry, int32_t dir) override
    {
        // Any direction but CCW sweeps negatively. The ellipse is added as a closed polygon of its
        // own and nothing is drawn yet, so several can share one path.
        agg::bezier_arc Arc(cx, cy, rx, ry, 0, dir == CCW ? 2 * agg::pi : -2 * agg::pi);
        agg::path_storage& P = EditPath();
        P.concat_path(Arc);
        P.close_polygon();
    }
    void closePolygon() override { EditPath().close_polygon(); }
    void line(double x1, double y1, double x2, double y2) override
    {
        agg::path_storage& P = EditPath();
        P.remove_all();
        P.move_to(x1, y1);
        P.line_to(x2, y2);
        drawPath(StrokeOnly);
    }

    void drawPath(int32_t flag) override
    {
        // Must come before any filling or stroking, which read FFlat and FFlatScale rather than
        // FPath.
        PrepareApproximation();
        switch (flag) {
        case FillOnly:
            Fill(FFill);
            break;
        case StrokeOnly:
            Stroke();
            break;
        case FillAndStroke:
        // Both flags do the same, since each paint knows whether it is a colour or a gradient.
        case FillAndStrokeGradients:
            Fill(FFill);
            Stroke();
            break;
        case FillWithLineColor:
            Fill(FLine);
            break;
        case FillInsideBand:
            FillInset(FFill, FBanded ? FLineGap : FLineWidth / 2);
            break;
        default:
            break;
        }
    }

    bool HitTestPath(int32_t X, int32_t Y, int32_t Flag) override
    {
        PrepareApproximation();
        // Hit tests answer for the whole path, not the part inside the clip box.
        TCoverageRaster Raster;
        // Every flag but FillOnly tests the stroke. Paint visibility is not consulted, so a shape
        // drawn with noFill can still be hit inside.
        if (Flag == FillOnly)
            AddFillPath(Raster);
        else
            AddStrokePath(Raster);
        // The point comes in world coordinates and takes the same transform as the path.
        double x = X, y = Y;
        FTransform.transform(&x, &y);
        // A point far off (or not a number) lies on no pixel a path reaches.
        constexpr double Far = 1 << 30;
        // Written as a negation so that NaN, which fails every comparison, is rejected too; the
        // limit keeps the conversions to int32_t in range.
        if (!(std::fabs(x) < Far && std::fabs(y) < Far))
            return false;
        return Raster.Covers(int32_t(std::floor(x)), int32_t(std::floor(y)));
    }

    TAgg2DGradientEntry* getGradientColorBuffer(uint32_t gradientType) override
    {
        // The pointer leads into the paint itself and lasts as long as the canvas. Linear and
        // radial gradients of one paint share this buffer, and what is written to it takes effect
        // at the next draw.
        return Paint(gradientType).Buffer.data();
    }
    void linearGradient(double x1, double y1, double x2, double y2, uint32_t gradientType) override
    {
        // Turns the gradient's x axis along the line and moves its origin to the first point: from
        // (10, 20) to (10, 70) gives a quarter turn and a length of 50.
        agg::trans_affine M = agg::trans_affine_rotation(std::atan2(y2 - y1, x2 - x1));
        M *= agg::trans_affine_translation(x1, y1);
        Paint(gradientType).SetGradient(TPaint::Linear, M, FTransform, std::hypot(x2 - x1, y2 - y1));
    }
    // A radius is a length: a negative one (and the aspect made with it) counts as its size.
    void radialGradient(double x, double y, double r, uint32_t gradientType) override
    {
        Paint(gradientType).SetGradient(TPaint::Radial, agg::trans_affine_translation(x, y), FTransform, std::fabs(r));
    }
    void radialGradientEx(double x, double y, double r, double angle, double aspect, uint32_t gradientType) override
    {
        r = std::fabs(r);
        // The stretch has to precede the rotation so that it follows the gradient's own axis.
        // Aspect 2 at angle 0 makes the circle of radius r an ellipse reaching 2r sideways and r
        // up and down.
        agg::trans_affine M = agg::trans_affine_scaling(std::fabs(aspect), 1);
        M *= agg::trans_affine_rotation(angle);
        M *= agg::trans_affine_translation(x, y);
        Paint(gradientType).SetGradient(TPaint::Radial, M, FTransform, r);
    }

private:
    // Every type other than LineGradient selects the fill's paint.
    TPaint& Paint(uint32_t gradientType) { return gradientType == LineGradient ? FLine : FFill; }

    agg::path_storage& EditPath()
    {
        // Every change to FPath has to pass through here: the 0 marks FFlat as out of date, and a
        // path altered in another way would still be drawn in its old shape.
        FFlatScale = 0;
        return FPath;
    }

    void UpdateStrokes()
    {
        FStroke.width(FLineWidth);
        FStroke.line_join(FJoin);
        FStroke.line_cap(FCap);
    }

    // Curves are flattened for the size they end up on the screen: at scale 1 four times finer
    // than AGG's own default, which loses area on small discs.
    void PrepareApproximation()
    {
        // The transform's scale is part of this, so zooming changes the value and causes a new
        // flattening.
        const double Scale = 4 * FApproximationScale * FTransform.scale();
        FStroke.approximation_scale(Scale);
        FlatPath(Scale);
    }

    // A frame fills and strokes one path several times: its curves are flattened only when the
    // path or the scale changed, to within 1/48 pixel at scale 4.
    void FlatPath(double Scale)
    {
        // An exact comparison is enough, as unchanged inputs give the same double again.
        if (FFlatScale == Scale)
            return;
        // The tolerance is in world units and shrinks as the transform grows: at transform scale
        // 2, Scale is 8 and the tolerance 1/96, which is again 1/48 pixel on the screen.
        FlattenCurves(FPath, 1 / (12 * Scale), FFlat);
        FFlatScale = Scale;
        // The bands were made from the old FFlat and must be rebuilt before their next use.
        FBandsMade = false;
    }

    template <class TVertexSource> void AddPolygons(TCoverageRaster& Raster, TVertexSource& Source)
    {
        ForEachPolygon(Source, FPolygonPoints,
                       [&](const double* Points, size_t Count) { Raster.AddPolygon(Points, Count); });
    }
    void AddFillPath(TCoverageRaster& Raster)
    {
        agg::conv_transform<agg::path_storage> Path(FFlat, FTransform);
        AddPolygons(Raster, Path);
    }
    // Built on first use, so plain fills and centred lines never pay for it. PrepareApproximation
    // must have run, because the tolerance divides by FFlatScale; at scale 4 it is 1/192.
    TPathBands& Bands()
    {
        // Points a quarter of the flattening's tolerance apart are one: no one sees the
        // difference, and it is above the rounding of the float rectangles paths come from.
        if (!FBandsMade)
            FBands.SetPath(FFlat, 1 / (48 * FFlatScale));
        FBandsMade = true;
        return FBands;
    }
    void AddStrokePath(TCoverageRaster& Raster)
    {
        if (FBanded) {
            // The bands keep their corners in world space and place them on the screen themselves,
            // so they take the transform as an argument.
            Bands().AddBand(Raster, FTransform, FLineGap, FLineWidth, FJoin, FFlatScale);
        } else {
            // The outline is made in world space and transformed afterwards, so line widths grow
            // with the scale, and unevenly when the axes are scaled differently.
            agg::conv_transform<TStroke> Path(FStroke, FTransform);
            AddPolygons(Raster, Path);
        }
    }

    void Fill(TPaint& P)
    {
        if (!P.Visible())
            return;
        FRaster.Reset();
        AddFillPath(FRaster);
        Render(P);
    }
    void FillInset(TPaint& P, double Inset)
    {
        if (!P.Visible())
            return;
        // The rasterizer collects polygons, so the previous shape has to be cleared first.
        FRaster.Reset();
        // An inset deeper than the shape leaves no outline: a 10 by 4 rectangle moved in by 3
        // disappears.
        Bands().AddInset(FRaster, FTransform, Inset, FFlatScale);
        Render(P);
    }
    void Stroke()
    {
        if (!FLine.Visible() || FLineWidth <= 0)
            return;
        FRaster.Reset();
        AddStrokePath(FRaster);
        Render(FLine);
    }

    void Render(TPaint& P)
    {
        if (FCompOp < 0) {
            RenderOn(FRenBase, P);
        } else {
            // The operation is state of the pixel format, so it is set for each draw; blendMode
            // only records the choice.
            FPixFmtComp.comp_op(unsigned(FCompOp));
            RenderOn(FRenComp, P);
        }
    }

    template <class TRenBase> void RenderOn(TRenBase& Ren, TPaint& P)
    {
        // A gradient's x is x * sx + y * shx + tx, so with sx at 0 it is the same along a row. The
        // test allows a margin because the cosine of a quarter turn comes out near 6e-17 instead
        // of 0.
        if (P.Kind == TPaint::Solid)
            RenderRows(Ren, P, false);
        else if (P.Kind == TPaint::Linear && std::fabs(P.ScreenToGradient.sx) < 1e-12)
            RenderRows(Ren, P, true);
        else if (P.Kind == TPaint::Linear)
            RenderGradient(Ren, P, agg::gradient_x());
        else
            RenderGradient(Ren, P, agg::gradient_circle());
    }

    // A solid colour, or a linear gradient running straight down, which has one colour a row.
    template <class TRenBase> void RenderRows(TRenBase& Ren, TPaint& P, bool Gradient)
    {
        double Scale = 0;
        if (Gradient) {
            P.Lut.Take(P.Buffer.data());
            // Colours per unit of distance: with D2 = 50 and 256 colours, a distance of 25 picks
            // colour 128. The lower bound on D2 avoids a division by zero when both end points
            // coincide.
            Scale = TGradientLut::size() / std::max(P.D2, 1.0 / double(agg::gradient_subpixel_scale));
        }
        const auto RowColor = [&](int y) -> const agg::rgba8& {
            if (!Gradient)
                return P.Color;
            // Sampled at the pixel's centre. Rows before the start take the first colour and rows
            // past the end the last one.
            const double d = P.ScreenToGradient.shx * (y + 0.5) + P.ScreenToGradient.tx;
            return P.Lut[unsigned(std::clamp(int(std::floor(d * Scale)), 0, int(TGradientLut::size()) - 1))];
        };
        // This painter writes to the buffer without going through Ren, so only the rasterizer's
        // clip box limits it.
        if (FCompOp < 0) {
            TRowPainter<decltype(RowColor)> Painter(FBuffer, RowColor);
            FRaster.Paint(Painter);
            return;
        }
        // False when no coverage was produced; otherwise the scanline has to be sized to the
        // shape's extent before the sweep.
        if (!FRaster.rewind_scanlines())
            return;
        FScanline.reset(FRaster.min_x(), FRaster.max_x());
        while (FRaster.sweep_scanline(FScanline))
            agg::render_scanline_aa_solid(FScanline, Ren, RowColor(FScanline.y()));
    }

    template <class TRenBase, class TGradientFunc>
    void RenderGradient(TRenBase& Ren, TPaint& P, TGradientFunc Func)
    {
        P.Lut.Take(P.Buffer.data());
        if (FCompOp < 0) {
            TGradientPainter<TPixFmt, TGradientFunc, TGradientLut> Painter(FPixFmt, P.ScreenToGradient, P.Lut, P.D2,
                                                                           FSpanColors, FSpanCovers, FGradientSteps);
            FRaster.Paint(Painter);
            Painter.Flush();
            return;
        }
        using TInterpolator = agg::span_interpolator_linear<>;
        TInterpolator Interpolator(const_cast<agg::trans_affine&>(P.ScreenToGradient));
        // Distances from 0 to D2 are spread over the table; only compositing operations get this
        // far.
        agg::span_gradient<agg::rgba8, TInterpolator, TGradientFunc, const TGradientLut> Spans(
            Interpolator, Func, P.Lut, 0, P.D2);
        agg::render_scanlines_aa(FRaster, FScanline, Ren, FSpanAllocator, Spans);
    }

    // FPath keeps the curves as given, FFlat the same path as straight segments; both are in world
    // coordinates.
    agg::path_storage FPath, FFlat;
    double FFlatScale = 0; // of FFlat; 0 when FPath changed since
    std::vector<double> FPolygonPoints; // x, y of the polygon on its way to the rasterizer
    TPathBands FBands;                  // of FFlat, once a band is drawn
    bool FBandsMade = false;
    TStroke FStroke;
    agg::rendering_buffer FBuffer;
    TPixFmt FPixFmt;
    TPixFmtComp FPixFmtComp;
    agg::renderer_base<TPixFmt> FRenBase;
    agg::renderer_base<TPixFmtComp> FRenComp;
    TCoverageRaster FRaster;
    agg::scanline_p8 FScanline; // packed: runs of one coverage fill as lines
    agg::span_allocator<agg::rgba8> FSpanAllocator;
    // Working storage lent to each painter, kept here so that its capacity is reused between
    // draws.
    std::vector<agg::rgba8> FSpanColors; // a row's or a column's gradient colours for TGradientPainter
    std::vector<agg::int8u> FSpanCovers;
    TGradientSteps FGradientSteps;
    // World to screen, applied to flattened paths, gradients and hit points.
    agg::trans_affine FTransform;
    TPaint FFill, FLine;
    double FLineWidth = 1, FLineGap = 0, FApproximationScale = 1;
    bool FBanded = false; // lineWidthEx's band rather than a centred line
    agg::line_join_e FJoin = agg::miter_join;
    agg::line_cap_e FCap = agg::butt_cap;
    // An index into AGG's operation table, or -1 for plain alpha blending; its sign also chooses
    // the renderer.
    int FCompOp = -1;
};

} // namespace

extern "C" TAgg2D* AggCreateInstance() { return new TAggCanvas; }
