// Region and loop markers of a sample: loop spans as lines over a faint fill, other regions as
// flags at their start and (darker, pointing back) at their end.
#include <algorithm>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/QuickDispMetrics.h"

const std::array<uint32_t, 8> WAVRegionColors = {0xFFFF0000, 0xFF71B8FF, 0xFFFFB871, 0xFFB8FF71,
                                                 0xFFED71FF, 0xFF71FFF1, 0xFFF1FF71, 0xFFC0C0C0};

namespace {
constexpr uint32_t LoopColor = WAVRegionColors[RP_Loop];

bool InClip(const TDIB& DIB, int32_t x, int32_t y)
{
    const TRect& C = DIB.ClipR();
    return x >= C.Left && x < C.Right && y >= C.Top && y < C.Bottom;
}
} // namespace

void TCustomWAVScope::DrawLoopPoints(TDIB& DIB, const TRect& R)
{
    if (!FWAVSample || FWAVSample->Length <= 0)
        return;
    const int32_t H = R.Bottom - R.Top;
    const TDispMetrics* M = GetDispMetrics(*this);
    const auto Scaled = [M](float V) { return M ? M->ScalePixels(V) : int32_t(V); };
    // One sixteenth of the height, kept between 3 and 5 scaled pixels: without scaling, 20 rows
    // give 3, 64 give 4 and 200 give 5.
    const int32_t s = std::min(Scaled(5), std::max(Scaled(3), H >> 4));
    // Purposes above RP_Invalid take its colour. The sample's own loop region follows after the
    // list, so its lines lie on top.
    for (const TWAVRegion& Region : FWAVSample->Regions)
        DrawMarkerPair(DIB, R, Region.SampleStart, Region.SampleEnd,
                       WAVRegionColors[std::min<size_t>(Region.Purpose, RP_Invalid)], s);
    DrawMarkerPair(DIB, R, FWAVSample->LoopRegion.SampleStart, FWAVSample->LoopRegion.SampleEnd, LoopColor, s);
}

void TCustomWAVScope::DrawMarkerPair(TDIB& DIB, const TRect& R, int32_t a, int32_t b, uint32_t Color,
                                     int32_t FlagSize)
{
    if (a < 0)
        return;
    const int64_t W = R.Right - R.Left, Length = FWAVSample->Length;
    const int32_t x1 = int32_t(R.Left + MulDiv64(W, a, Length));
    const bool Open = b == MaxInt;
    // SampleEnd is the last frame inside the region, hence + 1 before scaling and - 1 after. With
    // W = 200, Length = 1000 and frames 100 to 199, x1 is 20 and x2 is 200 * 200 / 1000 - 1 = 39.
    // MaxInt stands for a region without an end; it must not reach the scaling.
    const int32_t x2 = Open ? x1 : int32_t(R.Left + MulDiv64(W, int64_t(b) + 1, Length) - 1);
    // The colour alone selects the loop form, so another table entry given the same colour would
    // draw its regions as loops too.
    if (Color == LoopColor) {
        DIB.FillRect({x1, R.Top, x1 + 1, R.Bottom}, Color, 220);
        if (Open)
            return;
        DIB.FillRect({x2, R.Top, x2 + 1, R.Bottom}, Color, 220);
        const TRect Span{x1 + 1, R.Top, x2, R.Bottom};
        if (ControlState & csPaintCopy) {
            DIB.FillRect(Span, Color, 20);
        } else {
            DIB.SetPixelMode(PM_Add);
            DIB.FillRect(Span, ScaleColor(Color, 20), 256);
            // The mode stays set on the bitmap, so without this later drawing would be added as
            // well.
            DIB.SetPixelMode(PM_Normal);
        }
        return;
    }
    // The end flag goes first, so that the start flag stays on top where a short region makes them
    // overlap.
    if (!Open)
        DrawRegionMarker(DIB, x2, R.Top, -FlagSize, BrightenColor(Color, -40), 256);
    DrawRegionMarker(DIB, x1, R.Top, FlagSize, Color, 256);
}

void TCustomWAVScope::DrawRegionMarker(TDIB& DIB, int32_t x, int32_t y, int32_t h, uint32_t Color, int32_t Alpha)
{
    // Each row one pixel shorter, its end pixel softened.
    if (h > 0) {
        // For h = 3 the rows hold 3, 2, 1 and 0 full pixels from column x; rows 1 to 3 add one
        // pixel at a third of Alpha where the row above was still full.
        for (int32_t j = 0; j <= h; ++j) {
            DIB.FillRect({x, y + j, x + h - j, y + j + 1}, Color, Alpha);
            if (j > 0 && InClip(DIB, x + h - j, y + j))
                DIB.BlendPixel(x + h - j, y + j, Color, Alpha / 3);
        }
        return;
    }
    // The mirror image, with column x as its right edge: h = -3 fills x - 2 to x in the first row.
    // For h = 0 the single rectangle is empty, so nothing is drawn.
    for (int32_t k = 0; k <= -h; ++k) {
        DIB.FillRect({x + h + 1 + k, y + k, x + 1, y + k + 1}, Color, Alpha);
        if (k > 0 && InClip(DIB, x + h + k, y + k))
            DIB.BlendPixel(x + h + k, y + k, Color, Alpha / 3);
    }
}
