/*
 * Draws one frame of the picker into the caller's bitmap, back to front: cached background, faint
 * glyph, decoration, tiles, search text, tip. The order matters because each layer is blended over
 * what is already there. The hovered tile is held back until the others are drawn, so that its
 * glow covers its neighbours but stays under the tile itself. PaintTile gathers the covered
 * rectangle as it goes, and the blur then works on that rectangle before the texts are drawn,
 * which keeps them sharp. Scratch and cache bitmaps are members reused from frame to frame, so one
 * painter serves one paint at a time.
 */
#include "Units/host/engine/PlugListPainter.h"

#include <algorithm>
#include <cmath>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/host/engine/PlugListAnimation.h"

namespace {

constexpr uint32_t BackgroundTop = 0xFF172228, BackgroundBottom = 0xFF232028;
// The background is a little more transparent at the outermost rows: 0.921875 is 236 of 256 in the
// middle, and 0.921875 - 0.078125 = 0.84375 is 216 at the edge.
constexpr float BackgroundOpacity = 0.921875f, GutterOpacityShift = -0.078125f;
constexpr float BlackGutterH = 96;
constexpr float OtherCategoryShare = 1.f / 3;
constexpr uint32_t GlyphColors[3] = {0xFFE64363, 0xFFFFDF00, 0xFFFFFFFF};
constexpr char16_t GlyphCodes[3] = {0xF078, 0xF079, 0xF07A};
constexpr float GlyphSize = 14;
// In the order of FontT. The third is a starting value, since PaintTip sizes that font anew for
// each tip.
constexpr float FontSizes[4] = {23, 21, 17, 11};
constexpr float TipCategorySize = 17, TipCategoriesSize = 15;
constexpr float LetterSpacing = 1.f / 3, LineSpacing = 1.3f;
constexpr uint32_t GlowColor = 0xFF84D0FF;
constexpr uint32_t TipColor = 0xFF080808;
constexpr int32_t TipAlpha = 240;
constexpr float TipRadius = 26, TipPadding = 12, TipGap = 8, TipPull = 0.075f;
constexpr float SearchTop = 12;
// The search sign of our icon font, far behind the tiles: it drifts by these shares of the
// pointer's distance from the window's centre.
constexpr char16_t BackdropGlyph = 0xF05B;
constexpr float BackdropGlyphSize = 360;
constexpr uint32_t BackdropGlyphColor = 0xFFFFFFFF;
constexpr float BackdropGlyphShare = 0.05f;
constexpr float ParallaxX = 0.005f, ParallaxY = 0.0075f;
constexpr uint32_t CentredMiddle = 2 | 24;
// exp(AnimOfs * ln 1.1) is 1.1 to the power AnimOfs, so an offset of 0 keeps the size, 1 enlarges
// by a tenth and -1 shrinks to about 0.909.
constexpr float PulseGrowth = 0.0953101798f; // ln 1.1
// The two animation amounts of the settings, both at their full value here.
constexpr float PulseAmount = 1;
constexpr uint32_t CentredTop = 2;
constexpr int32_t PulseFilter = 2;

// Premultiplied pictures are blended over at 256, scaled by Alpha / 256 below.
int32_t AlphaOf(float Opacity) { return std::clamp(int32_t(std::lround(Opacity * 256)), 0, 256); }

// An A without width counts as nothing yet. Covered starts as 0,0,0,0, and without this test a
// first tile at 400..500 would give a union of 0..500.
TRect Union(const TRect& A, const TRect& B)
{
    if (A.Right <= A.Left)
        return B;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// Undoes the joining by carriage returns in ReadPresetTiles and drops empty pieces: "A\r\rB" gives
// two lines, an empty string gives none.
std::vector<std::u16string> SplitLines(const std::u16string& S)
{
    std::vector<std::u16string> Lines;
    size_t Start = 0;
    while (Start <= S.size()) {
        // The min turns "not found" into the end of the string. Left as npos, End + 1 would wrap
        // to 0 and the loop would start over without end.
        const size_t End = std::min(S.find(u'\r', Start), S.size());
        if (End > Start)
            Lines.push_back(S.substr(Start, End - Start));
        Start = End + 1;
    }
    return Lines;
}

double TipTextHeight(TQuickFont& Font, const std::u16string& S)
{
    double W = 0, H = 0;
    Font.GetTextWH(S, W, H, 0, 0);
    return H;
}

double TipTextWidth(TQuickFont& Font, const std::u16string& S)
{
    double W = 0, H = 0;
    Font.GetTextWH(S, W, H, 0, 0);
    return W;
}

} // namespace

// Fonts and marks are made once for this scaling, so another display scaling needs a new painter.
// Without the glyph font the marks keep no width and BackdropFont stays null; the paint methods
// test for both.
TPlugListPainter::TPlugListPainter(float Scaling) : FScaling(Scaling)
{
    for (size_t i = 0; i < FontT.size(); ++i) {
        FontT[i].SetName("Cuprum.ttf");
        FontT[i].SetSize(Pt(FontSizes[i]));
        FontT[i].FXSpacing = LetterSpacing;
        FontT[i].FYSpacing = LineSpacing;
    }
    if (TQuickFont* Glyphs = FindFontPreset("P_QVGlyphs")) {
        // A copy is resized, because the preset found by name is shared and has to keep its own
        // size.
        TQuickFont G(*Glyphs);
        G.SetSize(Pt(GlyphSize));
        for (size_t i = 0; i < BmpT.size(); ++i) {
            TRect R{0, 0, 0, 0};
            BmpT[i].DrawText_Shadow(G, std::u16string(1, GlyphCodes[i]), R, 0, GlyphColors[i], 0xFF000000, 256, 1);
        }
        BackdropFont = std::make_unique<TQuickFont>(*Glyphs);
        BackdropFont->SetSize(Pt(BackdropGlyphSize));
    }
}

void TPlugListPainter::Paint(TDIB& D, const TPlugList& List, const TPlugListFrame& Frame)
{
    // Repainted when the opacity or the window size differs from the last time, thus on each frame
    // of a fade but not while the picker stands open. The initial opacity of -1 matches no real
    // one and forces the first painting.
    if (FBackgroundOpacity != Frame.Opacity || FBackground.Width() != D.Width() || FBackground.Height() != D.Height()) {
        FBackground.SetSize(D.Width(), D.Height(), 32);
        FBackground.FillRect(FBackground.GetRect(), 0, 256);
        PaintBackground(FBackground, Frame.Opacity);
        FBackgroundOpacity = Frame.Opacity;
    }
    FBackground.DrawPart(D, 0, 0, FBackground.GetRect());
    PaintBackdropGlyph(D, Frame.Mouse, Frame.Opacity);
    Decoration.Paint(D, Frame.TimeMS, Frame.Opacity);
    // A negative SelItemNum means no hovered tile. Any other value is used as an index directly,
    // so it has to stay below the item count whenever the list is rebuilt.
    const TPlugItem* Hovered = List.SelItemNum >= 0 ? List.PlugItems[size_t(List.SelItemNum)].get() : nullptr;
    TRect Covered{0, 0, 0, 0};
    for (const auto& I : List.PlugItems)
        if (I.get() != Hovered)
            PaintTile(D, List, *I, Frame, Covered);
    if (Hovered) {
        PaintGlow(D, *Hovered, Frame);
        PaintTile(D, List, *Hovered, Frame, Covered);
    }
    // Runs during opening and closing, when the opacity is below 1, and at animation levels above
    // 1. Tiles may hang over the window's edge, hence the intersection with the bitmap.
    if (Frame.Opacity < 1 && Frame.AnimationLevel > 1)
        Blur.Run(D, Intersection(Covered, D.GetRect()), PickerBlurWidth(Frame.Opacity));
    PaintSearch(D, List.SearchS, Frame.Opacity);
    if (Hovered && !Hovered->IsCategory())
        PaintTip(D, *Hovered, Frame);
}

// Rows are dithered so the dark gradient shows no bands; the gutters darken toward the edges.
void TPlugListPainter::PaintBackground(TDIB& D, float Opacity) const
{
    const int32_t H = D.Height();
    const float Gutter = Pt(BlackGutterH);
    const TFColor Top = TFColor::FromPixel(BackgroundTop), Diff = TFColor::FromPixel(BackgroundBottom).Sub(Top);
    for (int32_t y = 0; y < H; ++y) {
        const float EdgeDistance = float(std::min(y, H - 1 - y));
        // 1 on the edge row, falling to 0 at the gutter's depth. Cubing keeps the darkness close
        // to the edge: at scaling 1, row 48 of the 96 gives x = 0.5 and Cube = 0.125, so the
        // colour keeps 87.5 % and the alpha is about 234 of 256.
        const float x = Gutter > 0 ? std::max(0.f, 1 - EdgeDistance / Gutter) : 0;
        const float Cube = x * x * x;
        // A bitmap one row high takes the top colour; the test avoids dividing by zero.
        const TFColor Row = Top.Add(Diff.Lighten_Mul(H > 1 ? float(y) / float(H - 1) : 0)).Lighten_Mul(1 - Cube);
        const float Alpha = (BackgroundOpacity + GutterOpacityShift * Cube) * Opacity;
        D.FillRow_Dithered({0, y, D.Width(), y + 1}, {Row.R, Row.G, Row.B, 255}, int32_t(std::lround(Alpha * 256)));
    }
}

void TPlugListPainter::PaintBackdropGlyph(TDIB& D, TPoint Mouse, float Opacity)
{
    if (!BackdropFont)
        return;
    const double CentreX = D.Width() * 0.5, CentreY = D.Height() * 0.5;
    // A pointer 400 pixels right of the centre moves the glyph by 2 pixels. The position is passed
    // on unrounded.
    const double X = CentreX + (Mouse.X - CentreX) * ParallaxX, Y = CentreY + (Mouse.Y - CentreY) * ParallaxY;
    D.DrawText(*BackdropFont, std::u16string(1, BackdropGlyph), X, Y, CentredMiddle, BackdropGlyphColor,
               AlphaOf(BackdropGlyphShare * Opacity));
}

// A tile without a picture or with no opacity left is skipped before it can widen Covered.
void TPlugListPainter::PaintTile(TDIB& D, const TPlugList& List, const TPlugItem& I, const TPlugListFrame& Frame,
                                 TRect& Covered)
{
    if (!I.Bitmap)
        return;
    const bool Current = &I == List.CurCat();
    // The list's opacity times the tile's own: a visible category counts fully when current and a
    // third otherwise, a hidden one not at all. An item tile follows its animated alpha while the
    // list glides, and takes the end value at once when it does not.
    float Opacity = Frame.Opacity;
    if (I.IsCategory())
        Opacity *= I.Visible ? (Current ? 1 : OtherCategoryShare) : 0;
    else
        Opacity *= List.Glide ? I.AnimAlpha : TargetAnimAlpha(I);
    const int32_t Alpha = AlphaOf(Opacity);
    if (Alpha <= 0)
        return;
    const float Scale = Frame.AnimationLevel > 1 ? std::exp(I.AnimOfs * PulseGrowth * PulseAmount) : 1.f;
    // Sizes are rounded first and the corner is derived from them, so a pulsing tile stays centred
    // on its place. A pulse too small to change the rounded size, such as 300 * 1.001, takes the
    // cheaper path without stretching.
    const int32_t W = int32_t(std::lround(I.TileWidth() * Scale)), H = int32_t(std::lround(I.TileHeight() * Scale));
    const int32_t L = int32_t(std::lround(I.CenterX - W * 0.5f)), T = int32_t(std::lround(I.CenterY - H * 0.5f));
    if (W != I.TileWidth() || H != I.TileHeight()) {
        // The scratch bitmap serves each stretched tile in turn, so it is resized and cleared
        // before the next picture goes in.
        TempDIB2.SetSize(W, H, 32);
        TempDIB2.FillRect(TempDIB2.GetRect(), 0, 256);
        I.Bitmap->Stretch(TempDIB2, I.Bitmap->GetRect(), TempDIB2.GetRect(), PulseFilter);
        TempDIB2.AlphaBlend_Alt(D, L, T, TempDIB2.GetRect(), Alpha);
    } else {
        I.Bitmap->AlphaBlend_Alt(D, L, T, I.Bitmap->GetRect(), Alpha);
    }
    Covered = Union(Covered, {L, T, L + W, T + H});
    // The marker hangs centred below the current category, its top at the tile's bottom edge, and
    // fades with the tile.
    if (Current && BmpT[2].Width() > 0)
        BmpT[2].AlphaBlend_Alt(D, int32_t(std::lround(I.CenterX)) - BmpT[2].Width() / 2, T + H, BmpT[2].GetRect(), Alpha);
    // Centred on the tile's top right corner, so half of the mark lies outside the picture.
    if (I.MarkNum && BmpT[1].Width() > 0)
        BmpT[1].AlphaBlend_Alt(D, L + W - BmpT[1].Width() / 2, T - BmpT[1].Height() / 2, BmpT[1].GetRect(), Alpha);
}

// Works from the tile's unstretched size, so the glow does not pulse along with the tile.
void TPlugListPainter::PaintGlow(TDIB& D, const TPlugItem& I, const TPlugListFrame& Frame) const
{
    const float W = float(I.TileWidth()), H = float(I.TileHeight());
    // GlowPos runs from 0.45 to 0.55, so on a tile 300 pixels wide the glow's centre strays at
    // most 15 pixels from the middle.
    const float X = I.CenterX - W * 0.5f + W * Frame.GlowPos;
    const float Strength = std::min(1.f, I.FadePos) * Frame.Opacity;
    if (Strength <= 0)
        return;
    const float Radius = std::max(W, H) * 0.75f;
    // A wide weak circle, then one of half the radius that is stronger; together they give a
    // bright core with a soft rim.
    D.DrawGlowCircle_A(X, I.CenterY, 0, Radius, GlowColor, 0.35f * Strength, 1);
    D.DrawGlowCircle_A(X, I.CenterY, 0, Radius * 0.5f, GlowColor, 0.5f * Strength, 1);
}

void TPlugListPainter::PaintSearch(TDIB& D, const std::u16string& Text, float Opacity)
{
    if (Text.empty())
        return;
    // The text picture is drawn again only for a new text. An empty text returns before this test
    // and leaves the cache alone, so typing the same text again reuses the picture.
    if (Text != FSearchText) {
        FSearchText = Text;
        TRect R{0, 0, 0, 0};
        SearchBMP.DrawText_Shadow(FontT[0], Text, R, 0, 0xFFFFFFFF, 0xFF000000, 256, 1);
    }
    // Slides in from above with the opacity: at 0 the picture stands higher by its whole height,
    // at 1 it rests at SearchTop.
    const int32_t Top = int32_t(std::lround(Pt(SearchTop) - (1 - Opacity) * float(SearchBMP.Height())));
    SearchBMP.AlphaBlend_Alt(D, (D.Width() - SearchBMP.Width()) / 2, Top, SearchBMP.GetRect(), AlphaOf(Opacity));
}

// Works in two passes over the same lines, one to measure the panel and one to draw. Both use the
// same fonts and TipTextHeight, so the last line ends one padding above the panel's bottom.
void TPlugListPainter::PaintTip(TDIB& D, const TPlugItem& I, const TPlugListFrame& Frame)
{
    struct TTipLine {
        TQuickFont* Font;
        std::u16string Text;
        uint32_t Color;
    };
    std::vector<TTipLine> Lines;
    // A negative colour means the item has none, and the title is then white.
    const uint32_t TitleColor = I.Color >= 0 ? OpaqueFromTColor(uint32_t(I.Color)) : 0xFFFFFFFF;
    Lines.push_back({&FontT[1], I.Title, TitleColor});
    const std::vector<std::u16string> Categories = SplitLines(I.Category);
    // Several category lines are set smaller than a single one. The size must be fixed before the
    // measuring and stay until the drawing, because the lines hold pointers to the fonts rather
    // than copies.
    FontT[2].SetSize(Pt(Categories.size() > 1 ? TipCategoriesSize : TipCategorySize));
    for (const std::u16string& C : Categories)
        Lines.push_back({&FontT[2], C, 0xFFB0B0B0});
    if (!I.Tip.empty())
        Lines.push_back({&FontT[3], I.Tip, 0xFF909090});
    double Width = 0, Height = 0;
    for (const TTipLine& L : Lines) {
        Width = std::max(Width, TipTextWidth(*L.Font, L.Text));
        Height += TipTextHeight(*L.Font, L.Text);
    }
    const float Pad = Pt(TipPadding);
    const float PanelW = float(Width) + 2 * Pad, PanelH = float(Height) + 2 * Pad;
    // The panel leans toward the pointer by 7.5 % of its distance from the tile's centre: 40
    // pixels to the right move it by 3.
    const float CentreX = I.CenterX + (float(Frame.Mouse.X) - I.CenterX) * TipPull;
    const float Top = I.CenterY + I.TileHeight() * 0.5f + Pt(TipGap) +
                      (float(Frame.Mouse.Y) - I.CenterY) * TipPull;
    const TRect Panel{int32_t(std::lround(CentreX - PanelW / 2)), int32_t(std::lround(Top)),
                      int32_t(std::lround(CentreX + PanelW / 2)), int32_t(std::lround(Top + PanelH))};
    const int32_t Alpha = int32_t(std::lround(TipAlpha * Frame.Opacity));
    D.FillRoundedRect_A(Panel, int32_t(std::lround(Pt(TipRadius))), TipColor, Alpha, true, true, true, true);
    double Y = Top + Pad;
    const int32_t TextAlpha = int32_t(std::lround(256 * Frame.Opacity));
    for (const TTipLine& L : Lines) {
        D.DrawText(*L.Font, L.Text, CentreX, Y, CentredTop, L.Color, TextAlpha);
        Y += TipTextHeight(*L.Font, L.Text);
    }
}
