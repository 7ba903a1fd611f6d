// The memo's layout, hit tests, painting, caret and zoom, with the fixed cells of the kit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/MemoKit.h"
#include "platform/vcl/Gestures.h"
#include "platform/win/Caret.h"

namespace {

class QuickMemoLayout : public ::testing::Test {
protected:
    TMemoKit Kit;
};

std::u16string Repeated(char16_t C, size_t N) { return std::u16string(N, C); }

// The lowest byte of a 32-bit pixel. On a black memo it shows directly how strongly the selection
// was drawn.
uint32_t Blue(uint32_t Pixel) { return Pixel & 0xFF; }

} // namespace

TEST_F(QuickMemoLayout, EmptyMemoHasTwoEntriesAndTheCaretAtTheMargins)
{
    auto& M = Kit.PlaceMemo();
    EXPECT_EQ(M.CharPosT().size(), 2u);
    EXPECT_EQ(M.CaretPos().X, 4);
    EXPECT_EQ(M.CaretPos().Y, 1);
    EXPECT_EQ(M.LineHeight(), 16);
    TPoint P;
    // The system caret is checked besides the memo's own position, since the two are kept
    // separately and must agree.
    ASSERT_TRUE(GetCaretPos(P));
    EXPECT_EQ(P, (TPoint{4, 1})) << "input methods see the caret's point";
}

TEST_F(QuickMemoLayout, WrappedTextOneLineTooTallIsLaidOutNarrower)
{
    // 200 pixels less the margins hold 19 cells a line; 100 pixels hold 6 lines.
    auto& M = Kit.PlaceMemo(Repeated(u'x', 6 * 19));
    EXPECT_EQ(M.GetCharPos(19).y, 17) << "fits: the full width";
    // Six lines of 16 and a margin of 1 above and below make 98, which fits into 100.
    EXPECT_EQ(M.VMax(), 6 * 16 + 1 + 1);
    EXPECT_EQ(M.HMax(), -1);
    // One character more needs a seventh line, 114 pixels in all, so the text is laid out again
    // with 17 cells a line and character 17 opens the second line.
    M.SetText(Repeated(u'x', 6 * 19 + 1));
    EXPECT_EQ(M.GetCharPos(17).y, 17) << "room made for the vertical scroller";
    EXPECT_EQ(M.GetCharPos(17).x1, 4);

    auto& N = Kit.PlaceMemo(u"abc\rabcdefgh");
    N.SetOptions(0);
    // The longer line has 8 characters of 10 pixels, between margins of 4.
    EXPECT_EQ(N.HMax(), 4 + 80 + 4) << "no wrapping: the widest line and the margins";
}

TEST_F(QuickMemoLayout, ClicksAboveAndBelowTheTextAndUpAndDownKeepTheColumn)
{
    auto& M = Kit.PlaceMemo(u"abcdef\rab\rabcdef");
    // Above and below the text x plays no part: 30 lies in column 2, yet the results are the
    // text's end, 16, and its start, 0.
    EXPECT_EQ(M.CharIndexAt(30, 500), 16) << "below the last line: on the last line";
    EXPECT_EQ(M.CharIndexAt(30, -20), 0);
    EXPECT_EQ(M.CharIndexAt(30, 20), 9) << "past a short line's end: before its break";
    // Column 5 of the first line. The middle line has only two characters, so the cursor stops at
    // its end, 9, but the next step down aims for column 5 again: 10 + 5.
    M.SetCursorPos(5);
    Kit.Press(VK_DOWN);
    EXPECT_EQ(M.CursorPos(), 9);
    Kit.Press(VK_DOWN);
    EXPECT_EQ(M.CursorPos(), 15) << "the column from before the short line";
    Kit.Press(VK_HOME);
    EXPECT_EQ(M.CursorPos(), 10);
    Kit.Press(VK_END);
    EXPECT_EQ(M.CursorPos(), 16);
}

// The selection is drawn on black, so the blue byte of a pixel inside it gives its opacity: full
// with the focus, about a third without, and two thirds in read-only mode.
TEST_F(QuickMemoLayout, SelectionOpacityFollowsFocusAndMode)
{
    struct TCase {
        TQuickMemoAccessMode Mode;
        bool Focused;
        uint32_t Opacity;
    };
    for (const TCase& C : {TCase{qmFull, true, 256}, TCase{qmFull, false, 85}, TCase{qmReadOnly, false, 170}}) {
        // PlaceMemo focuses this second memo, so M stays unfocused unless the case focuses it.
        auto& Other = Kit.PlaceMemo(u"", {10, 200, 50, 220});
        auto& M = Kit.Place<TQuickMemo>({10, 10, 210, 110}, nullptr);
        M.SetColor(TColor(0));
        M.SetText(u"select me");
        M.SetAccessMode(C.Mode);
        if (C.Focused)
            Kit.Focus(M);
        M.SelFromTo(0, 6);
        auto DIB = Kit.Shown(M);
        // Scales the byte from 0..255 to the 0..256 range of opacities: 255 becomes 256, and 85
        // stays 85.
        const uint32_t Got = Blue(DIB->ReadPixel(30, 8)) * 256 / 255;
        EXPECT_NEAR(double(Got), double(C.Opacity), 2.0) << int(C.Mode) << " focused " << C.Focused;
        // Six selected cells end at x 64, well before 100.
        EXPECT_EQ(Blue(DIB->ReadPixel(100, 8)), 0u) << "the band ends at the selection";
        // Both memos are hidden because the next case places its own at the same spots.
        M.SetVisible(false);
        Other.SetVisible(false);
    }
}

TEST_F(QuickMemoLayout, FadedMarginsCoverTheTextMostAtTheEdges)
{
    auto& M = Kit.PlaceMemo();
    M.SetColor(TColor(0));
    // The vertical margin of 3 rows sets the depth of the fade.
    M.TextMargin = {4, 3};
    M.SetOptions(qmWordBreak | qmVFadeOut);
    std::u16string Lines;
    for (int i = 0; i < 12; ++i)
        Lines += u"line\r";
    M.SetText(Lines);
    // Selecting everything gives a bright ground down to the last row; on plain black the fade
    // could not be measured.
    M.SelFromTo(0, int32_t(Lines.size()));
    auto DIB = Kit.Shown(M);
    const int32_t B = M.InnerRect().Bottom;
    // Three rows fade in quarters: the lowest shows 64/256 of the selection, the next 128 and 192,
    // and the fourth is full. Bottom itself lies one row below the area.
    EXPECT_NEAR(double(Blue(DIB->ReadPixel(20, B - 1))), 255 * 64 / 256.0, 2.0);
    EXPECT_NEAR(double(Blue(DIB->ReadPixel(20, B - 2))), 255 * 128 / 256.0, 2.0);
    EXPECT_NEAR(double(Blue(DIB->ReadPixel(20, B - 3))), 255 * 192 / 256.0, 2.0);
    EXPECT_EQ(Blue(DIB->ReadPixel(20, B - 4)), 255u);
}

TEST_F(QuickMemoLayout, CaretIsFullFor200MsAfterAResetThenBlinks)
{
    auto& M = Kit.PlaceMemo(u"abc");
    // Lets the blinking run on, so that the full caret seen next comes from the reset by typing.
    Kit.Step(2000);
    Kit.Type(u"d");
    Kit.Step(16);
    EXPECT_EQ(M.CaretA(), 256);
    Kit.Step(160);
    EXPECT_EQ(M.CaretA(), 256);
    Kit.Step(320); // about 500 ms after the reset
    EXPECT_EQ(M.CaretA(), 0);
    Kit.Step(400); // about 900 ms: the next full phase
    EXPECT_EQ(M.CaretA(), 256);
    auto& Other = Kit.Place<TQuickEdit>({10, 200, 50, 220}, nullptr);
    Kit.Focus(Other);
    EXPECT_EQ(M.CaretA(), 0) << "no caret without the focus";
}

TEST_F(QuickMemoLayout, CtrlWheelZoomsByAPixelKeepingTheLineUnderTheMouse)
{
    auto& M = Kit.PlaceMemo();
    std::u16string Lines;
    for (int i = 0; i < 30; ++i)
        Lines += u"line\r";
    M.SetText(Lines);
    M.QuickFont().SetHeight(12);
    M.SetVPos(100);
    // Scrolling is smoothed, so the move to 100 is settled here before the wheel starts from it.
    M.CancelSmoothing();
    ASSERT_EQ(M.VPos(), 100);
    Kit.Key(VK_CONTROL, true);
    // 120 is one wheel notch, and one notch changes the font height by one pixel.
    Kit.Wheel(M, {50, 40}, 120);
    EXPECT_EQ(M.QuickFont().Height(), 13);
    EXPECT_EQ(M.VPos(), 145 - 48) << "line 9, under the mouse, stays where it was";
    // From 32 the wheel goes no higher, and from 8 below no lower.
    M.QuickFont().SetHeight(32);
    Kit.Wheel(M, {50, 40}, 120);
    EXPECT_EQ(M.QuickFont().Height(), 32);
    M.QuickFont().SetHeight(8);
    Kit.Wheel(M, {50, 40}, -120);
    EXPECT_EQ(M.QuickFont().Height(), 8);
    Kit.Key(VK_CONTROL, false);
}

TEST_F(QuickMemoLayout, PinchFollowsTheFingersAndPanScrolls)
{
    auto& M = Kit.PlaceMemo();
    std::u16string Lines;
    for (int i = 0; i < 30; ++i)
        Lines += u"line\r";
    M.SetText(Lines);
    M.QuickFont().SetHeight(12);
    bool Handled = false;
    // The gesture's beginning records the height 12 and the distance 120 as the base; at 180 the
    // height becomes 12 * 180 / 120 = 18.
    M.DoGesture({igiZoom, {50, 20}, gfBegin, 0, 120, {}}, Handled);
    EXPECT_TRUE(Handled);
    M.DoGesture({igiZoom, {50, 20}, 0, 0, 180, {}}, Handled);
    EXPECT_EQ(M.QuickFont().Height(), 18) << "in proportion to the fingers' distance";
    M.DoGesture({igiPan, {50, 80}, gfBegin, 0, 0, {}}, Handled);
    // The finger moves up from 80 to 30, so the text scrolls down by 50.
    M.DoGesture({igiPan, {50, 30}, 0, 0, 0, {}}, Handled);
    // Time for the smoothed scrolling to arrive.
    Kit.Step(1000);
    EXPECT_EQ(M.VPos(), 50);
    M.DoGesture({igiPan, {50, 30}, gfEnd, 0, 0, {}}, Handled);
}

TEST_F(QuickMemoLayout, BandCacheCutsTheDrawnTextToTheClip)
{
    auto& M = Kit.PlaceMemo();
    std::u16string Lines;
    for (int i = 0; i < 40; ++i)
        Lines += std::u16string(i == 8 ? u"\uE401" : u"") + u"l" + char16_t(u'A' + i % 26) + u"\r";
    M.SetText(Lines);
    ASSERT_EQ(M.BlockCacheH(), 64);
    ASSERT_GE(M.BlockCache().size(), 2u);
    float YOffset = 0;
    const std::u16string Part = M.GetVisibleText(200, 260, YOffset);
    EXPECT_LT(Part.size(), M.GetDisplayText(true).size());
    EXPECT_EQ(Part.substr(0, 3), u"\uE401lK") << "the code in force where the band starts";
    EXPECT_EQ(int32_t(YOffset), 160);
    EXPECT_EQ(M.BlockCache()[3].Top, 160);
}
