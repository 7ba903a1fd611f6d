#include "Units/gui/DIBRimSpans.h"

#include <algorithm>

#include "Units/gui/DIBFloatInt.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Half-widths sqrt(max(R^2 - dy^2, 0)) + Ofs of rows Top.. about y.
void HalfWidths(float y, float R, float Ofs, int32_t Top, int32_t Count, float* Dst)
{
    ippsVectorSlope_32f(Dst, Count, double(Top) - y, 1.0);
    ippsSqr_32f_I(Dst, Count);
    ippsSubCRev_32f_I(R * R, Dst, Count);
    ippsThreshold_LT_32f_I(Dst, Count, 0.0f);
    if (R < 256)
        ippsSqrt_32f_A11(Dst, Dst, Count);
    else
        ippsSqrt_32f_A21(Dst, Dst, Count);
    ippsAddC_32f_I(Ofs, Dst, Count);
}

} // namespace

TRimSpans::TRimSpans(float x, float y, float d2, float m, const TRect& Box, float* Outer, float* Inner)
    : Fx(x), FBox(Box), FCx(RoundToPixel(x)), FOuter(Outer), FInner(Inner)
{
    const int32_t H = Box.Bottom - Box.Top;
    HalfWidths(y, d2, 0.5f, Box.Top, H, Outer);
    HalfWidths(y, m, -0.5f, Box.Top, H, Inner);
}

TRimRow TRimSpans::Row(int32_t j) const
{
    const double o = FOuter[j - FBox.Top], i = FInner[j - FBox.Top];
    // The hole is split at the centre column before the box is applied, so that clipping the box
    // changes no column's part.
    const auto InBox = [this](int32_t c) { return std::clamp(c, FBox.Left, FBox.Right); };
    return {std::max(RoundToPixel(Fx - o), FBox.Left), std::min(RoundToPixel(Fx + o) + 1, FBox.Right),
            InBox(std::min(RoundToPixel(Fx - i) + 1, FCx)), InBox(std::max(RoundToPixel(Fx + i), FCx))};
}
