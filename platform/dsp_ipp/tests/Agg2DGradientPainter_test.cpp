/*
 * Paints one set of shapes twice and demands identical 32-bit pixels: first by
 * TCoverageRaster::Paint handing its coverage to a TGradientPainter, then by AGG's scanline
 * renderer with a span_gradient. Both passes take their cells from the same raster object and
 * share ramp, gradient function, matrix and background, so a mismatch points at the painting and
 * not at the geometry. The test repeats this for radial and linear gradients under several
 * matrices and lengths.
 */
#include <gtest/gtest.h>

#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dsp_ipp/Agg2DCoverage.h"
#include "platform/dsp_ipp/Agg2DGradientPainter.h"

namespace {

constexpr int32_t PainterW = 97, PainterH = 61;

// A ramp with transparent, translucent and opaque entries, premultiplied.
struct TPainterRamp {
    std::array<agg::rgba8, 256> Colors;
    TPainterRamp()
    {
        // Entry 39 has alpha 0 and premultiplies to all zeros, entry 100 keeps alpha 100 while its
        // red drops from 100 to 39, and from 200 on colours stay as written.
        for (unsigned i = 0; i < 256; ++i)
            Colors[i] = agg::rgba8(i, 255 - i, (i * 7) & 255, i < 40 ? 0 : i < 200 ? i : 255).premultiply();
    }
    static unsigned size() { return 256; }
    const agg::rgba8& operator[](unsigned i) const { return Colors[i]; }
};

// The shapes a frame paints: a ring of thin sides on whole pixels, a triangle and an
// anti-aliased disc whose edge cells meet full runs.
void AddPainterShapes(TCoverageRaster& Raster)
{
    const double Sides[][4] = {{0, 0, 97, 1}, {0, 60, 97, 61}, {0, 1, 1, 60}, {96, 1, 97, 60}, {3, 5, 40, 7}};
    for (const auto& S : Sides) {
        const double P[] = {S[0], S[1], S[2], S[1], S[2], S[3], S[0], S[3]};
        Raster.AddPolygon(P, 4);
    }
    const double Grip[] = {95, 59, 88.5, 59, 95, 52.5};
    Raster.AddPolygon(Grip, 3);
    std::vector<double> Disc;
    for (int i = 0; i < 40; ++i)
        Disc.insert(Disc.end(), {60 + 17.3 * std::cos(i * M_PI / 20), 30 + 17.3 * std::sin(i * M_PI / 20)});
    Raster.AddPolygon(Disc.data(), Disc.size() / 2);
}

template <class TGradientFunc>
void ExpectPaintedAsAgg(const agg::trans_affine& ScreenToGradient, double D2, const char* What)
{
    const TPainterRamp Ramp;
    std::vector<uint32_t> Ours(size_t(PainterW * PainterH)), Theirs(Ours.size());
    // The remainder stays below 0x7F7F7F7F, so the sum is at most 0xFFBF9F8E: it can't wrap, and
    // the background's alpha varies from 0x80 upwards.
    for (size_t i = 0; i < Ours.size(); ++i)
        Ours[i] = Theirs[i] = 0x80402010u + uint32_t(i * 0x01030507u % 0x7F7F7F7Fu);
    agg::rendering_buffer OurBuffer(reinterpret_cast<uint8_t*>(Ours.data()), PainterW, PainterH, PainterW * 4);
    agg::rendering_buffer TheirBuffer(reinterpret_cast<uint8_t*>(Theirs.data()), PainterW, PainterH, PainterW * 4);
    TCoverageRaster Raster;

    Raster.ClipBox(0, 0, PainterW, PainterH);
    AddPainterShapes(Raster);
    agg::pixfmt_bgra32_pre OurPixels(OurBuffer);
    std::vector<agg::rgba8> Colors;
    std::vector<agg::int8u> Covers;
    TGradientSteps Steps;
    TGradientPainter<agg::pixfmt_bgra32_pre, TGradientFunc, TPainterRamp> Painter(OurPixels, ScreenToGradient, Ramp,
                                                                                  D2, Colors, Covers, Steps);
    Raster.Paint(Painter);
    Painter.Flush();

    // The raster must be emptied and filled again here, or the second pass would not start from
    // the same cells as the first.
    Raster.Reset();
    AddPainterShapes(Raster);
    agg::pixfmt_bgra32_pre TheirPixels(TheirBuffer);
    agg::renderer_base<agg::pixfmt_bgra32_pre> Ren(TheirPixels);
    agg::scanline_p8 Scanline;
    agg::span_allocator<agg::rgba8> Allocator;
    // The interpolator keeps a pointer to this matrix, and span_gradient keeps pointers to the
    // interpolator, function and ramp, so they must all live until rendering ends.
    agg::trans_affine Trans = ScreenToGradient;
    agg::span_interpolator_linear<> Interpolator(Trans);
    TGradientFunc Func;
    agg::span_gradient<agg::rgba8, agg::span_interpolator_linear<>, TGradientFunc, const TPainterRamp> Spans(
        Interpolator, Func, Ramp, 0, D2);
    agg::render_scanlines_aa(Raster, Scanline, Ren, Allocator, Spans);

    for (int32_t y = 0; y < PainterH; ++y)
        for (int32_t x = 0; x < PainterW; ++x)
            ASSERT_EQ(Ours[size_t(y * PainterW + x)], Theirs[size_t(y * PainterW + x)])
                << What << " at " << x << ", " << y;
}

} // namespace

// Radial and linear gradients, scaled, rotated and moved, short and long, over cells, full runs,
// the spans of single pixels a thin ring makes and its upright sides: the very bytes of AGG's
// own gradient renderer.
TEST(Agg2DGradientPainter, PaintsAsAggsGradientRenderer)
{
    // Built from gradient to screen, then inverted, because the painters map pixels back to the
    // gradient. The centre is the bottom right corner; pixel (0, 0) lies about 86 units away, past
    // the length 71, and takes the last entry.
    agg::trans_affine Stretched = agg::trans_affine_scaling(1.6, 1);
    Stretched *= agg::trans_affine_translation(97, 61);
    Stretched.invert();
    agg::trans_affine Turned = agg::trans_affine_rotation(0.7);
    Turned *= agg::trans_affine_translation(10.3, -4.2);
    Turned.invert();
    ExpectPaintedAsAgg<agg::gradient_circle>(Stretched, 71, "radial in a corner");
    ExpectPaintedAsAgg<agg::gradient_circle>(Turned, 33.7, "radial turned");
    ExpectPaintedAsAgg<agg::gradient_x>(Turned, 80, "linear turned");
    // In AGG's sixteenths of a unit 0.01 is 0.16 and rounds to 0; AGG then divides by 1 instead.
    ExpectPaintedAsAgg<agg::gradient_x>(agg::trans_affine(), 0.01, "linear shorter than a subpixel");
    ExpectPaintedAsAgg<agg::gradient_x>(agg::trans_affine_scaling(200), 20000, "linear longer than its table");
}
