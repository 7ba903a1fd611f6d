/*
 * Keeps a clamped value with its texts and draws them as a horizontal bar in one of three looks.
 * The setters only store and invalidate; each repaint builds a short-lived painter that reads the
 * gauge's fields afresh and runs one drawing method. The painter shares one frame description
 * among its frames, so geometry has to be made before each draw. The two meter looks write the
 * value text twice, first over the background and then over the bar, with a clip between the
 * passes that ends at the value's position.
 */
#include "Units/controls/CommonQuickControls_Gauge.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"
#include "platform/vcl/SystemColors.h"

namespace {

constexpr int32_t GaugeTextAlpha = 272;
constexpr uint32_t RightCentredUp = 0x21, LeftCentredUp = 0x20;
// The glow's overlay, then back to plain blending.
constexpr int32_t GlowBlendOverlay = 16;

// Lives for one Paint call: it holds references to the gauge, its DIB and its strings, so it must
// not outlive them. W and H are computed from R, so R must stay declared before them. H is at
// least 1 because Classic divides by it.
class TGaugePainter {
public:
    TGaugePainter(TQuickGauge& Gauge, TDIB& DIB)
        : G(Gauge), D(DIB), M(GaugeMetrics(Gauge)), ValueText(Gauge.ValueText()), MaxText(Gauge.MaxText()),
          R(GetControlRect(Gauge)),
          W(float(R.Right - R.Left)), H(std::max(float(R.Bottom - R.Top), 1.0f)),
          Fraction(float(Gauge.Value()) / float(Gauge.Max > 0 ? Gauge.Max : 1))
    {
        Desc.Metrics = &M;
        Desc.Press = 1;
        Desc.Style = FS_Sober;
        Desc.BackColor = uint32_t(GetParentBackColor(Gauge));
    }

    void Classic();
    void Meter();
    void FlatMeter();

private:
    static const TDispMetrics& GaugeMetrics(const TQuickGauge& Gauge)
    {
        // M is a reference, so the fallback metrics must be static to outlive this call.
        static const TDispMetrics DesignSize;
        const TDispMetrics* Metrics = GetDispMetrics(Gauge);
        return Metrics ? *Metrics : DesignSize;
    }
    uint32_t ControlColor() const { return uint32_t(ColorToRGB(G.Color())); }

    // Steps one and two of a frame: rectangle, border and corners, then its geometry.
    TFrameSpecs Geometry(const TRectA<float>& Rect, TQuickBorderStyleEx Border, TBtnCornerStyle Left,
                         TBtnCornerStyle Right)
    {
        Desc.R = Rect;
        Desc.BorderEx = Border;
        Desc.Corners.SetStyle(FrameTopLeft, Left);
        Desc.Corners.SetStyle(FrameBottomLeft, Left);
        Desc.Corners.SetStyle(FrameTopRight, Right);
        Desc.Corners.SetStyle(FrameBottomRight, Right);
        return GetFrameSpecs(Desc);
    }
    // The last steps: the outline path from the geometry, kept, and the frame drawn in Color.
    void Draw(const TFrameSpecs& F, uint32_t Color)
    {
        D.CreateButtonPath(F);
        // This overwrites the corner styles, so Geometry, which sets all four again, must run
        // before the next Draw.
        Desc.Corners = TBtnCorners::CallersPath();
        Desc.Color = Color | 0xFF000000;
        DrawFrame(Desc, D);
    }
    void Text(const std::u16string& s, TRectA<double> T, uint32_t Format, uint32_t Pixel)
    {
        D.DrawText(G.QuickFont(), s, T, Format, Pixel, GaugeTextAlpha);
    }
    uint32_t FontColor() { return G.QuickFont().GetDrawColor(); }
    uint32_t DarkBackText() const { return OpaqueFromTColor(BrightenColor(G.BackColor, -32)); }
    void Glow();
    // Clip to the left of the bar's rounded-up end x, keeping the column under its last pixel.
    void BeginEdge(float x);
    // Lays the kept column back by the uncovered part of it and restores the clip.
    void EndEdge();

    TQuickGauge& G;
    TDIB& D;
    const TDispMetrics& M;
    const std::u16string &ValueText, &MaxText;
    const TRect R;
    const float W, H, Fraction;
    TFrameDesc Desc;
    TRect SavedClip, Column;
    TDIB* Kept = nullptr;
    float EdgeX = 0;
    int32_t EdgeXR = 0;
};

// x is the bar's end. The fixed part v + u keeps even a tiny value visible, and only the rest
// grows with Fraction: with W = 200, H = 20 and PixelSize 1, u is 2.2, v is 3.56 and half the
// maximum gives x = 102.88.
void TGaugePainter::Classic()
{
    const float p = M.PixelSizeR;
    const float u = M.PixelSize * 2.2f, v = (H - u) * 0.2f;
    const float x = G.Value() <= 0 ? 0 : v + u + (W - v - u) * Fraction;
    if (float(R.Right) > x) {
        // The track starts half a height behind the bar's end, so the bar covers its beginning. It
        // keeps at least 0.75 H of length near the maximum, and an empty gauge clamps it to
        // R.Left.
        const float b = std::max(std::min(float(R.Right) - 0.75f * H, x - 0.5f * H), float(R.Left));
        const float i = 2.1f * p;
        const TFrameSpecs Track =
            Geometry({b + i, R.Top + i, R.Right - i, R.Bottom - i}, bsxSingle | bsxOpaque, BC_Cushion_Light_H,
                     BC_Arrow_Out_H);
        Draw(Track, G.BackColor);
        if (!MaxText.empty())
            Text(MaxText, {double(R.Left), double(R.Top), Track.R.Right - 0.4 * H, double(R.Bottom)}, RightCentredUp,
                 FontColor());
    }
    if (x <= 0)
        return;
    // A smaller inset than the track's, so the bar overlaps the track's border.
    const float i = 1.1f * p;
    TFrameSpecs Bar = Geometry({R.Left + i, R.Top + i, x - i, R.Bottom - i}, 0, BC_Cushion_Light_H, BC_Arrow_Out_H);
    Bar.Width[FrameTopLeft] = Bar.Width[FrameBottomLeft] = v;
    // f is the bar's length beyond v in units of H, and the arrow head is full size from 1 on.
    // With H = 20 and 10 pixels beyond v, f is 0.5 and the head half as wide; qgFastFullArrow
    // doubles it to 1.
    float f = (Bar.R.Right - Bar.R.Left - v) / H;
    if (G.Options & qgFastFullArrow)
        f *= 2;
    if (f < 1) {
        f = std::max(f, 0.0f);
        Bar.Width[FrameTopRight] *= f;
        Bar.Width[FrameBottomRight] *= f;
    }
    Draw(Bar, ControlColor());
    // Glow fills the outline path that Draw has just left in the DIB, so no other frame may be
    // drawn in between.
    if (G.FGlowPos > 0)
        Glow();
    if (ValueText.empty())
        return;
    const float s = Bar.R.Right;
    double tw = G.ValueTextWidth, th = 0;
    if (tw == 0)
        G.QuickFont().GetTextWH(ValueText, tw, th, 0, 0);
    // Text wider than the bar goes to its right in the font colour; otherwise it ends inside the
    // bar in a much darker shade of the bar's colour.
    if (tw > s)
        Text(ValueText, {s + 0.3 * H, double(R.Top), double(R.Right), double(R.Bottom)}, LeftCentredUp, FontColor());
    else
        Text(ValueText, {double(R.Left), double(R.Top), s - 0.4 * H, double(R.Bottom)}, RightCentredUp,
             OpaqueFromTColor(BrightenColor(ControlColor(), -144)));
}

// A band of GlowColor, clear at both ends, sweeping over the bar's outline path.
void TGaugePainter::Glow()
{
    // The band spans gx - g to gx, so it starts left of the bar and ends beyond it. With W = 200
    // and H = 20, g is 320 and gx runs to 840; the band has left the bar once gx passes 520, at a
    // position of about 0.62.
    const float g = 16 * H, gx = G.FGlowPos * (W + 2 * g);
    TAgg2D& Agg = D.Agg2D();
    Agg.linearGradient(gx - g, 0, gx, 0, TAgg2D::FillGradient);
    const uint32_t Clear = SwapRB(G.GlowColor);
    D.Agg2D_3xGradient(Clear, Clear | 0xFF000000, Clear, 128, 0, 0, GradSmooth, TAgg2D::FillGradient);
    Agg.lineWidthEx(M.PixelSizeR * 0.55, -1);
    Agg.blendMode(GlowBlendOverlay);
    Agg.drawPath(TAgg2D::FillInsideBand);
    Agg.blendMode(TAgg2D::BlendAlpha);
}

// Must be paired with EndEdge, which releases the kept column and restores the clip. The column is
// copied before the bar is drawn, so it holds the background and the first text pass. If it lies
// outside the clip, Kept stays null.
void TGaugePainter::BeginEdge(float x)
{
    EdgeX = x;
    EdgeXR = int32_t(Round(x + 0.49999997f));
    D.SaveClipR(SavedClip);
    D.MergeClipR({SavedClip.Left, SavedClip.Top, EdgeXR, SavedClip.Bottom}, 1);
    Column = {EdgeXR - 1, R.Top, EdgeXR, R.Bottom};
    Kept = nullptr;
    if (D.IntersectClipR(Column)) {
        Kept = GetTempDIB(1, Column.Bottom - Column.Top, true);
        D.DrawPart(*Kept, 0, 0, Column);
    }
}

void TGaugePainter::EndEdge()
{
    if (Kept) {
        // Gives the bar a sub-pixel end: for x = 102.3 the clip ends at 103, and the old column is
        // blended back with a weight of 179 out of 256, leaving about 0.3 of the bar.
        Kept->AlphaBlend_Alt(D, Column.Left, Column.Top, {0, 0, 1, Column.Bottom - Column.Top},
                             -int32_t(Round((float(EdgeXR) - EdgeX) * 256)));
        Kept->ReleaseTempDIB();
    }
    D.RestoreClipR(SavedClip, 1);
}

// Both text passes use the same T, so the letters coincide and change colour exactly at the bar's
// edge.
void TGaugePainter::Meter()
{
    const float p = M.PixelSizeR;
    const float x = p + (W - 2 * p) * Fraction;
    const TFrameSpecs Back = Geometry({R.Left + 2 * p, R.Top + 2 * p, R.Right - 2 * p, R.Bottom - 2 * p},
                                      bsxSingle | bsxOpaque, BC_Cushion_Light_H, BC_Cushion_Light_H);
    Draw(Back, G.BackColor);
    const TRectA<double> T{double(R.Left), double(R.Top), Back.R.Right - 0.1 * H, double(R.Bottom)};
    if (!ValueText.empty())
        Text(ValueText, T, RightCentredUp, FontColor());
    if (x <= 0)
        return;
    BeginEdge(x);
    const float dy = 1.75f * p;
    // The bar is shaped at full length and cut by the clip, so its rounded ends don't change with
    // the value.
    Draw(Geometry({R.Left + 2 * p, R.Top + dy, R.Right - 2 * p, R.Bottom - dy}, 0, BC_Cushion_Light_H,
                  BC_Cushion_Light_H),
         ControlColor());
    if (!ValueText.empty())
        Text(ValueText, T, RightCentredUp, DarkBackText());
    EndEdge();
}

// Unlike Meter, x is 0 for an empty gauge, which leaves just the background and the text.
void TGaugePainter::FlatMeter()
{
    const float x = W * Fraction;
    D.FillRect(R, OpaqueFromTColor(G.BackColor), 256);
    const TRectA<double> T{double(R.Left), double(R.Top), R.Right - 0.15 * H, double(R.Bottom)};
    if (!ValueText.empty())
        Text(ValueText, T, RightCentredUp, FontColor());
    if (x <= 0)
        return;
    BeginEdge(x);
    const uint32_t C = ControlColor();
    D.FillRect_A({R.Left + 0.5f, R.Top + 0.5f, R.Right - 0.5f, R.Bottom - 0.5f}, OpaqueFromTColor(C), 256, 2);
    // The light top edge, one display pixel high.
    TRect BarClip;
    D.SaveClipR(BarClip);
    if (D.MergeClipR({SavedClip.Left, SavedClip.Top + 1, SavedClip.Right, SavedClip.Top + M.PixelSizeRI + 1}, 3))
        D.DrawGlowCircle_A(R.Left + W / 2, float(R.Top + 1), 0, W / 2, OpaqueFromTColor(BrightenColor(C, 64)), 1,
                           5);
    // The highlight's narrow clip must go before the text is drawn, or the second pass would show
    // only within that strip.
    D.RestoreClipR(BarClip, 3);
    if (!ValueText.empty())
        Text(ValueText, T, RightCentredUp, DarkBackText());
    EndEdge();
}

} // namespace

TQuickGauge::TQuickGauge(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    QuickFont();
    SetNoFlicker(true);
    SetTransparent(true);
}

// Clamps against Max as it is now, so write Max and Options before calling this. The double keeps
// value * 100 from overflowing int32_t above 21474836. With Max 300, a value of 100 becomes 33
// percent.
void TQuickGauge::SetValue(int32_t NewValue, const std::u16string& NewValueText)
{
    FValue = std::min(std::max(NewValue, 0), UsedMax());
    FValueText = (Options & qgShowPercents) ? IntToStrPadded(Round(double(FValue) * 100 / UsedMax()), 0, u' ')
                                            : NewValueText;
    Invalidate();
}

// Doesn't look at qgShowPercents: a text set here stays until the next SetValue replaces it with
// the percentage.
void TQuickGauge::SetValueText(const std::u16string& Value)
{
    if (Value == FValueText)
        return;
    FValueText = Value;
    Invalidate();
}

void TQuickGauge::SetMaxText(const std::u16string& Value)
{
    if (Value == FMaxText)
        return;
    FMaxText = Value;
    Invalidate();
}

void TQuickGauge::ChangeScale(int32_t M, int32_t D)
{
    // The width is in pixels, so it scales with the font; 0 stays 0 and still means measuring at
    // each paint.
    ValueTextWidth = ValueTextWidth * M / D;
    TQuickGraphicControl::ChangeScale(M, D);
}

void TQuickGauge::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TGaugePainter Painter(*this, *DIB);
    switch (Style) {
    case QGS_Classic: Painter.Classic(); break;
    case QGS_Meter: Painter.Meter(); break;
    case QGS_FlatMeter: Painter.FlatMeter(); break;
    }
}
