#include <algorithm>
#include <cmath>

#include "Units/gui/DIBAABox.h"
#include "Units/gui/DIBOpacityWrite.h"
#include "Units/gui/DIBScratch.h"
#include "Units/gui/DIBSubPixel.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Moves the start towards the end by c1 / 255 of d (bits 8..15 of Caps) and the end towards the
// start by c2 / 255 of d (bits 24..31), each by at most half the length.
void PullInEnds(float& x1, float& y1, float& x2, float& y2, float d, uint32_t Caps)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1, L = std::hypot(dx, dy);
    if (!(L > 0))
        return;
    const auto Pull = [&](uint32_t c) { return c ? std::min(double(d) * c / 255, L / 2) / L : 0.0; };
    const double t1 = Pull((Caps >> 8) & 255), t2 = Pull(Caps >> 24);
    x1 = float(x1 + dx * t1);
    y1 = float(y1 + dy * t1);
    x2 = float(x2 - dx * t2);
    y2 = float(y2 - dy * t2);
}

// The columns of each row within reach of the line: the band of half-width d around it, cut
// horizontally, clipped to the box.
class TLineSpans {
public:
    TLineSpans(float x1, float y1, float x2, float y2, float d, const TRect& Box) : FBox(Box)
    {
        const double dy = double(y2) - y1;
        FFlat = std::fabs(dy) <= 0x1p-16;
        if (FFlat) {
            FLeft = std::min(x1, x2) - double(d);
            FWidth = std::fabs(double(x2) - x1) + 2.0 * d;
        } else {
            FSlope = (double(x2) - x1) / dy;
            const double C = d * std::hypot(double(x2) - x1, dy) / std::fabs(dy);
            FLeft = x1 - C - y1 * FSlope + 0.5;
            FWidth = 2 * C - 1;
        }
    }
    // The most columns a row can hold.
    int64_t MaxCount() const
    {
        return std::clamp<int64_t>(RoundToPixel(FWidth) + 2, 0, BoxWidth(FBox));
    }
    // Row j: its first column and how many.
    int32_t First(int32_t j, int32_t& Count) const
    {
        const double a = FFlat ? FLeft : FLeft + j * FSlope;
        const int32_t First = std::max(RoundToPixel(a), FBox.Left);
        const int32_t Last = std::min(RoundToPixel(a + FWidth), FBox.Right - 1);
        Count = int32_t(std::min<int64_t>(std::max(Last - First + 1, 0), MaxCount()));
        return First;
    }

private:
    TRect FBox;
    bool FFlat;
    double FSlope = 0, FLeft, FWidth;
};

} // namespace

void TDIB::DrawLineEx_A(float x1, float y1, float x2, float y2, float d, uint32_t Color, uint32_t Caps, float Alpha)
{
    if (Caps != 0)
        PullInEnds(x1, y1, x2, y2, d, Caps);
    TRect Box;
    if (!AABox(*this, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), double(d) + 0.5, Box))
        return;
    const TLineSpans Spans(x1, y1, x2, y2, d, Box);
    const int64_t n = Spans.MaxCount() * BoxHeight(Box);
    if (n <= 0)
        return;
    const TScratchArrays S(2, n, 4);
    float* Dist = S.F(0);
    int32_t* Opacity = S.I(1);

    // Squared distances to the segment, beyond its ends to the nearer end point.
    const double Dx = double(x2) - x1, Dy = double(y2) - y1, DD = Dx * Dx + Dy * Dy;
    int64_t k = 0;
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        int32_t Count;
        const int32_t First = Spans.First(j, Count);
        const double Py = j - double(y1);
        for (int32_t i = First; i < First + Count; ++i) {
            const double Px = i - double(x1), t = Px * Dx + Py * Dy;
            const double u = t <= 0 ? 0 : t > DD ? 1 : t / DD;
            const double Qx = Px - Dx * u, Qy = Py - Dy * u;
            Dist[k++] = float(Qx * Qx + Qy * Qy);
        }
    }
    const int32_t Used = int32_t(k);
    if (Used == 0)
        return;
    const float APrime = 256 * Alpha;
    ippsSqrt_32f_A11(Dist, Dist, Used);
    ippsSubCRev_32f_I(d, Dist, Used);
    ippsMulC_32f_I(APrime, Dist, Used);
    ippsThreshold_GT_32f_I(Dist, Used, APrime);
    ippsConvert_32f32s_Sfs(Dist, Opacity, Used, ippRndNear, 0);

    k = 0;
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        int32_t Count;
        const int32_t First = Spans.First(j, Count);
        for (int32_t i = First; i < First + Count; ++i)
            PutOpacity(*this, i, j, Color, Opacity[k++]);
    }
}

void TDIB::DrawLineEx_SA(float x1, float y1, float x2, float y2, float d, uint32_t Color, uint32_t Caps, float Alpha)
{
    DrawColourPlanes(*this, [&](float Shift) { DrawLineEx_A(x1 + Shift, y1, x2 + Shift, y2, d, Color, Caps, Alpha); });
}
