#pragma once
// Gradient fills over the canvas rasterizer's coverage with plain alpha blending, to the pixel
// what AGG's span_gradient and scanline renderer make of the same coverage: the runs are grouped
// into the spans AGG's packed scanline would hold, and each span's colours are interpolated as
// AGG's linear interpolator does. Without a scanline, a span allocator or an interpolator set
// up for a span of one pixel, so that a thin ring (a frame's line a pixel wide) costs little
// more per row than its pixel.
#include <agg_basics.h>
#include <agg_dda_line.h>
#include <agg_span_gradient.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/dsp_ipp/Agg2DGradientSteps.h"

// TPixFmt blends into the canvas; TGradientFunc is one of AGG's gradient shapes; TLut holds
// the gradient's colours.
template <class TPixFmt, class TGradientFunc, class TLut> class TGradientPainter {
public:
    using TColor = typename TPixFmt::color_type;

    // Colours and Covers: room for a row (Colours for a column too); they and Steps kept by the
    // caller from fill to fill.
    TGradientPainter(TPixFmt& PixFmt, const agg::trans_affine& ScreenToGradient, const TLut& Lut, double D2,
                     std::vector<TColor>& Colors, std::vector<agg::int8u>& Covers, TGradientSteps& Steps)
        : FPixFmt(PixFmt), FScreenToGradient(ScreenToGradient), FLut(Lut),
          FD2(agg::iround(D2 * double(agg::gradient_subpixel_scale))), FDD(FD2 < 1 ? 1 : FD2),
          FSteps(Steps), FColors(Colors), FCovers(Covers)
    {
        Steps.Make(FDD, Lut.size());
        if (FColors.size() < std::max(PixFmt.width(), PixFmt.height()))
            FColors.resize(std::max(PixFmt.width(), PixFmt.height()));
        if (FCovers.size() < PixFmt.width())
            FCovers.resize(PixFmt.width());
    }

    void Row(int y)
    {
        Flush();
        SetRow(y);
    }

    // The run from x, Length long, at full coverage on the rows y0 to y1: each row as Row and
    // Run would paint it, no other run touching it there. A frame's upright sides, a pixel wide,
    // go down a column at once.
    void Band(int y0, int y1, int x, unsigned Length)
    {
        Flush();
        if (Length > 1) {
            for (int y = y0; y < y1; ++y) {
                SetRow(y);
                Paint(x, Length, nullptr, agg::cover_full);
            }
            return;
        }
        const double X = x + 0.5;
        if (FScreenToGradient.shx == 0) {
            // Upright in the gradient, as an unturned one is: every pixel's x there is the first's.
            SetRow(y0);
            const int gx = GradientX(X);
            for (int y = y0; y < y1; ++y) {
                SetRow(y);
                FColors[size_t(y - y0)] = ColorAt(gx, GradientY(X));
            }
        } else {
            for (int y = y0; y < y1; ++y) {
                SetRow(y);
                FColors[size_t(y - y0)] = ColorAt(GradientX(X), GradientY(X));
            }
        }
        FPixFmt.blend_color_vspan(x, y0, unsigned(y1 - y0), FColors.data(), nullptr, agg::cover_full);
    }

    void Run(int x, unsigned Length, unsigned Cover)
    {
        // As the packed scanline keeps them: a single pixel right after single pixels joins
        // their span, a longer run is a span of one coverage by itself.
        if (Length == 1 && FCells > 0 && x == FX + FCells) {
            FCovers[size_t(FCells++)] = agg::int8u(Cover);
            return;
        }
        Flush();
        if (Length == 1) {
            FX = x;
            FCovers[0] = agg::int8u(Cover);
            FCells = 1;
            return;
        }
        Paint(x, Length, nullptr, Cover);
    }

    // The span left open by the last row.
    void Flush()
    {
        if (FCells > 0)
            Paint(FX, unsigned(FCells), FCovers.data(), 0);
        FCells = 0;
    }

private:
    static constexpr int SubpixelScale = 1 << 8; // span_interpolator_linear's
    static constexpr int DownscaleShift = 8 - agg::gradient_subpixel_shift;

    void SetRow(int y)
    {
        FY = y;
        // The row's share of every pixel's place in the gradient, as the transform adds it.
        const double Y = y + 0.5;
        FRowX = Y * FScreenToGradient.shx;
        FRowY = Y * FScreenToGradient.sy;
    }

    const TColor& ColorAt(int x, int y) const { return FLut[Index(Distance(x >> DownscaleShift, y >> DownscaleShift))]; }

    int Distance(int x, int y) const
    {
        if constexpr (std::is_same_v<TGradientFunc, agg::gradient_circle>)
            return int(FastSqrt(unsigned(x * x + y * y)));
        else
            return TGradientFunc::calculate(x, y, FD2);
    }

    // AGG's fast_sqrt, its highest bit found by the processor rather than by a table, and
    // without a branch: v keeps its top 10 bits or fewer, an even number dropped, and the
    // table's root loses half as many.
    static unsigned FastSqrt(unsigned v)
    {
        const int Bit = 31 - __builtin_clz(v | 1);
        const int Half = std::max(0, (Bit - 8) >> 1);
        return unsigned(agg::g_sqrt_table[v >> (2 * Half)]) >> (11 - Half);
    }

    unsigned Index(int d) const { return FSteps(std::clamp(d, 0, FDD)); }

    // The transform of (x, y) on the current row, to the interpolator's subpixels: the sums in
    // the order trans_affine::transform makes them.
    int GradientX(double x) const
    {
        return agg::iround((x * FScreenToGradient.sx + FRowX + FScreenToGradient.tx) * SubpixelScale);
    }
    int GradientY(double x) const
    {
        return agg::iround((x * FScreenToGradient.shy + FRowY + FScreenToGradient.ty) * SubpixelScale);
    }

    // Covers: one a pixel, or nullptr with Cover for all of them.
    void Paint(int x, unsigned Length, const agg::int8u* Covers, unsigned Cover)
    {
        const double X = x + 0.5;
        const int x1 = GradientX(X), y1 = GradientY(X);
        if (Length == 1) {
            FPixFmt.blend_pixel(x, FY, ColorAt(x1, y1), agg::int8u(Covers ? *Covers : Cover));
            return;
        }
        const int x2 = GradientX(X + Length), y2 = GradientY(X + Length);
        agg::dda2_line_interpolator Xs(x1, x2, int(Length)), Ys(y1, y2, int(Length));
        if (y1 == y2) {
            // Level in the gradient, as an unturned one is: the interpolator would keep y1.
            for (unsigned i = 0; i < Length; ++i, ++Xs)
                FColors[i] = ColorAt(Xs.y(), y1);
        } else {
            for (unsigned i = 0; i < Length; ++i, ++Xs, ++Ys)
                FColors[i] = ColorAt(Xs.y(), Ys.y());
        }
        FPixFmt.blend_color_hspan(x, FY, Length, FColors.data(), Covers, agg::int8u(Cover));
    }

    TPixFmt& FPixFmt;
    const agg::trans_affine& FScreenToGradient;
    const TLut& FLut;
    const int FD2, FDD; // the gradient's end in its subpixels, and that at least 1
    const TGradientSteps& FSteps;
    std::vector<TColor>& FColors;
    std::vector<agg::int8u>& FCovers; // of the open span of single pixels
    int FY = 0, FX = 0, FCells = 0;  // its row, start and length
    double FRowX = 0, FRowY = 0;     // see Row
};
