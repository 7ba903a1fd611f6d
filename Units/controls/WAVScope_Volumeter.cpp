/*
 * Turns levels into lit bar lengths, decides when a repaint is due and paints the bars from images
 * lying side by side in the list's glyph. The owner writes VolT and reports clipping through
 * SetClip, then calls UpdateDisplay, which converts the levels into SizeT. Painting reads SizeT
 * and the clip counters but not VolT, so a new level stays unseen until that call. FUpdated
 * collects reasons to repaint between calls. Changes of size, orientation or maximum all pass
 * through SetMax, which keeps the pixels per level unit current.
 */
#include "Units/controls/WAVScope_Volumeter.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// Just under a half, so that a length ending on a pixel's middle lights that pixel fully.
constexpr double BarRoundBias = 0.4999999701976776;
// The lit images' middle colour stop, and the clip image's lightness gain.
constexpr int32_t BarMidPoint = 208;
constexpr float ClipLightness = 2.5f;
constexpr uint32_t BarHighlight = 0x202020;

// Hue and saturation stay as they are. A lightness of 0.3 becomes 0.75, and from 0.4 up the result
// is held at 1, which is white.
uint32_t Lightened(uint32_t Color)
{
    float H, S, L;
    ColorToHSL(Color, H, S, L);
    return HSLToColor(H, S, std::min(L * ClipLightness, 1.0f));
}

} // namespace

TWAVVolumeter::TWAVVolumeter(TComponent* AOwner) : TQuickGraphicControl(AOwner) { ControlStyle |= csOpaque; }

void TWAVVolumeter::SetMax(int32_t Value)
{
    FMax = Value;
    // With 200 pixels and a maximum of 32767, a level of 16384 gives a length of about 100 pixels.
    FScale = double(FMaxSize) / double(Value > 0 ? Value : 1);
}

void TWAVVolumeter::SetOrientation(TTrackBarOrientation Value)
{
    FOrientation = Value;
    FMaxSize = Value == trVertical ? Height() : Width();
    // Passes the maximum it already has, just to recompute FScale from the new FMaxSize.
    SetMax(FMax);
}

void TWAVVolumeter::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    TQuickGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    SetOrientation(FOrientation);
}

void TWAVVolumeter::ChangeScale(int32_t M, int32_t D)
{
    if (M != D && BmpList) {
        const TDispMetrics* Metrics = GetDispMetrics(*this);
        BmpList->QuickStretch_PPI(Metrics ? Metrics->PPI : 96, 1);
    }
    TQuickGraphicControl::ChangeScale(M, D);
}

// Levels above the maximum give lengths beyond the bar; the paint methods limit them. With Snap 3,
// 100 pixels become 99 and 1 pixel becomes 0.
float TWAVVolumeter::LevelToSize(float Level) const
{
    if (Level <= 0)
        return 0;
    float s = float(FScale * Level);
    if (Snap >= 2)
        s = float(Round(s / Snap) * Snap);
    return s;
}

void TWAVVolumeter::UpdateDisplay()
{
    for (int32_t c = 0; c < Channels(); ++c) {
        const float s = LevelToSize(VolT[size_t(c)]);
        // Lengths are compared rather than levels, so changes that snap to the same length cause
        // no repaint.
        if (s != SizeT[size_t(c)]) {
            SizeT[size_t(c)] = s;
            FUpdated = true;
        }
    }
    if (!FUpdated)
        return;
    FUpdated = false;
    Invalidate();
}

void TWAVVolumeter::SetClip(int32_t Channel, bool Clip)
{
    if (Channel < 0 || Channel > 1)
        return;
    int32_t& T = FClipTimeT[size_t(Channel)];
    if (Clip) {
        // A repaint is needed when the indicator turns on, not when a further clip merely restarts
        // the count.
        if (T == 0)
            FUpdated = true;
        T = ClipDuration;
    } else if (T > 0 && --T <= 0) {
        FUpdated = true;
    }
}

void TWAVVolumeter::Reset()
{
    for (int32_t c = 0; c < Channels(); ++c) {
        VolT[size_t(c)] = 0;
        SizeT[size_t(c)] = 0;
        FClipTimeT[size_t(c)] = 0;
    }
    // Set by hand because SizeT is already 0, so UpdateDisplay would find no difference and leave
    // the old bars on screen.
    FUpdated = true;
}

void TWAVVolumeter::Paint()
{
    // Called before the checks, so the handler runs even when there is no glyph to draw.
    if (OnPaint)
        OnPaint(*this);
    TDIB* DIB = QuickCanvas().FDIB;
    if (!BmpList || !BmpList->Glyph() || !DIB)
        return;
    if (FOrientation == trVertical)
        PaintVertical(*DIB);
    else
        PaintHorizontal(*DIB);
}

void TWAVVolumeter::PaintVertical(TDIB& DIB)
{
    const TDIBmp& G = *BmpList->Glyph();
    const int32_t w = G.ILWidth(), GH = G.Height();
    const int32_t H = BmpList->DefaultHeight;
    const bool Full = Options & wvFullImage;
    const int32_t Used = Full ? w / 2 : w;
    int32_t x = 0;
    for (int32_t c = 0; c < Channels(); ++c) {
        const double S = SizeT[size_t(c)];
        // The bias makes this round up to the first fully lit row. For H = 100 and S = 30.25 the
        // edge is at 69.75, so top is 70 and row 69 is blended at 0.25 x 256 = 64.
        const int32_t top = int32_t(std::clamp<int64_t>(Round(H - S + BarRoundBias), 0, H));
        const int32_t Shift = Full ? c * Used : 0, Lit = LitImage(c) * w + Shift;
        if (top > 0)
            G.DrawPart(DIB, x, 0, {Shift, 0, Shift + Used, top});
        if (top < GH)
            G.DrawPart(DIB, x, top, {Lit, top, Lit + Used, GH});
        if (top > 0) {
            const int32_t a = int32_t(Round((top - (H - S)) * 256));
            if (a > 0)
                G.AlphaBlend_Alt(DIB, x, top - 1, {Lit, top - 1, Lit + Used, top}, std::min(a, 256));
        }
        x += Used;
    }
}

void TWAVVolumeter::PaintHorizontal(TDIB& DIB)
{
    const TDIBmp& G = *BmpList->Glyph();
    const int32_t w = G.ILWidth();
    int32_t y = 0;
    for (int32_t c = 0; c < Channels(); ++c) {
        const double S = SizeT[size_t(c)];
        // Here the bias rounds down, to the count of fully lit columns: S = 30.25 gives 30, and
        // column 30 is blended at 64.
        const int32_t L = int32_t(std::clamp<int64_t>(Round(S - BarRoundBias), 0, BmpList->DefaultWidth));
        const int32_t h = std::min(G.Height(), Height() - y), Lit = LitImage(c) * w;
        if (L < w)
            G.DrawPart(DIB, L, y, {L, 0, w, h});
        if (L > 0)
            G.DrawPart(DIB, 0, y, {Lit, 0, Lit + L, h});
        const int32_t a = int32_t(Round((S - L) * 256));
        // A level past the end would blend the next image's first column.
        if (a > 0 && L < w)
            G.AlphaBlend_Alt(DIB, L, y, {Lit + L, 0, Lit + L + 1, h}, std::min(a, 256));
        y += BmpList->DefaultHeight;
    }
}

void TWAVVolumeter::ComputeBmpList(int32_t, uint32_t SetBackColor, uint32_t SetColor1, uint32_t SetColor2,
                                   uint32_t SetColor3, int32_t SetInterGap)
{
    if (!BmpList || !BmpList->Glyph())
        return;
    TDIBmp& G = *BmpList->Glyph();
    const int32_t W = Width(), GH = (Height() + 1) >> 1;
    G.SetSize(3 * W, GH, 32);
    // The first image gets nothing more than this fill and serves as the unlit bar.
    G.FillRect({0, 0, 3 * W, GH}, OpaqueFromTColor(SetBackColor), 256);
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t p = Metrics ? Metrics->PixelSizeRI : 1;
    for (int32_t i = 1; i <= 2; ++i) {
        const float x1 = float(i * W) + 0.2f, y1 = 0.2f, x2 = float((i + 1) * W) - 0.2f;
        const float y2 = float(GH - SetInterGap) - 0.1f - 0.2f;
        TAgg2D& Agg = G.Agg2D();
        Agg.noLine();
        Agg.linearGradient(x1, y1, x2, y1, TAgg2D::FillGradient);
        G.Agg2D_3xGradient(OpaqueFromTColor(SetColor1), OpaqueFromTColor(SetColor2), OpaqueFromTColor(SetColor3),
                           BarMidPoint, i == 1 ? 0.5f : 0, 0.5f, 0, TAgg2D::FillGradient);
        Agg.rectangle(x1, y1, x2, y2);
        // A light band along the bar's top rows.
        TRect Saved;
        G.SaveClipR(Saved);
        if (G.MergeClipR({Saved.Left, Saved.Top + 1, Saved.Right, Saved.Top + p + 1}, 3)) {
            // Must be set back after the glow, or the next image's gradient would be added to the
            // background instead of drawn normally.
            G.SetPixelMode(PM_Add);
            G.DrawGlowCircle_A(x1 + (x2 - x1) * 0.5f, y1 + 1, 0, (x2 - x1) * 0.5f, BarHighlight, 1, 5);
            G.SetPixelMode(PM_Normal);
        }
        G.RestoreClipR(Saved, 3);
        // Done after the first lit image, so the second one, shown while clipping, gets the
        // lighter colours. SetColor1 stays the same in both.
        SetColor2 = Lightened(SetColor2);
        SetColor3 = Lightened(SetColor3);
    }
    G.SetILCount(3);
}
