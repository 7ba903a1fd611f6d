/*
 * Draws a horizontal piano strip from rectangles and gradients, and keeps its geometry and colours
 * in step with the control's size and base colours. Paint fills the gutter first, then hands over
 * to the list's DrawKeyboard, which casts the control back to read its pressed keys, layer and
 * ColorT. Key rectangles live in the list and are rebuilt by UpdateKeyGeometry from the control's
 * height and key widths, so a change of either has to reach that method before the next painting.
 * Slots 0 and 3 of ColorT are the base colours; UpdateKeyColors derives the rest.
 */
#include "Units/controls/MusicControls_VectorKeyboard.h"

#include <algorithm>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/CodePage.h"

namespace {

// Out of 256: the strength with which the background colour is laid over black keys and gutter
// parts outside the layer; white keys use it to mix their colours beforehand.
constexpr int32_t OutsideLayerAlpha = 176;
// A Measure value is its Draw counterpart plus 0x180000. PaintGutter reads the text's extent back
// from the rectangle of a measuring call before it decides whether to draw.
constexpr uint32_t MeasureLeft = 0x188020, DrawLeft = 0x8020, MeasureRight = 0x188021, DrawRight = 0x8021;
constexpr uint32_t DrawCentred = 0x800A;
// An open end for measuring rectangles, far enough out that the label's own width decides the
// result.
constexpr int32_t FarEdge = 65536;

// Darker by up to K levels, in proportion to the colour's luminance.
uint32_t Darken(uint32_t C, int32_t K) { return ShadeColor(C, -K); }

// Horizontal overlap of two text rectangles.
bool OverlapsAlong(const TRect& A, const TRect& B) { return A.Left < B.Right && A.Right > B.Left; }

// Fills from the darker Cd at the back to C0 at the front. Index picks ColorT 0..2, and outside
// the layer both colours are mixed with Back before anything is drawn.
void PaintWhiteKey(TQuickVectorMIDIKb& K, TDIB& DIB, const TDispMetrics& M, int32_t Key, TRect R, int32_t Index,
                   bool InLayer, uint32_t Back)
{
    uint32_t C0 = uint32_t(K.ColorT[Index]), Cd = Darken(C0, 26);
    // The second remainder keeps keys below 0 right: -12 gives 0, a C, and -1 gives 11, a B.
    if (((Key % 12) + 12) % 12 == 0)
        C0 = Cd; // the Cs are flat
    if (!InLayer) {
        C0 = MixColors(Back, C0, OutsideLayerAlpha);
        Cd = MixColors(Back, Cd, OutsideLayerAlpha);
    }
    const int32_t s = M.HalfPixelSizeRI;
    // Below a gutter the key starts with a darker line; R.Top moves down so that the fill and the
    // separators begin under it.
    if (K.YOfs > 0) {
        DIB.FillRect({R.Left, R.Top, R.Right, R.Top + s}, OpaqueFromTColor(Darken(Cd, 32)), 256);
        R.Top += s;
    }
    if (C0 == Cd)
        DIB.FillRect(R, OpaqueFromTColor(C0), 256);
    else
        DIB.FillRectVGrad(R, OpaqueFromTColor(Cd), OpaqueFromTColor(C0), 256, FRVG_Alt);
    // Four columns one pixel wide: the outermost on either side darkened by 12, the ones next to
    // them lightened by 5, so neighbouring keys meet in a dark groove.
    if ((K.Options & kbSeparators) && InLayer) {
        const struct {
            int32_t x, Value;
        } Edges[] = {{R.Left, -12}, {R.Left + 1, 5}, {R.Right - 2, 5}, {R.Right - 1, -12}};
        for (const auto& E : Edges)
            DIB.Lighten_Add({E.x, R.Top, E.x + 1, R.Bottom}, E.Value);
    }
    if (K.Options & kbWhiteNoteLabel) {
        // The label's rectangle has no height; y alone places the text, a scaled 4 pixels plus one
        // above the key's front edge.
        const int32_t y = R.Bottom - M.ScalePixels(4) - 1;
        TRect T{R.Left, y, R.Right, y};
        DIB.DrawText(K.QuickFont(), KeyLabel(Key), T, DrawCentred, OpaqueFromTColor(BrightenColor(C0, -112)),
                     InLayer ? 256 : OutsideLayerAlpha);
    }
}

// Paints from the outside in: shadow, body, left and front highlights, then the gloss. R2 shrinks
// along the way, so each step depends on the insets made before it.
void PaintBlackKey(TDIB& DIB, const TDispMetrics& M, const TRect& R, uint32_t C, bool Pressed)
{
    const int32_t n = M.ScaleOnePixel, s = M.HalfPixelSizeRI;
    TRect R2 = R;
    // A soft shadow under the key's front, strongest next to the key.
    for (int32_t i = 1; i <= n; ++i) {
        // The body loses n rows even when pressed, when just the shadow is left out. With n = 2
        // the shadow's strengths are 24 on the outer row and 48 next to the key.
        --R2.Bottom;
        if (!Pressed)
            DIB.FillRect({R2.Left, R2.Bottom, R2.Right, R2.Bottom + 1}, 0xFF000000, i * 48 / n);
    }
    DIB.FillRect(R2, OpaqueFromTColor(C), 256);
    if (Pressed)
        DIB.DrawRect(R2, 0xFF000000, 38, 1);

    TAgg2D& A = DIB.Agg2D();
    A.noLine();
    R2.Left += n;
    R2.Top += n;
    R2.Bottom -= M.ScalePixels(3);
    R2.Right -= 2 * n;
    DIB.Agg2D_Gradient(OpaqueFromTColor(BrightenColor(C, 100)), OpaqueFromTColor(BrightenColor(C, 16)), 0, 0,
                       TAgg2D::FillGradient);
    A.linearGradient(R2.Left, R2.Bottom, R2.Left, R2.Top, TAgg2D::FillGradient);
    A.rectangle(R2.Left, R2.Top, R2.Left + s, R2.Bottom);
    A.fillColor(OpaqueFromTColor(BrightenColor(C, 40)));
    A.rectangle(R2.Left + s, R2.Bottom - s, R2.Right, R2.Bottom);

    // The gloss, brighter on a pressed key.
    ++R2.Left;
    // The gloss reaches h down the left side but J down the right, so its lower edge slants. With
    // R2 4 wide and 36 high, h is 31 and J is 31 - 8 = 23. On a short, wide key J stops at 0 and
    // the shape becomes a triangle.
    const int32_t h = int32_t(Round((R2.Bottom - R2.Top) * 0.85));
    const int32_t J = std::max(0, h - 2 * (R2.Right - R2.Left));
    DIB.Agg2D_Gradient(Pressed ? 0x80FFFFFF : 0x40FFFFFF, 0x00FFFFFF, -0.5f, 0, TAgg2D::FillGradient);
    A.linearGradient(R2.Right, R2.Top + h, R2.Left - J, R2.Top, TAgg2D::FillGradient);
    A.resetPath();
    A.moveTo(R2.Left, R2.Top);
    A.lineTo(R2.Left, R2.Top + h);
    A.lineTo(R2.Right, R2.Top + J);
    A.lineTo(R2.Right, R2.Top);
    A.closePolygon();
    A.drawPath(TAgg2D::FillOnly);
}

} // namespace

// Adding 1200, a hundred octaves, keeps the remainder and the division non-negative for keys down
// to -1200: key -1 gives 1199, hence name 11 and octave 99 - 100, "B-1".
std::u16string KeyLabel(int32_t Key)
{
    static const char* const Names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return Utf8ToUtf16(std::string(Names[(Key + 1200) % 12]) + std::to_string((Key + 1200) / 12 - 100));
}

// ---------------------------------------------------------------- TKbDIBmpList_Vector

TKbDIBmpList_Vector::TKbDIBmpList_Vector(TComponent* AOwner) : TKbDIBmpList(AOwner, NoGlyph{}) {}

void TKbDIBmpList_Vector::DrawKeyboard(TQuickMIDIKb_Visual& Control, int32_t XOfs, int32_t YOfs,
                                       const TQuickList& /*PressedKeys: asked through the control*/)
{
    auto* K = dynamic_cast<TQuickVectorMIDIKb*>(&Control);
    TDIB* DIB = Control.QuickCanvas().FDIB;
    if (Vertical() || !K || !DIB)
        return;
    const TDispMetrics& M = *GetDispMetrics(Control);
    const TRect C = DIB->ClipR();
    const int32_t DH = DefaultHeight;
    int32_t v;
    // Black keys overlap white ones, so the key at the back and the key at the front can differ at
    // the same x. Taking the lower of both here, and the higher at the right end, includes a key
    // that is partly hidden at the clip's edge.
    const int32_t First = std::min(GetKeyAt(C.Left + XOfs, 0, v), GetKeyAt(C.Left + XOfs, DH, v));
    const int32_t Last = std::max(GetKeyAt(C.Right + XOfs + 1, 0, v), GetKeyAt(C.Right + XOfs + 1, DH, v));
    const uint32_t Back = ColorToRGB(K->Color());
    // Pressed wins over the middle note, so a held middle note shows the pressed colour. Black
    // keys add 3 to reach their half of ColorT.
    const auto ColourIndex = [&](int32_t Key) { return K->IsKeyPressed(Key) ? 1 : K->IsKeyMiddle(Key) ? 2 : 0; };
    TRect R;
    // White keys go first, since the black keys lie over them.
    for (int32_t Key = First; Key <= Last; ++Key) {
        if (IsBlackKey(Key))
            continue;
        GetKeyRect(Key, XOfs, YOfs, R);
        PaintWhiteKey(*K, *DIB, M, Key, R, ColourIndex(Key), K->KeyInLayer(Key), Back);
    }
    for (int32_t Key = First; Key <= Last; ++Key) {
        if (!IsBlackKey(Key))
            continue;
        GetKeyRect(Key, XOfs, YOfs, R);
        PaintBlackKey(*DIB, M, R, uint32_t(K->ColorT[3 + ColourIndex(Key)]), K->IsKeyPressed(Key));
        if (!K->KeyInLayer(Key))
            DIB->FillRect(R, OpaqueFromTColor(Back), OutsideLayerAlpha);
    }
}

// ---------------------------------------------------------------- TQuickVectorMIDIKb

TQuickVectorMIDIKb::TQuickVectorMIDIKb(TComponent* AOwner) : TQuickMIDIKbEx(AOwner)
{
    TQuickFont& F = QuickFont();
    F.SetName("Arial");
    F.SetAspect(0.85f);
    F.SetHeight(9);
    F.SetWeight(0.25f);
    F.FXSpacing = 0.25;
    // The list must exist before UpdateKeyGeometry, which writes through FVectorList. FBmpList
    // makes the inherited hit testing and key rectangles use the same list.
    FVectorList = new TKbDIBmpList_Vector(this);
    FBmpList = FVectorList;
    UpdateKeyGeometry();
    ColorT[0] = 0xDAD3CF;
    ColorT[3] = 0x31302F;
}

void TQuickVectorMIDIKb::SetWhiteColor(TColor Value)
{
    ColorT[0] = Value;
    UpdateKeyColors();
}

// Depths are taken from the height below the gutter, and multiplying before dividing keeps the
// thousandths: a depth of 90 with BlackAspect 690 gives black keys 62 deep. An octave is seven
// white keys, 91 at the default width of 13.
void TQuickVectorMIDIKb::UpdateKeyGeometry()
{
    const int32_t DH = Height() - YOfs;
    FVectorList->DefaultHeight = DH;
    FVectorList->DefaultWidth = 7 * WhiteWidth;
    FVectorList->SetHotSpots_Classic(WhiteWidth, BlackWidth, DH * BlackAspect / 1000, 1,
                                     BlackWidth * BlackSpread / 1000);
    SetMinKey(MinKey());
}

void TQuickVectorMIDIKb::UpdateKeyColors()
{
    ColorT[1] = MatchColorLuminance(ColorT[0], PressedColor, 256);
    ColorT[2] = MatchColorLuminance(ColorT[0], MiddleColor, 218);
    ColorT[4] = MatchColorLuminance(ColorT[3], PressedColor, 691);
    ColorT[5] = MatchColorLuminance(ColorT[3], MiddleColor, 294);
}

// Makes the control as wide as MinKey..MaxKey. Offsets of 0 serve for measuring, as only the
// distance between the two edges counts.
void TQuickVectorMIDIKb::AutoSize()
{
    if (FVectorList->Vertical())
        return;
    TRect rMin, rMax;
    FVectorList->GetKeyRect(MinKey(), 0, 0, rMin);
    FVectorList->GetKeyRect(MaxKey, 0, 0, rMax);
    int32_t top = Top(), bottom = Top() + Height();
    auto* Panel = dynamic_cast<TVectorPanel*>(Parent());
    // Anchored to both top and bottom of a vector panel, the strip fills the panel's inner height;
    // otherwise it keeps its top and height.
    if (Panel && Panel->HandleAllocated() && (Anchors() & akTop) && (Anchors() & akBottom)) {
        const TRect Inner = Panel->InnerRect();
        top = Inner.Top;
        bottom = Inner.Bottom;
    }
    SetBoundsNoAlign(*this, Left(), top, rMax.Right - rMin.Left, bottom - top);
}

void TQuickVectorMIDIKb::UpdateMetrics()
{
    // Resize is called outright, so the geometry is rebuilt even when AutoSize leaves the bounds
    // unchanged.
    AutoSize();
    Resize();
}

void TQuickVectorMIDIKb::Loaded()
{
    TQuickMIDIKbEx::Loaded();
    // Geometry comes before AutoSize, which measures key rectangles and would otherwise use the
    // widths from before loading.
    UpdateKeyGeometry();
    UpdateKeyColors();
    AutoSize();
}

void TQuickVectorMIDIKb::Resize()
{
    TQuickMIDIKbEx::Resize();
    // AutoSize may take a new height from the panel, so the key depths are computed after it.
    AutoSize();
    UpdateKeyGeometry();
}

void TQuickVectorMIDIKb::ChangeScale(int32_t M, int32_t D)
{
    // Integer division drops fractions: at 3/2 a white width of 13 becomes 19 and a black width of
    // 8 becomes 12.
    WhiteWidth = M * WhiteWidth / D;
    BlackWidth = M * BlackWidth / D;
    TQuickMIDIKb_Visual::ChangeScale(M, D);
    AutoSize();
}

void TQuickVectorMIDIKb::PaintGutter(TDIB& DIB, const TRect& C)
{
    const TDispMetrics& M = *GetDispMetrics(*this);
    const TRect G{C.Left, 0, C.Right, YOfs};
    DIB.FillRect(G, OpaqueFromTColor(Darken(uint32_t(ColorT[0]), 26)), 256);
    if (Options & kbUseMiddleNote) {
        TRect Mid;
        GetKeyRect(MiddleNote(), Mid);
        DIB.FillRect({Mid.Left, G.Top, Mid.Right, G.Bottom}, OpaqueFromTColor(Darken(uint32_t(ColorT[2]), 26)), 256);
    }
    TQuickFont& Font = QuickFont();
    const uint32_t TextColour = Font.GetDrawColor();
    const bool Layer = HasLayer();
    TRect B{}, m1{}, m2{};
    if (Layer) {
        TRect Lo, Hi;
        GetKeyRect(LayerMinKey(), Lo);
        GetKeyRect(LayerMaxKey(), Hi);
        B = {Lo.Left, G.Top, Hi.Right, G.Bottom};
        const TRect I{B.Left + M.PixelSizeRI, B.Top, B.Right - M.PixelSizeRI, B.Bottom};
        TRect T = I;
        // m1 and m2 keep the measured extents of the layer's end labels. A label is drawn only if
        // it fits inside the layer, the upper one also only if it clears the lower.
        m1 = {I.Left, I.Top, FarEdge, I.Bottom};
        DIB.DrawText(Font, KeyLabel(LayerMinKey()), m1, MeasureLeft, TextColour, 256);
        if (m1.Left >= I.Left && m1.Right <= I.Right)
            DIB.DrawText(Font, KeyLabel(LayerMinKey()), T, DrawLeft, TextColour, 256);
        m2 = {-FarEdge, I.Top, I.Right, I.Bottom};
        DIB.DrawText(Font, KeyLabel(LayerMaxKey()), m2, MeasureRight, TextColour, 256);
        if (m2.Left >= m1.Right && m2.Right <= I.Right) {
            T = I;
            DIB.DrawText(Font, KeyLabel(LayerMaxKey()), T, DrawRight, TextColour, 256);
        }
    }
    const int32_t DW = FVectorList->DefaultWidth;
    // One label per octave from the strip's origin, which scrolling moves to -XOfs. Without the
    // test of DW a zero octave width would never advance x.
    for (int32_t x = -XOfs, i = 0; x < C.Right && DW > 0; x += DW, ++i) {
        const std::u16string Label = u"C" + Utf8ToUtf16(std::to_string(i));
        if (Layer) {
            TRect Measured{x + M.PixelSizeRI, G.Top, FarEdge, G.Bottom};
            DIB.DrawText(Font, Label, Measured, MeasureLeft, TextColour, 256);
            // The octave label gives way to a layer label, even to one that was measured but found
            // no room.
            if (OverlapsAlong(Measured, m1) || OverlapsAlong(Measured, m2))
                continue;
        }
        TRect T{x + M.PixelSizeRI, G.Top, FarEdge, G.Bottom};
        DIB.DrawText(Font, Label, T, DrawLeft, TextColour, 256);
    }
    // Comes last so that the octave labels outside the layer are dimmed together with the gutter.
    if (Layer) {
        const uint32_t Back = OpaqueFromTColor(ColorToRGB(Color()));
        DIB.FillRect({C.Left, B.Top, B.Left, B.Bottom}, Back, OutsideLayerAlpha);
        DIB.FillRect({B.Right, B.Top, C.Right, B.Bottom}, Back, OutsideLayerAlpha);
    }
}

void TQuickVectorMIDIKb::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TRect C = DIB->ClipR();
    if (C.Top < YOfs && YOfs > 0 && !FVectorList->Vertical())
        PaintGutter(*DIB, C);
    FVectorList->DrawKeyboard(*this, XOfs, YOfs, PressedKeys);
}
