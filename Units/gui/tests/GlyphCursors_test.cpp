/*
 * Makes mouse cursors from the glyphs of a font and checks their size, outline, shadow, hot spot
 * and colour, and how they replace the system's cursors on the screen object and give way again.
 * The fixture supplies a temporary home and a started font unit. A test writes the size setting
 * first, since starting the cursor unit reads it once, and then looks at the pixels and hot spots
 * of the cursors made. The cursor unit has to be shut down before the font unit it draws with.
 */
#include "Units/gui/GlyphCursors.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/TouchTools.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/vcl/Screen.h"

namespace {

// Every number of both tables, with 204 that has no glyph.
std::vector<int32_t> CursorTableNumbers()
{
    // Two separate ranges, both with their ends included: -22 to 0 and the engine's own numbers.
    std::vector<int32_t> Numbers;
    for (int32_t I = -22; I <= 0; ++I)
        Numbers.push_back(I);
    for (int32_t I = FirstEngineCursor; I <= LastEngineCursor; ++I)
        Numbers.push_back(I);
    return Numbers;
}

TIconInfo CursorPictureOf(HCURSOR Cursor)
{
    // Lookup succeeds for cursors made from a picture and fails for the system's. The check is not
    // a fatal one, because a fatal check cannot stand in a function that returns a value.
    TIconInfo Info;
    EXPECT_TRUE(GetIconInfo(Cursor, Info)) << "not a made cursor: " << Cursor;
    return Info;
}

// Pixels are stored row by row with alpha in the top byte; x and y are not checked against the
// picture.
uint32_t CursorAlphaAt(const TCursorPicture& P, int32_t x, int32_t y) { return P.Pixels[size_t(y * P.Width + x)] >> 24; }

// The smallest rectangle around the pixels with at least MinAlpha.
TRect CursorInkBounds(const TCursorPicture& P, uint32_t MinAlpha = 1)
{
    // Starts inside out, so the first matching pixel sets all four sides. Right and Bottom lie one
    // past the last pixel. Without a match the rectangle stays inside out, with Left greater than
    // Right in a picture that has any width.
    TRect R{P.Width, P.Height, 0, 0};
    for (int32_t y = 0; y < P.Height; ++y)
        for (int32_t x = 0; x < P.Width; ++x)
            if (CursorAlphaAt(P, x, y) >= MinAlpha)
                R = {std::min(R.Left, x), std::min(R.Top, y), std::max(R.Right, x + 1), std::max(R.Bottom, y + 1)};
    return R;
}

class GlyphCursorsTest : public testing::Test {
protected:
    void TearDown() override
    {
        DoneGlyphCursors(); // before the font unit goes
        // The backend is shared by the tests, so a test that fails with the shadow off must not
        // leave it off for the next.
        HeadlessBackend()->SetCursorShadow(true);
    }
    // "Cursors PPI" as the user set it, read as the program starts.
    static void SetCursorsPPI(int32_t Value)
    {
        // Goes into the temporary home's settings, so it has to be written before
        // InitGlyphCursors.
        TQuickRegIniFile Ini;
        Ini.WriteInteger(SharedGUISettingsKey, u"Cursors PPI", Value);
    }
    static HCURSOR Make(char16_t Glyph, int32_t Color = -1)
    {
        // Unlisted: the cursor is made but not put on the screen object, so the cursors shown stay
        // as they are.
        return CreateGlyphCursor(Glyph, GlyphCursorUnlisted, Color, nullptr);
    }

    // The order matters: the fonts are set up after the services and torn down before them.
    TGuiServicesScope Services;
    TFontUnitScope Fonts;
};

} // namespace

TEST_F(GlyphCursorsTest, CursorSizeFollowsCursorsPPIAndSetsTheGlyphHeight)
{
    struct TCase {
        int32_t CursorsPPI;
        int32_t Size, GlyphHeight;
    };
    // Below 96 the system's 32 stays; 33 and less keep glyphs at 16.
    for (const TCase C : {TCase{0, 32, 16}, TCase{95, 32, 16}, TCase{96, 32, 16}, TCase{99, 33, 16},
                          TCase{144, 48, 24}, TCase{192, 64, 32}, TCase{384, 128, 64}, TCase{480, 160, 64}}) {
        // The size is 32 * PPI / 96, so 144 gives 48. The glyph is half of that, rounded down and
        // at most 64: 33 gives 16, and 160 gives 64 instead of 80.
        SCOPED_TRACE(C.CursorsPPI);
        SetCursorsPPI(C.CursorsPPI);
        InitGlyphCursors();
        EXPECT_EQ(GlyphCursorSize(), (TPoint{C.Size, C.Size}));
        ASSERT_NE(GlyphCursorFont(), nullptr);
        EXPECT_EQ(GlyphCursorFont()->Height(), float(C.GlyphHeight));
        // Taken once: a later setting changes nothing until the unit starts again.
        PPISettings.Cursors = 192;
        EXPECT_NE(Make(u'Z'), HCURSOR(0));
        EXPECT_EQ(GlyphCursorSize(), (TPoint{C.Size, C.Size}));
        // Both must be undone, or the next round would keep this round's size instead of reading
        // its own setting.
        DoneGlyphCursors();
        FreeDispMetrics();
    }
}

TEST_F(GlyphCursorsTest, PicturesAreSquaresOfSixteensAroundTheGlyph)
{
    InitGlyphCursors();
    for (const int32_t Number : CursorTableNumbers()) {
        SCOPED_TRACE(Number);
        const char16_t Glyph = GlyphOfCursor(Number);
        TIconInfo Info;
        // A number without a glyph must keep the system's cursor, which has no picture to read.
        if (!Glyph) {
            EXPECT_FALSE(GetIconInfo(Screen->Cursors(Number), Info)); // still the system's
            continue;
        }
        Info = CursorPictureOf(Screen->Cursors(Number));
        EXPECT_FALSE(Info.fIcon);
        EXPECT_EQ(Info.Color.Width, Info.Color.Height);
        EXPECT_EQ(Info.Color.Width % 16, 0);
        const TRect Ink = CursorInkBounds(Info.Color);
        EXPECT_GE(Ink.Left, 0);
        EXPECT_GT(Ink.Right - Ink.Left, 4);
        // A black outline round a white body, in straight (not premultiplied) alpha.
        const auto& Px = Info.Color.Pixels;
        // Black with at least half alpha can only be outline or shadow; the body's opaque white is
        // counted separately below.
        EXPECT_GT(std::count_if(Px.begin(), Px.end(), [](uint32_t C) { return C >> 24 >= 0x80 && !(C & 0xFFFFFF); }), 0);
        EXPECT_GT(std::count(Px.begin(), Px.end(), 0xFFFFFFFFu), 0);
    }
}

TEST_F(GlyphCursorsTest, ShadowOffDrawsNoBlurAndFivePixelsLess)
{
    InitGlyphCursors();
    TQuickFont& Font = *GlyphCursorFont();
    // The outline's weight, as the cursors are measured.
    const auto Measure = [&Font](char16_t Glyph, int32_t Shadow) {
        // Weight and filter are set before every measurement because the font object is shared,
        // and making a cursor may leave other values in it.
        Font.SetWeight(1.25f);
        Font.SetFilter(QFF_None);
        return MeasureGlyphCursor(Font, Glyph, Shadow);
    };
    for (const char16_t Glyph : std::u16string(u"ZMUlqvt")) {
        SCOPED_TRACE(std::string(1, char(Glyph)));
        const TGlyphCursorBox On = Measure(Glyph, 1);
        const TGlyphCursorBox Off = Measure(Glyph, 0);
        EXPECT_EQ(On.W - Off.W, 5);
        EXPECT_EQ(On.H - Off.H, 5);
        EXPECT_EQ(On.X0 - Off.X0, 1);
        EXPECT_EQ(On.Y0 - Off.Y0, 1);
    }

    // The shadow switch is read as a cursor is made, so it has to be set before each Make.
    HeadlessBackend()->SetCursorShadow(false);
    const TIconInfo Plain = CursorPictureOf(Make(u'Z'));
    HeadlessBackend()->SetCursorShadow(true);
    const TIconInfo Shadowed = CursorPictureOf(Make(u'Z'));
    // Without the shadow every inked pixel is outline or body, inside the measured extent.
    const TGlyphCursorBox Off = Measure(u'Z', 0);
    const TRect PlainInk = CursorInkBounds(Plain.Color);
    EXPECT_LE(PlainInk.Right, Off.W);
    EXPECT_LE(PlainInk.Bottom, Off.H);
    // The shadow lies down and to the right, softened beyond the outline.
    const TRect ShadowInk = CursorInkBounds(Shadowed.Color);
    EXPECT_GE(ShadowInk.Right - PlainInk.Right, 3);
    EXPECT_GE(ShadowInk.Bottom - PlainInk.Bottom, 2);
    int32_t Soft = 0;
    // These rows lie below everything inked in the plain cursor, so a pixel that is not fully
    // clear belongs to the shadow.
    for (int32_t y = PlainInk.Bottom + 1; y < ShadowInk.Bottom; ++y)
        for (int32_t x = 0; x < Shadowed.Color.Width; ++x)
            Soft += Shadowed.Color.Pixels[size_t(y * Shadowed.Color.Width + x)] == 0 ? 0 : 1;
    EXPECT_GT(Soft, 0);
}

TEST_F(GlyphCursorsTest, HotSpotsSitOnTheTipOrTheCentre)
{
    InitGlyphCursors();
    // Pointing cursors: the hot spot on the tip, with nothing of the body above or left of it.
    for (const char16_t Glyph : std::u16string(u"ZUPqnsRVWQ")) {
        SCOPED_TRACE(std::string(1, char(Glyph)));
        const TIconInfo Info = CursorPictureOf(Make(Glyph));
        // Fully opaque pixels alone, so that soft edges and the blurred shadow do not widen the
        // bounds.
        const TRect Body = CursorInkBounds(Info.Color, 255);
        const int32_t x = int32_t(Info.xHotspot), y = int32_t(Info.yHotspot);
        EXPECT_GE(CursorAlphaAt(Info.Color, x, y), 128u);
        EXPECT_LE(y - Body.Top, 2);
        if (Glyph != u'P' && Glyph != u'U') { // these two point up from their middle
            EXPECT_LE(x - Body.Left, 2);
        }
    }
    // Centred cursors: the hot spot in the middle of the outline.
    for (const char16_t Glyph : std::u16string(u"uAMGHONJIlmvCDEF")) {
        SCOPED_TRACE(std::string(1, char(Glyph)));
        const TIconInfo Info = CursorPictureOf(Make(Glyph));
        const TRect Ink = CursorInkBounds(Info.Color, 255);
        // Both sides are doubled to stay with whole numbers: ink from 4 to 21 sums to 25, and a
        // hot spot at 12 gives 2 * 12 + 1 = 25. The tolerance of 2 is therefore one pixel.
        EXPECT_NEAR(2.0 * Info.xHotspot + 1, Ink.Left + Ink.Right, 2.0);
        EXPECT_NEAR(2.0 * Info.yHotspot + 1, Ink.Top + Ink.Bottom, 2.0);
    }
}

TEST_F(GlyphCursorsTest, BodyTakesTheGivenColourAndUnlistedCursorsStayOffTheScreen)
{
    InitGlyphCursors();
    const HCURSOR Listed = Screen->Cursors(crArrow);
    // The colour is given with red in the low byte, while the picture's pixels have red above
    // green and blue. Hence 0x0000FF is looked for as 0xFFFF0000.
    const TIconInfo Red = CursorPictureOf(Make(u'Z', 0x0000FF)); // clRed
    EXPECT_EQ(Screen->Cursors(crArrow), Listed);
    const auto& Px = Red.Color.Pixels;
    EXPECT_TRUE(std::count(Px.begin(), Px.end(), 0xFFFF0000u) > 0);
    EXPECT_EQ(std::count(Px.begin(), Px.end(), 0xFFFFFFFFu), 0);
}

TEST_F(GlyphCursorsTest, FreeingGivesTheSystemsCursorsBack)
{
    std::map<int32_t, HCURSOR> System;
    // Taken before the unit starts, as these are the handles that must come back at the end.
    for (const int32_t Number : CursorTableNumbers())
        System[Number] = Screen->Cursors(Number);
    InitGlyphCursors();
    std::map<int32_t, HCURSOR> Made;
    for (const int32_t Number : CursorTableNumbers()) {
        Made[Number] = Screen->Cursors(Number);
        if (GlyphOfCursor(Number)) {
            EXPECT_NE(Made[Number], System[Number]) << Number;
        }
    }
    // Making them again replaces and destroys the ones before.
    CreateGlyphCursors();
    TIconInfo Info;
    // A handle kept from before a rebuild is dead, so code must fetch cursors from the screen
    // object again.
    EXPECT_FALSE(GetIconInfo(Made[crArrow], Info));

    FreeGlyphCursors();
    for (const int32_t Number : CursorTableNumbers())
        EXPECT_EQ(Screen->Cursors(Number), System[Number]) << Number;
}

TEST_F(GlyphCursorsTest, DefaultCursorFollowsTheInputDeviceType)
{
    InitGlyphCursors();
    // Compares pixels and not handles, because the default cursor may be a separate cursor with
    // the same picture.
    const auto PictureAt = [](int32_t Number) { return CursorPictureOf(Screen->Cursors(Number)).Color.Pixels; };
    EXPECT_EQ(PictureAt(crDefault), PictureAt(crArrow));
    SetInputDeviceType(2, 0);
    EXPECT_EQ(PictureAt(crDefault), PictureAt(212));
    // A 1 as second argument leaves the cursors of type 2 in place; going through type 1 and then
    // 0 with a second argument of 0 brings the arrow back.
    SetInputDeviceType(0, 1); // kept as they are
    EXPECT_EQ(PictureAt(crDefault), PictureAt(212));
    SetInputDeviceType(1, 0);
    SetInputDeviceType(0, 0);
    EXPECT_EQ(PictureAt(crDefault), PictureAt(crArrow));
}

TEST(GlyphCursors, WithoutTheCursorFontTheSystemsCursorsStay)
{
    TGuiServicesScope Services; // the font unit not started: no font folders
    const HCURSOR Arrow = Screen->Cursors(crArrow);
    InitGlyphCursors();
    // Without the font, making a cursor returns 0 and leaves the arrow's entry alone, even though
    // a listed number was given.
    EXPECT_EQ(CreateGlyphCursor(u'Z', crArrow, -1, nullptr), HCURSOR(0));
    EXPECT_EQ(Screen->Cursors(crArrow), Arrow);
    // No system cursor stands behind this number, so nothing is there unless the unit fills it.
    EXPECT_EQ(Screen->Cursors(200), HCURSOR(0));
    DoneGlyphCursors();
}

// Every cursor at 96 and 192 "Cursors PPI" over a light and a dark strip, the hot spot marked
// in red, for people to look at.
TEST_F(GlyphCursorsTest, ContactSheets)
{
    const std::u16string Glyphs = u"ZuAMGHONJIPUlqnposRCDEFVmWQtv";
    for (const int32_t PPI : {96, 192}) {
        SetCursorsPPI(PPI);
        InitGlyphCursors();
        // At 96 a cell is 56 pixels wide, at 192 it is 104. The 29 glyphs in 9 columns need (29 +
        // 8) / 9 = 4 rows, and the sheet holds these rows twice, light above dark.
        const int32_t Cell = PPI / 2 + 8, Columns = 9, Rows = int32_t(Glyphs.size() + Columns - 1) / Columns;
        TDIB Sheet(Columns * Cell, Rows * Cell * 2, 32, true);
        Sheet.FillRect({0, 0, Sheet.Width(), Rows * Cell}, 0xFFF0F0F0, 256);
        Sheet.FillRect({0, Rows * Cell, Sheet.Width(), Sheet.Height()}, 0xFF303030, 256);
        for (size_t I = 0; I < Glyphs.size(); ++I) {
            const TIconInfo Info = CursorPictureOf(Make(Glyphs[I]));
            const TCursorPicture& P = Info.Color;
            // A wider picture would run into its neighbour's cell.
            ASSERT_LE(P.Width, Cell);
            for (const int32_t Strip : {0, 1}) {
                const int32_t Left = int32_t(I % Columns) * Cell, Top = (int32_t(I / Columns) + Strip * Rows) * Cell;
                for (int32_t y = 0; y < P.Height; ++y)
                    for (int32_t x = 0; x < P.Width; ++x) {
                        const uint32_t C = P.Pixels[size_t(y * P.Width + x)];
                        // Blends one pixel at a time: the colour is made opaque and its alpha
                        // becomes the strength, scaled from 0..255 to 0..256 so that 255 gives the
                        // full 256.
                        Sheet.FillRect({Left + x, Top + y, Left + x + 1, Top + y + 1}, C | 0xFF000000,
                                       int32_t((C >> 24) * 256 / 255));
                    }
                // Drawn after the picture, or the cursor's own pixels would cover the mark.
                const int32_t Hx = Left + int32_t(Info.xHotspot), Hy = Top + int32_t(Info.yHotspot);
                Sheet.FillRect({Hx, Hy, Hx + 1, Hy + 1}, 0xFFFF0000, 256);
            }
        }
        Sheet.SaveToPNGFile(u"" VN_BUILD_TREE u"glyph-cursors-" + std::u16string(PPI == 96 ? u"96" : u"192") + u".png",
                            0);
        // The next size is read only when the unit starts anew.
        DoneGlyphCursors();
        FreeDispMetrics();
    }
}
