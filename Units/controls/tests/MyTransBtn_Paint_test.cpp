/*
 * Tests how a button lays out and paints itself: glyph and caption rectangles, press offset,
 * drop-down arrow, cross-fades, disabled and highlighted captions, hit testing and whole pictures.
 * Most tests share a fixture with one probe button, 100 x 40, in a kit whose font records text
 * calls instead of painting them; a test sets the button up, renders it and reads the calls or the
 * pixels. Recorded calls pile up from render to render, so they are cleared before the next count.
 * The picture tests make their own kits with real fonts. Effect steps run from 0 to FXFull, with
 * 6144 half-way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "Units/base/Rounding.h"
#include "Units/controls/tests/ButtonProbe.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr double Pi = std::numbers::pi;

// A strip of Count solid images Size x Size, image i in Colors[i] (pixel colours).
std::unique_ptr<TDIBmp> SolidStrip(int32_t Size, std::initializer_list<uint32_t> Colors, TDIBmpDrawMode Mode = dmNormal)
{
    // The images lie side by side, so the strip is Size high and Size * Count wide; two colours at
    // size 16 give 32 x 16.
    auto Strip = std::make_unique<TDIBmp>(Size * int32_t(Colors.size()), Size, 32, true);
    TDIBmp& S = *Strip;
    int32_t X = 0;
    for (uint32_t C : Colors) {
        S.FillRect({X, 0, X + Size, Size}, C, 256);
        X += Size;
    }
    // Tells the strip how many images it holds; the width alone would not say where one ends.
    S.SetILCount(int32_t(Colors.size()));
    S.DrawMode = Mode;
    S.PPI = 96;
    return Strip;
}

// One channel of a pixel 0xAARRGGBB: shift 0 is blue, 8 green, 16 red and 24 alpha. The cast drops
// the higher channels.
uint8_t ByteOf(uint32_t C, int Shift) { return uint8_t(C >> Shift); }

// The strongest alpha anywhere in the picture, 0 when nothing was painted. It measures how
// strongly an arrow is drawn without knowing its exact shape.
uint32_t MaxAlpha(const TDIB& D)
{
    uint32_t A = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x)
            A = std::max(A, D.ReadPixel(x, y) >> 24);
    return A;
}

class BtnPaint : public ::testing::Test {
protected:
    TControlKit Kit;
    // Declared after Kit, which must exist before it can place the button; the kit also supplies
    // the recorded calls below.
    TButtonProbe& B = Kit.Place<TButtonProbe>({10, 10, 110, 50}, nullptr);
    const std::vector<TRecordedTextCall>& Calls() { return Kit.RecordedFont().Calls; }
};

} // namespace

TEST_F(BtnPaint, GlyphRectPerAlignment)
{
    B.SetSpacing(3);
    B.SetGlyphSize(16, 12);
    // The area is 100 x 50 and does not start at zero, so a lost origin would show. Centred, the
    // glyph is at 10 + (100 - 16) / 2 = 52 and 20 + (50 - 12) / 2 = 39. Against an edge it keeps
    // the spacing: left 10 + 3 = 13, right 110 - 3 - 16 = 91, top 20 + 3 = 23, bottom 70 - 3 - 12
    // = 55.
    const TRect P{10, 20, 110, 70};
    // Text above puts the glyph at the bottom, text below at the top, text at a side opposite.
    const struct {
        TTextAlign Align;
        int32_t Left, Top;
    } Cases[] = {
        {ttaTopLeft, 52, 55},   {ttaTop, 52, 55},         {ttaTopRight, 52, 55},       {ttaRight, 13, 39},
        {ttaBottomRight, 52, 23}, {ttaBottom, 52, 23},    {ttaBottomLeft, 52, 23},     {ttaLeft, 91, 39},
        {ttaCenter, 52, 39},    {ttaBitmapLeft, 91, 39},  {ttaBitmapRight, 13, 39},    {ttaBitmapTop, 52, 39},
        {ttaBitmapBottom, 52, 39},
    };
    for (const auto& C : Cases) {
        B.SetTextAlign(C.Align);
        EXPECT_EQ(B.GetGlyphRect(P), (TRect{C.Left, C.Top, C.Left + 16, C.Top + 12})) << int(C.Align);
    }
}

// The measuring call then the drawing call, over a 100 x 40 frameless button with a 16 x 12 glyph
// place and spacing 2.
TEST_F(BtnPaint, CaptionFormatAndRectanglePerAlignmentAndOption)
{
    B.SetStyle(FS_VectorTransparent);
    B.SetSpacing(2);
    B.SetGlyphSize(16, 12);
    B.SetCaption(u"Hi");
    // The full caption area is the button less the spacing, 2 to 98 by 2 to 38. Text above the
    // glyph gives up glyph height and one more spacing, 38 - 12 - 2 = 24; a glyph at the side
    // takes 16 + 2 = 18, leaving 2 to 80 or 20 to 98. Text below keeps the full area and depends
    // on its format to sit at the bottom.
    const struct {
        TTextAlign Align;
        TTransBtnOptions Options;
        uint32_t Format;
        TRectA<double> R;
    } Cases[] = {
        {ttaTopLeft, 0, 0x40, {2, 2, 98, 24}},
        {ttaTop, 0, 0x42, {2, 2, 98, 24}},
        {ttaTopRight, 0, 0x41, {2, 2, 98, 24}},
        {ttaRight, 0, 0x59, {2, 2, 98, 38}},
        {ttaBottomRight, 0, 0x51, {2, 2, 98, 38}},
        {ttaBottom, 0, 0x52, {2, 2, 98, 38}},
        {ttaBottomLeft, 0, 0x50, {2, 2, 98, 38}},
        {ttaLeft, 0, 0x58, {2, 2, 98, 38}},
        {ttaCenter, 0, 0x5A, {2, 2, 98, 38}},
        {ttaBitmapLeft, 0, 0x59, {2, 2, 80, 38}},
        {ttaBitmapRight, 0, 0x58, {20, 2, 98, 38}},
        {ttaBitmapTop, 0, 0x5A, {2, 2, 98, 38}},
        {ttaBitmapBottom, 0, 0x5A, {2, 2, 98, 38}},
        {ttaCenter, tbTextMidEllipsis, 0x11A, {2, 2, 98, 38}},
        {ttaCenter, tbTextFillWidth, 0x205A, {2, 2, 98, 38}},
        {ttaCenter, tbTextCenterUpper, 0x62, {2, 2, 98, 38}},
        {ttaLeft, tbTextCenterGlyph | tbTextCenterUpper, 0x68, {2, 2, 98, 38}},
        {ttaTop, tbTextCenterGlyph, 0x42, {2, 2, 98, 24}}, // no vertical code with text above
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Align) << " options " << C.Options);
        B.SetTextAlign(C.Align);
        B.SetOptions(C.Options);
        Kit.RecordedFont().Calls.clear();
        Kit.Render(B);
        ASSERT_EQ(Calls().size(), 2u);
        // Measuring uses the drawing format plus one extra bit, and the same rectangle; if the two
        // drifted apart, the measured size would not fit the drawn text.
        EXPECT_EQ(Calls()[0].Format, C.Format | 0x100000);
        EXPECT_EQ(Calls()[1].Format, C.Format);
        for (const auto& Call : Calls()) {
            EXPECT_EQ(Call.Left, C.R.Left);
            EXPECT_EQ(Call.Top, C.R.Top);
            EXPECT_EQ(Call.Right, C.R.Right);
            EXPECT_EQ(Call.Bottom, C.R.Bottom);
        }
        EXPECT_EQ(Calls()[1].Alpha, 272);
    }
}

// The frame's content area, or the whole button with tbNoAutoMargins.
TEST_F(BtnPaint, NoAutoMarginsLaysTheCaptionOverTheWholeButton)
{
    B.SetStyle(FS_Sober);
    B.SetAllCorners(BC_Rounded_Full);
    B.SetSpacing(2);
    B.SetCaption(u"Hi");
    Kit.Render(B);
    ASSERT_EQ(Calls().size(), 2u);
    // The rounded frame takes more room at both sides than the spacing of 2 alone.
    EXPECT_GT(Calls()[1].Left, 2);
    EXPECT_LT(Calls()[1].Right, 98);
    B.SetOptions(tbNoAutoMargins);
    Kit.RecordedFont().Calls.clear();
    Kit.Render(B);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].Left, 2);
    EXPECT_EQ(Calls()[1].Top, 2);
    EXPECT_EQ(Calls()[1].Right, 98);
    EXPECT_EQ(Calls()[1].Bottom, 38);
}

TEST_F(BtnPaint, PressOffset)
{
    // An offset needs both the pressed state and tbShowPressed. The plain and bitmap styles then
    // shift by one pixel both ways, the vector and tab styles only downwards.
    const struct {
        TBtnFrameStyle Style;
        bool Down;
        TTransBtnOptions Options;
        TPoint Ofs;
    } Cases[] = {
        {FS_Plain, true, tbShowPressed, {1, 1}},     {FS_Plain, false, tbShowPressed, {0, 0}},
        {FS_Plain, true, 0, {0, 0}},                 {FS_Bitmap, true, tbShowPressed, {1, 1}},
        {FS_VectorTransparent, true, tbShowPressed, {0, 1}}, {FS_PanelTab, true, tbShowPressed, {0, 1}},
    };
    for (const auto& C : Cases) {
        B.SetStyle(C.Style);
        B.SetOptions(C.Options);
        // Without the animation, so the button is fully down when the offset is read.
        B.SetDown_NoAnim(C.Down);
        const TPoint P = B.GetPressOffset();
        EXPECT_EQ(P.X, C.Ofs.X) << int(C.Style);
        EXPECT_EQ(P.Y, C.Ofs.Y) << int(C.Style);
    }
}

TEST_F(BtnPaint, ArrowSizeMarginAndAnglePerStyleAndSide)
{
    Kit.RecordedFont().Metrics.XHeight = 5.4f;
    B.SetSpacing(3);
    // Angles grow counter-clockwise from 0 at the right, so -Pi / 2 and 3 * Pi / 2 both point
    // down. A full turn may be added so that an arrow turns the short way: for Popup_Right it goes
    // from 3 * Pi / 2 to 2 * Pi, not back to 0. At step 6144 half of the quarter turn is done,
    // which gives the Pi / 4 terms.
    const struct {
        TBtnFrameStyle Style;
        TPopupAlign Align;
        int32_t Step, ContentHeight;
        double Size, Margin, Angle, Bend;
    } Cases[] = {
        {FS_Plain, Popup_Bottom, 0, 17, 8, 4, 4.712389, 0},
        {FS_RuvFlatOld, Popup_Right, 6144, 16, 6, 4, 4.712389, 0},
        {FS_Sober, Popup_Bottom, 0, 20, 6, 3, 0, 0.09},
        {FS_Sober, Popup_Bottom, FXFull, 20, 6, 3, -Pi / 2, 0.09},
        {FS_PanelTab, Popup_Right, 0, 20, 6, 3, 3 * Pi / 2, 0.09},
        {FS_Sober, Popup_Right, FXFull, 20, 6, 3, 2 * Pi, 0.09},
        {FS_Sober, Popup_Top, 6144, 20, 6, 3, 2 * Pi + Pi / 4, 0.09},
        {FS_Sober, Popup_Left, 6144, 20, 6, 3, -Pi / 4, 0.09},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << int(C.Style) << " side " << int(C.Align) << " step " << C.Step);
        B.SetStyle(C.Style);
        B.SetPopupAlign(C.Align);
        B.SetFXStep(C.Step);
        const TBtnArrowLook A = B.GetArrowLook(C.ContentHeight);
        EXPECT_EQ(A.Size, C.Size);
        EXPECT_EQ(A.Margin, C.Margin);
        EXPECT_NEAR(A.Angle, C.Angle, 1e-6);
        EXPECT_EQ(A.Bend, C.Bend);
    }
    // Without animations, and under the glyph, the arrow points down at once.
    B.SetStyle(FS_Sober);
    B.SetPopupAlign(Popup_Bottom);
    B.SetFXStep(0);
    // At step 0 this arrow would have angle 0, as in the table; with the level at 0 it points down
    // already.
    FancyAnimationsLevel = 0;
    EXPECT_NEAR(B.GetArrowLook(20).Angle, -Pi / 2, 1e-9);
    // The level is a global. It goes back up so that the next angle comes from the text alignment
    // and not from missing animations.
    FancyAnimationsLevel = 2;
    B.SetTextAlign(ttaBitmapTop);
    EXPECT_NEAR(B.GetArrowLook(20).Angle, -Pi / 2, 1e-9);
    // A small font makes a small arrow.
    Kit.RecordedFont().Metrics.XHeight = 3.2f;
    B.SetTextAlign(ttaCenter);
    EXPECT_EQ(B.GetArrowLook(20).Size, 4);
}

// Nothing but the arrow paints on a frameless button with the recording font.
TEST_F(BtnPaint, ArrowHiddenAtRestWhenTheCaptionFillsTheButton)
{
    Kit.RecordedFont().Metrics.XHeight = 8;
    B.SetStyle(FS_VectorTransparent);
    B.SetOptions(tbDownArrow);
    B.SetCaption(u"Twelve chars");
    // Twelve characters of 8 nearly fill the 100 pixels and leave no room for an arrow.
    Kit.RecordedFont().WidthPerChar = 8; // 96 pixels of text
    EXPECT_EQ(DrawnBounds(*Kit.Render(B)), (TRect{0, 0, 0, 0}));
    // The smallest step off rest is enough to bring the arrow out over the full caption.
    B.SetFXStep(1);
    EXPECT_NE(DrawnBounds(*Kit.Render(B)), (TRect{0, 0, 0, 0}));
    B.SetFXStep(0);
    // Now the text takes 12 * 2 = 24 pixels, and the arrow shows even at rest.
    Kit.RecordedFont().WidthPerChar = 2; // room to spare
    EXPECT_NE(DrawnBounds(*Kit.Render(B)), (TRect{0, 0, 0, 0}));
}

TEST_F(BtnPaint, CaptionlessVectorArrowIsCentredAtFullStrength)
{
    Kit.RecordedFont().Metrics.XHeight = 8;
    // The last two values are width and height; an odd size has a true middle pixel, 12.
    B.SetBounds(10, 10, 25, 25);
    B.SetStyle(FS_VectorTransparent);
    B.SetOptions(tbDownArrow);
    B.QuickFont().SetColor(0x00FFFFFF);
    const auto D = Kit.Render(B);
    EXPECT_EQ(MaxAlpha(*D), 244u);
    const TRect R = DrawnBounds(*D);
    // Right and Bottom lie one past the last painted pixel, hence the - 1 before halving.
    EXPECT_NEAR((R.Left + R.Right - 1) * 0.5, 12, 1.0);
    EXPECT_NEAR((R.Top + R.Bottom - 1) * 0.5, 12, 1.0);
    // A disabled look draws no arrow at all, a shown-disabled one the faint arrow.
    B.SetOptions(tbDownArrow | tbShowDisabled);
    EXPECT_EQ(MaxAlpha(*Kit.Render(B)), 112u);
    B.SetEnabled(false);
    EXPECT_EQ(DrawnBounds(*Kit.Render(B)), (TRect{0, 0, 0, 0}));
}

// Half-way through a cross-fade the glyph is the mean of the normal and the down image, copied
// or alpha-blended.
TEST_F(BtnPaint, BlendHalfWayIsTheMeanOfNormalAndDown)
{
    // In each colour channel the two values add up to 0x100, so half-way every one of them should
    // be close to 0x80, while alpha stays 0xFF.
    constexpr uint32_t Normal = 0xFF204060, Down = 0xFFE0C0A0;
    for (TDIBmpDrawMode Mode : {dmNormal, dmAlphaBlend}) {
        SCOPED_TRACE(int(Mode));
        B.SetGlyph(*SolidStrip(16, {Normal, Down}, Mode));
        B.SetFXType(FX_Blend);
        B.SetFXStep(6144);
        const auto D = Kit.Render(B);
        // The bitmap button has taken the glyph's width, although it was placed 100 wide; the
        // sample points below rely on this.
        ASSERT_EQ(D->Width(), 16);
        const int32_t Pool = TempDIBPoolCount();
        for (TPoint P : {TPoint{0, 0}, TPoint{8, 8}, TPoint{15, 15}}) {
            const uint32_t C = D->ReadPixel(P.X, P.Y);
            for (int Shift : {0, 8, 16, 24})
                EXPECT_NEAR(ByteOf(C, Shift), (ByteOf(Normal, Shift) + ByteOf(Down, Shift)) / 2.0, 2.0) << Shift;
        }
        EXPECT_EQ(TempDIBPoolCount(), Pool); // the composite's scratch went back
        B.SetFXStep(0);
        // At both ends of the fade the image must come through exactly, with no rounding left over
        // from blending.
        EXPECT_EQ(Kit.Render(B)->ReadPixel(8, 8), Normal);
        B.SetFXStep(FXFull);
        EXPECT_EQ(Kit.Render(B)->ReadPixel(8, 8), Down);
    }
}

TEST_F(BtnPaint, RasterSweepLinesFollowTheBand)
{
    // Black to white, so a channel's value is directly the strength with which the down image was
    // blended in.
    B.SetGlyph(*SolidStrip(16, {0xFF000000, 0xFFFFFFFF}));
    B.SetFXType(FX_HRasterBlend);
    for (int32_t Step : {3072, 8192, FXFull}) {
        B.SetFXStep(Step);
        const auto D = Kit.Render(B);
        const double f = double(Step) / FXFull, g = 5.0 / (4.0 * 16);
        for (int32_t i = 0; i < 16; ++i) {
            const double l = std::clamp((i * g - (1 - f) * 1.5 + 0.25) * Pi, 0.0, Pi);
            // 3 to the power of the sine, less 1, runs from 0 to 2; the 0.5 scales this to 0 to 1,
            // so the middle of the band reaches f * 255.
            const int64_t Alpha = std::min<int64_t>(Round(255 * (std::pow(3.0, std::sin(l)) - 1) * f * 0.5), 255);
            EXPECT_NEAR(ByteOf(D->ReadPixel(5, i), 8), double(std::max<int64_t>(Alpha, 0)), 1.0)
                << "step " << Step << " line " << i;
        }
    }
}

TEST_F(BtnPaint, DisabledCaptionsEmbossedOrFaint)
{
    B.SetCaption(u"Off");
    B.SetColor(TColor(0x00808080));
    B.SetEnabled(false);
    B.SetStyle(FS_Plain);
    Kit.Render(B);
    ASSERT_EQ(Calls().size(), 3u); // measured, the light copy, the dark one
    EXPECT_EQ(Calls()[1].Alpha, 256);
    EXPECT_EQ(Calls()[2].Alpha, 272);
    // The light copy is drawn first, a third of a pixel to the right and one pixel down, so that
    // the dark text covers all but its edge.
    EXPECT_NEAR(Calls()[1].Left - Calls()[2].Left, 1.0 / 3, 1e-6);
    EXPECT_EQ(Calls()[1].Top - Calls()[2].Top, 1);
    EXPECT_NE(Calls()[1].Color, Calls()[2].Color);

    for (TBtnFrameStyle S : {FS_Glass, FS_Sober}) {
        B.SetStyle(S);
        Kit.RecordedFont().Calls.clear();
        Kit.Render(B);
        ASSERT_EQ(Calls().size(), 2u) << int(S);
        // These styles have no second copy: one drawing call after the measuring one, at reduced
        // alpha.
        EXPECT_EQ(Calls()[1].Alpha, 100) << int(S);
    }
    B.SetEnabled(true);
    // The button is enabled again, so the faint caption now comes from ShowEnabled alone.
    B.SetShowEnabled(false);
    Kit.RecordedFont().Calls.clear();
    Kit.Render(B);
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1].Alpha, 100);
}

TEST_F(BtnPaint, HighlightedCaptionMovesAwayFromTheFace)
{
    B.SetCaption(u"Hi");
    B.SetStyle(FS_Sober);
    B.SetColor(TColor(0x00404040));
    B.QuickFont().SetColor(0x00A0A0A0);
    B.SetOptions(tbHighlight);
    Kit.Render(B);
    // The last call is the drawing one, as measuring comes first. At rest the highlight option
    // must leave the font colour as it is.
    const uint32_t Plain = Calls().back().Color;
    B.SetDown_NoAnim(true);
    Kit.RecordedFont().Calls.clear();
    Kit.Render(B);
    EXPECT_EQ(Plain, 0xFFA0A0A0u);
    EXPECT_EQ(Calls().back().Color, (OpaqueFromTColor(MixColors(0x00A0A0A0, 0x00404040, 352))));
}

TEST_F(BtnPaint, PreciseHitTestFollowsTheRoundedOutline)
{
    B.SetStyle(FS_Sober);
    B.SetAllCorners(BC_Rounded_Full);
    EXPECT_EQ(B.Perform(CM_HITTEST, 0, PointToLParam({1, 1})), HTCLIENT); // plain: the whole rectangle
    B.SetPreciseHitTest(true);
    // The point lies in the corner that full rounding cuts away; the centre at 50, 20 still hits.
    EXPECT_EQ(B.Perform(CM_HITTEST, 0, PointToLParam({1, 1})), HTNOWHERE);
    EXPECT_EQ(B.Perform(CM_HITTEST, 0, PointToLParam({50, 20})), HTCLIENT);
    B.SetStyle(FS_Plain);
    // A plain frame has no rounded outline, so the whole rectangle counts even with the precise
    // test on.
    EXPECT_EQ(B.Perform(CM_HITTEST, 0, PointToLParam({1, 1})), HTCLIENT);
}

TEST(BtnPaintPictures, BitmapButtonShowsOnlyItsGlyph)
{
    TControlKit Kit(TKitFonts::Real);
    auto& Plain = Kit.Place<TButtonProbe>({10, 10, 42, 42}, nullptr);
    auto& Dressed = Kit.Place<TButtonProbe>({50, 10, 82, 42}, nullptr);
    for (TButtonProbe* P : {&Plain, &Dressed}) {
        auto S = SolidStrip(16, {0xFF3060C0, 0xFFC06030});
        // The white square is in the first image only, so the two images differ in pattern as well
        // as in colour.
        S->FillRect({4, 4, 12, 12}, 0xFFFFFFFF, 256);
        P->SetGlyph(*S);
    }
    Dressed.SetCaption(u"Menu");
    Dressed.SetOptions(Dressed.Options() | tbDownArrow);
    // Caption, arrow and a finished effect step are all set on this one button, and none of them
    // may change a pixel.
    Dressed.SetFXStep(FXFull);
    const auto A = Kit.Render(Plain, 0xFF102030, 4), B = Kit.Render(Dressed, 0xFF102030, 4);
    for (int32_t y = 0; y < A->Height(); ++y)
        for (int32_t x = 0; x < A->Width(); ++x)
            ASSERT_EQ(A->ReadPixel(x, y), B->ReadPixel(x, y)) << x << "," << y;
}

// Every drawn style in four states: up, pressed, half-way and disabled, each with a caption, a
// glyph and a drop-down arrow.
TEST(BtnPaintPictures, GalleryLooksAsReviewed)
{
    TControlKit Kit(TKitFonts::Real);
    constexpr int32_t W = 84, H = 24, Gap = 4;
    std::vector<TBtnFrameStyle> Styles;
    // Walks the enumeration by value, so a style added within this range adds a row, which changes
    // the picture's height and calls for a new reference picture.
    for (int S = FS_Ruv3D; S <= FS_PanelTab; ++S)
        if (S != FS_VectorTransparent)
            Styles.push_back(TBtnFrameStyle(S));
    // A cell is a button plus a gap, with one more gap at the far edges: 4 * 88 + 4 = 356 wide.
    TDIB Picture(4 * (W + Gap) + Gap, int32_t(Styles.size()) * (H + Gap) + Gap, 32, true);
    Picture.FillRect({0, 0, Picture.Width(), Picture.Height()}, 0xFF2C3440, 256);
    auto Glyph = SolidStrip(12, {0xFF60C0E0, 0xFFE0A040});
    Glyph->FillRect({3, 3, 9, 9}, 0xFF203040, 256);
    // The same square in the second image, moved right by the image size of 12.
    Glyph->FillRect({15, 3, 21, 9}, 0xFF402010, 256);
    auto& B = Kit.Place<TButtonProbe>({0, 0, W, H}, nullptr);
    B.SetColor(TColor(0x00705848));
    B.SetExtraColor(TColor(0x0040C0F0));
    B.QuickFont().SetName("P_Normal");
    B.QuickFont().SetColor(0x00F0F0F0);
    B.SetCaption(u"Play");
    B.SetTextAlign(ttaBitmapRight);
    B.SetAllCorners(BC_Rounded_Medium);
    B.SetOptions(tbHasDownGlyph | tbDownArrow | tbShowPressed);
    B.SetFXType(FX_Blend);
    B.SetPopupAlign(Popup_Bottom);
    B.SetGlyph(*Glyph);
    // Setting a glyph can change the button's size, so it is put back to fill its cell.
    B.SetBounds(0, 0, W, H);
    int32_t Y = Gap;
    for (TBtnFrameStyle S : Styles) {
        B.SetStyle(S);
        // One button plays all four states, so enabled, down and step are set anew each time;
        // otherwise the disabled state would carry over into the next style. Columns start at 4,
        // 92, 180 and 268.
        for (int State = 0; State < 4; ++State) {
            B.SetEnabled(State != 3);
            B.SetDown_NoAnim(State == 1);
            B.SetFXStep(State == 1 ? FXFull : State == 2 ? 6144 : 0);
            B.SetPaintDIB(Picture, Gap + State * (W + Gap), Y);
        }
        Y += H + Gap;
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/ButtonGallery.png", 2);
}
