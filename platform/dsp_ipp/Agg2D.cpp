#include "platform/dsp_ipp/Agg2D.h"

#include <agg_bezier_arc.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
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
        const double s1a = 1 - s.a;
        d.r = s.r * d.a + d.r * s1a;
        d.g = s.g * d.a + d.g * s1a;
        d.b = s.b * d.a + d.b * s1a;
        TBase::set(p, d);
    }
};
using TPixFmtComp = agg::pixfmt_custom_blend_rgba<TCompOpBlender, agg::rendering_buffer>;
using TCurve = agg::conv_curve<agg::path_storage>;
// Fills and lines read the path flattened once (see FlatPath).
using TStroke = agg::conv_stroke<agg::path_storage>;
using TContour = agg::conv_contour<agg::path_storage>;
using TContourStroke = agg::conv_stroke<TContour>;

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

agg::rgba8 PremultipliedColor(uint32_t c)
{
    return agg::rgba8(c >> 16 & 255, c >> 8 & 255, c & 255, c >> 24).premultiply();
}

// The 256 colours of a gradient, taken from its buffer when a path is drawn (callers fill the
// buffer after selecting the gradient too).
struct TGradientLut {
    std::array<agg::rgba8, Agg2DGradientSize> Colors;
    std::array<TAgg2DGradientEntry, Agg2DGradientSize> Source;
    bool Taken = false;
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
    double D2 = 0;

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
        ScreenToGradient = GradientToWorld;
        ScreenToGradient *= WorldToScreen;
        ScreenToGradient.invert();
        D2 = d2;
    }
};

class TAggCanvas final : public TAgg2D {
public:
    TAggCanvas()
        : FStroke(FFlat), FContour(FFlat), FContourStroke(FContour), FPixFmt(FBuffer),
          FPixFmtComp(FBuffer), FRenBase(FPixFmt), FRenComp(FPixFmtComp)
    {
        FFill.SetColor(0xFFFFFFFF);
        FLine.SetColor(0xFF000000);
        FContour.auto_detect_orientation(true);
        UpdateStrokes();
    }

    void DestroyObject() override { delete this; }

    void attach(uint8_t* buf, uint32_t width, uint32_t height, int32_t stride) override
    {
        FBuffer.attach(buf, width, height, stride);
        FRenBase.reset_clipping(true);
        FRenComp.reset_clipping(true);
        FRaster.clip_box(0, 0, width, height);
    }

    void clipBox_int(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override
    {
        FRenBase.clip_box(x1, y1, x2 - 1, y2 - 1);
        FRenComp.clip_box(x1, y1, x2 - 1, y2 - 1);
        FRaster.clip_box(x1, y1, x2, y2);
    }

    void blendMode(int32_t m) override { FCompOp = m >= 0 && m < int32_t(CompOps.size()) ? CompOps[size_t(m)] : -1; }
    void fillColor(uint32_t c) override { FFill.SetColor(c); }
    void lineColor(uint32_t c) override { FLine.SetColor(c); }
    void noLine() override { FLine.SetColor(0); }
    void lineWidth(double w) override
    {
        FBanded = false;
        FLineWidth = w;
        UpdateStrokes();
    }
    void lineWidthEx(double outerGap, double w) override
    {
        FBanded = true;
        FLineGap = outerGap;
        FLineWidth = w;
        UpdateStrokes();
    }
    void lineJoin(int32_t join) override
    {
        FJoin = join == JoinRound ? agg::round_join : join == JoinBevel ? agg::bevel_join : agg::miter_join;
        UpdateStrokes();
    }
    void approximationScale(double scale) override { FApproximationScale = scale; }

    void resetTransformations() override { FTransform.reset(); }
    void rotate(double angle) override { FTransform *= agg::trans_affine_rotation(angle); }
    void scale(double sx, double sy) override { FTransform *= agg::trans_affine_scaling(sx, sy); }
    void translate(double x, double y) override { FTransform *= agg::trans_affine_translation(x, y); }

    void rectangle(double x1, double y1, double x2, double y2) override
    {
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
        addEllipse(cx, cy, rx, ry, CW);
        drawPath(FillAndStroke);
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
        agg::bezier_arc Arc(cx, cy, rx, ry, 0, dir == CCW ? 2 * agg::pi : -2 * agg::pi);
        agg::path_storage& P = EditPath();
        P.concat_path(Arc);
        P.close_polygon();
    }
    void closePolygon() override { EditPath().close_polygon(); }

    void drawPath(int32_t flag) override
    {
        PrepareApproximation();
        switch (flag) {
        case FillOnly:
            Fill(FFill);
            break;
        case StrokeOnly:
            Stroke();
            break;
        case FillAndStroke:
        case FillAndStrokeGradients:
            Fill(FFill);
            Stroke();
            break;
        case FillWithLineColor:
            Fill(FLine);
            break;
        default:
            break;
        }
    }

    bool HitTestPath(int32_t X, int32_t Y, int32_t Flag) override
    {
        PrepareApproximation();
        // Hit tests answer for the whole path, not the part inside the clip box.
        agg::rasterizer_scanline_aa<> Raster;
        if (Flag == FillOnly)
            AddFillPath(Raster);
        else
            AddStrokePath(Raster);
        double x = X, y = Y;
        FTransform.transform(&x, &y);
        return Raster.hit_test(int(std::floor(x)), int(std::floor(y)));
    }

    TAgg2DGradientEntry* getGradientColorBuffer(uint32_t gradientType) override
    {
        return Paint(gradientType).Buffer.data();
    }
    void linearGradient(double x1, double y1, double x2, double y2, uint32_t gradientType) override
    {
        agg::trans_affine M = agg::trans_affine_rotation(std::atan2(y2 - y1, x2 - x1));
        M *= agg::trans_affine_translation(x1, y1);
        Paint(gradientType).SetGradient(TPaint::Linear, M, FTransform, std::hypot(x2 - x1, y2 - y1));
    }
    void radialGradient(double x, double y, double r, uint32_t gradientType) override
    {
        Paint(gradientType).SetGradient(TPaint::Radial, agg::trans_affine_translation(x, y), FTransform, r);
    }
    void radialGradientEx(double x, double y, double r, double angle, double aspect, uint32_t gradientType) override
    {
        agg::trans_affine M = agg::trans_affine_scaling(aspect, 1);
        M *= agg::trans_affine_rotation(angle);
        M *= agg::trans_affine_translation(x, y);
        Paint(gradientType).SetGradient(TPaint::Radial, M, FTransform, r);
    }

private:
    TPaint& Paint(uint32_t gradientType) { return gradientType == LineGradient ? FLine : FFill; }

    agg::path_storage& EditPath()
    {
        FFlatScale = 0;
        return FPath;
    }

    void UpdateStrokes()
    {
        FStroke.width(FLineWidth);
        FStroke.line_join(FJoin);
        FContourStroke.width(FLineWidth);
        FContourStroke.line_join(FJoin);
        // A contour's width is that of a stroke: it moves the outline by half of it, here to the
        // middle of the band.
        FContour.width(2 * FLineGap - FLineWidth);
    }

    // Curves are flattened for the size they end up on the screen, to within about a tenth of a
    // pixel at scale 1 (AGG's own default allows half a pixel, which loses area on small discs).
    void PrepareApproximation()
    {
        const double Scale = 4 * FApproximationScale * FTransform.scale();
        FStroke.approximation_scale(Scale);
        FContour.approximation_scale(Scale);
        FContourStroke.approximation_scale(Scale);
        FlatPath(Scale);
    }

    // A frame fills and strokes one path several times: its curves are flattened only when the
    // path or the scale changed.
    void FlatPath(double Scale)
    {
        if (FFlatScale == Scale)
            return;
        TCurve Curve(FPath);
        Curve.approximation_scale(Scale);
        FFlat.remove_all();
        FFlat.concat_path(Curve);
        FFlatScale = Scale;
    }

    template <class TRaster> void AddFillPath(TRaster& Raster)
    {
        agg::conv_transform<agg::path_storage> Path(FFlat, FTransform);
        Raster.add_path(Path);
    }
    template <class TRaster> void AddStrokePath(TRaster& Raster)
    {
        if (FBanded) {
            agg::conv_transform<TContourStroke> Path(FContourStroke, FTransform);
            Raster.add_path(Path);
        } else {
            agg::conv_transform<TStroke> Path(FStroke, FTransform);
            Raster.add_path(Path);
        }
    }

    void Fill(TPaint& P)
    {
        if (!P.Visible())
            return;
        FRaster.reset();
        AddFillPath(FRaster);
        Render(P);
    }
    void Stroke()
    {
        if (!FLine.Visible() || FLineWidth <= 0)
            return;
        FRaster.reset();
        AddStrokePath(FRaster);
        Render(FLine);
    }

    void Render(TPaint& P)
    {
        if (FCompOp < 0) {
            RenderOn(FRenBase, P);
        } else {
            FPixFmtComp.comp_op(unsigned(FCompOp));
            RenderOn(FRenComp, P);
        }
    }

    template <class TRenBase> void RenderOn(TRenBase& Ren, TPaint& P)
    {
        if (P.Kind == TPaint::Solid) {
            if (!FRaster.rewind_scanlines())
                return;
            FScanline.reset(FRaster.min_x(), FRaster.max_x());
            while (FRaster.sweep_scanline(FScanline))
                RenderSolidScanline(Ren, P.Color);
        } else if (P.Kind == TPaint::Linear && std::fabs(P.ScreenToGradient.sx) < 1e-12) {
            RenderRowGradient(Ren, P);
        } else if (P.Kind == TPaint::Linear) {
            RenderGradient(Ren, P, agg::gradient_x());
        } else {
            RenderGradient(Ren, P, agg::gradient_circle());
        }
    }

    // A linear gradient that runs straight down has one colour a row: each row is drawn solid.
    template <class TRenBase> void RenderRowGradient(TRenBase& Ren, TPaint& P)
    {
        P.Lut.Take(P.Buffer.data());
        if (!FRaster.rewind_scanlines())
            return;
        const double Scale = TGradientLut::size() / std::max(P.D2, 1.0 / double(agg::gradient_subpixel_scale));
        FScanline.reset(FRaster.min_x(), FRaster.max_x());
        while (FRaster.sweep_scanline(FScanline)) {
            const double d = P.ScreenToGradient.shx * (FScanline.y() + 0.5) + P.ScreenToGradient.tx;
            const int Index = std::clamp(int(std::floor(d * Scale)), 0, int(TGradientLut::size()) - 1);
            RenderSolidScanline(Ren, P.Lut[unsigned(Index)]);
        }
    }

    // An opaque colour over a run of full coverage is stored as it is (plain alpha blending
    // only); everything else blends through AGG.
    template <class TRenBase> void RenderSolidScanline(TRenBase& Ren, const agg::rgba8& Color)
    {
        if (Color.a != 255 || FCompOp >= 0) {
            agg::render_scanline_aa_solid(FScanline, Ren, Color);
            return;
        }
        const int y = FScanline.y();
        if (y < FRenBase.ymin() || y > FRenBase.ymax())
            return;
        const uint32_t Pixel = 0xFF000000u | uint32_t(Color.r) << 16 | uint32_t(Color.g) << 8 | Color.b;
        uint32_t* Row = reinterpret_cast<uint32_t*>(FBuffer.row_ptr(y));
        auto Span = FScanline.begin();
        for (unsigned n = FScanline.num_spans(); n; --n, ++Span) {
            if (Span->len > 0) {
                Ren.blend_solid_hspan(Span->x, y, unsigned(Span->len), Color, Span->covers);
            } else if (*Span->covers != agg::cover_full) {
                Ren.blend_hline(Span->x, y, Span->x - Span->len - 1, Color, *Span->covers);
            } else {
                const int x1 = std::max(int(Span->x), FRenBase.xmin());
                const int x2 = std::min(Span->x - Span->len - 1, FRenBase.xmax());
                if (x1 <= x2)
                    std::fill(Row + x1, Row + x2 + 1, Pixel);
            }
        }
    }

    template <class TRenBase, class TGradientFunc>
    void RenderGradient(TRenBase& Ren, TPaint& P, TGradientFunc Func)
    {
        P.Lut.Take(P.Buffer.data());
        using TInterpolator = agg::span_interpolator_linear<>;
        TInterpolator Interpolator(const_cast<agg::trans_affine&>(P.ScreenToGradient));
        agg::span_gradient<agg::rgba8, TInterpolator, TGradientFunc, const TGradientLut> Spans(
            Interpolator, Func, P.Lut, 0, P.D2);
        agg::render_scanlines_aa(FRaster, FScanline, Ren, FSpanAllocator, Spans);
    }

    agg::path_storage FPath, FFlat;
    double FFlatScale = 0; // of FFlat; 0 when FPath changed since
    TStroke FStroke;
    TContour FContour;
    TContourStroke FContourStroke;
    agg::rendering_buffer FBuffer;
    TPixFmt FPixFmt;
    TPixFmtComp FPixFmtComp;
    agg::renderer_base<TPixFmt> FRenBase;
    agg::renderer_base<TPixFmtComp> FRenComp;
    agg::rasterizer_scanline_aa<> FRaster;
    agg::scanline_p8 FScanline; // packed: runs of one coverage fill as lines
    agg::span_allocator<agg::rgba8> FSpanAllocator;
    agg::trans_affine FTransform;
    TPaint FFill, FLine;
    double FLineWidth = 1, FLineGap = 0, FApproximationScale = 1;
    bool FBanded = false; // lineWidthEx's band rather than a centred line
    agg::line_join_e FJoin = agg::miter_join;
    int FCompOp = -1;
};

} // namespace

extern "C" TAgg2D* AggCreateInstance() { return new TAggCanvas; }
