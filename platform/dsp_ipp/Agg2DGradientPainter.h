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

#include <cstdint>
#include <vector>

// TPixFmt blends into the canvas; TGradientFunc is one of AGG's gradient shapes; TLut holds
// the gradient's colours.
template <class TPixFmt, class TGradientFunc, class TLut> class TGradientPainter {
public:
    using TColor = typename TPixFmt::color_type;

    // Colours and Covers: room for a row, kept by the caller from fill to fill.
    TGradientPainter(TPixFmt& PixFmt, const agg::trans_affine& ScreenToGradient, const TLut& Lut, double D2,
                     std::vector<TColor>& Colors, std::vector<agg::int8u>& Covers)
        : FPixFmt(PixFmt), FScreenToGradient(ScreenToGradient), FLut(Lut),
          FD2(agg::iround(D2 * double(agg::gradient_subpixel_scale))), FDD(FD2 < 1 ? 1 : FD2), FInvDD(1.0 / FDD), FColors(Colors),
          FCovers(Covers)
    {
        if (FColors.size() < PixFmt.width()) {
            FColors.resize(PixFmt.width());
            FCovers.resize(PixFmt.width());
        }
    }

    void Row(int y)
    {
        Flush();
        FY = y;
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

    const TColor& ColorAt(int x, int y) const
    {
        return FLut[Index(TGradientFunc::calculate(x >> DownscaleShift, y >> DownscaleShift, FD2))];
    }

    // d x size / FDD within the colours, as AGG divides, by a multiplication that is put right.
    unsigned Index(int d) const
    {
        const int Size = int(FLut.size());
        if (d <= 0)
            return 0;
        if (d >= FDD)
            return unsigned(Size - 1);
        const int64_t n = int64_t(d) * Size;
        int64_t q = int64_t(double(n) * FInvDD);
        q += (q + 1) * FDD <= n;
        q -= q * FDD > n;
        return unsigned(q);
    }

    void Coordinates(double x, double y, int& sx, int& sy) const
    {
        FScreenToGradient.transform(&x, &y);
        sx = agg::iround(x * SubpixelScale);
        sy = agg::iround(y * SubpixelScale);
    }

    // Covers: one a pixel, or nullptr with Cover for all of them.
    void Paint(int x, unsigned Length, const agg::int8u* Covers, unsigned Cover)
    {
        const double X = x + 0.5, Y = FY + 0.5;
        int x1, y1;
        Coordinates(X, Y, x1, y1);
        if (Length == 1) {
            FPixFmt.blend_color_hspan(x, FY, 1, &ColorAt(x1, y1), Covers, agg::int8u(Cover));
            return;
        }
        int x2, y2;
        Coordinates(X + Length, Y, x2, y2);
        agg::dda2_line_interpolator Xs(x1, x2, int(Length)), Ys(y1, y2, int(Length));
        for (unsigned i = 0; i < Length; ++i, ++Xs, ++Ys)
            FColors[i] = ColorAt(Xs.y(), Ys.y());
        FPixFmt.blend_color_hspan(x, FY, Length, FColors.data(), Covers, agg::int8u(Cover));
    }

    TPixFmt& FPixFmt;
    const agg::trans_affine& FScreenToGradient;
    const TLut& FLut;
    const int FD2, FDD; // the gradient's end in its subpixels, and that at least 1
    const double FInvDD;
    std::vector<TColor>& FColors;
    std::vector<agg::int8u>& FCovers; // of the open span of single pixels
    int FY = 0, FX = 0, FCells = 0;  // its row, start and length
};
