/*
 * Checks where text is placed, wrapped, shortened and stretched, mostly from measured positions
 * and not from pixels. The fixture's Lay measures a text in a rectangle and returns its extent
 * with a cell for each UTF-16 unit, and Width builds on it for the expected values. Expectations
 * are derived from the font's own metrics and widths, so they hold no pixel counts tied to one
 * font. The last two tests draw on a canvas instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/fontcache/tests/TextCanvas.h"

namespace {

// One layout result: the extent of the text, and a cell for each UTF-16 unit plus a closing one
// that marks the end of the last line.
struct TLaidOut {
    std::vector<TQFCharPos> Cells;
    double Left, Top, Right, Bottom;
};

class TextLayout : public ::testing::Test {
protected:
    TFontHold Font{20};
    TQuickFontMetrics M{};
    void SetUp() override { Font->GetMetrics(M); }

    TLaidOut Lay(const std::u16string& Text, uint32_t Format, double L = 10, double T = 20, double R = 210, double B = 120)
    {
        TLaidOut Out{std::vector<TQFCharPos>(Text.size() + 1), L, T, R, B};
        TQFTextParams P{};
        P.s = Text.c_str();
        P.Left = L, P.Top = T, P.Right = R, P.Bottom = B;
        P.YSpacing = 1, P.MaxXSpacing = 8;
        // 0x100000 measures without drawing, and 0x8000000 asks for the cells.
        P.Format = Format | 0x8100000;
        P.CharPos = Out.Cells.data();
        Font->DrawText(P);
        // The call has replaced the rectangle with the measured extent.
        Out.Left = P.Left, Out.Top = P.Top, Out.Right = P.Right, Out.Bottom = P.Bottom;
        return Out;
    }
    // 0x8000 keeps ampersands as ordinary characters. The 10 is Lay's default left edge.
    double Width(const std::u16string& Text) { return Lay(Text, 0x8000).Right - 10; }
    static double CellWidth(const TQFCharPos& C) { return C.x2 - C.x1; }
};

} // namespace

TEST_F(TextLayout, AnchorsPlaceTheTextInItsRectangle)
{
    const double W = Width(u"Anchor"), H = M.AdvanceY;
    // The rectangle runs from 10 to 210 and from 20 to 120, so its centre is 110, 70. 0x20 and
    // 0x28 centre the capitals or the small letters instead of the line: the capitals' middle lies
    // CapHeight / 2 above the baseline, so a baseline at 70 + CapHeight / 2 puts it at 70, and
    // subtracting Baseline gives the top.
    const struct {
        uint32_t Format;
        double Left, Top;
    } Cases[] = {
        {0x00, 10, 20},
        {0x01, 210 - W, 20},
        {0x02, 110 - W / 2, 20},
        {0x08, 10, 20},
        {0x10, 10, 120 - H},
        {0x1A, 110 - W / 2, 70 - H / 2},
        {0x20, 10, 70 + M.CapHeight / 2 - M.Baseline},
        {0x28, 10, 70 + M.XHeight / 2 - M.Baseline},
    };
    for (const auto& C : Cases) {
        const TLaidOut Out = Lay(u"Anchor", C.Format);
        EXPECT_NEAR(Out.Left, C.Left, 1e-4) << std::hex << C.Format;
        EXPECT_NEAR(Out.Top, C.Top, 1e-4) << std::hex << C.Format;
        EXPECT_NEAR(Out.Right - Out.Left, W, 1e-4);
        EXPECT_NEAR(Out.Cells[0].x1, Out.Left, 1e-4);
        EXPECT_NEAR(Out.Cells[6].x1, Out.Right, 1e-4); // the closing entry ends the line
        EXPECT_NEAR(Out.Cells[6].y, Out.Bottom, 1e-4);
    }
}

TEST_F(TextLayout, LinesBreakAtBreaksWordsOrAnywhere)
{
    const double Adv = M.AdvanceY;
    // Wide enough for "aaa bb" and no more. By words (0x800), "bbb" moves down whole and index 4
    // starts the second line; anywhere (0x400), the line fills up and index 6 starts it.
    const double Room = Width(u"aaa bb");
    const struct {
        std::u16string Text;
        uint32_t Format;
        int32_t Index; // this character starts the line Line at the left edge
        int32_t Line;
        int32_t Lines;
    } Cases[] = {
        {u"aaa bbb ccc", 0x800, 4, 1, 3},
        {u"aaa bbb ccc", 0x400, 6, 1, 2},
        {u"aaa bbb ccc", 0x000, 0, 0, 1},
        {u"a\rb", 0, 2, 1, 2},
        {u"a\r\nb", 0, 3, 1, 2},
        {u"a\nb\n", 0, 2, 1, 3},
        {u"a\rb", 0x8, 0, 0, 1},
        {u"aaaaaaaaaaaaaaa", 0x800, 0, 0, 3}, // a word longer than the line breaks anywhere
    };
    for (const auto& C : Cases) {
        const TLaidOut Out = Lay(C.Text, C.Format, 10, 20, 10 + Room, 120);
        EXPECT_NEAR(Out.Cells[C.Index].x1, 10, 1e-4) << int(&C - Cases);
        EXPECT_NEAR(Out.Cells[C.Index].y, 20 + C.Line * Adv, 1e-4) << int(&C - Cases);
        // The closing entry's y is the bottom of the last line and so counts the lines. A break at
        // the end of the text opens one more, empty line: "a\nb\n" has three.
        EXPECT_NEAR(Out.Cells.back().y, 20 + C.Lines * Adv, 1e-4) << int(&C - Cases);
        // Without a wrapping bit the long line runs past the room, and that is expected.
        if (C.Format & 0xC00) {
            EXPECT_LE(Out.Right, 10 + Room + 1e-4);
        }
    }
}

TEST_F(TextLayout, EllipsesKeepTheEndTheyName)
{
    const std::u16string Text = u"abcdefghijklmnop";
    // Room for seven of the sixteen letters, so something must go. Index 8 lies in the middle and
    // is dropped by all three ellipses.
    const double Room = Width(u"abcdefg");
    const struct {
        uint32_t Format;
        bool First, Middle, Last; // which characters keep their cells
    } Cases[] = {{0x40, true, false, false}, {0xC0, false, false, true}, {0x100, true, false, true}, {0x0, true, true, true}};
    for (const auto& C : Cases) {
        // 0x8 keeps the text on one line.
        const TLaidOut Out = Lay(Text, C.Format | 0x8, 10, 20, 10 + Room, 120);
        // A dropped character still has its entry, with zero width, so indices into the text stay
        // valid.
        EXPECT_EQ(CellWidth(Out.Cells[0]) > 0, C.First) << std::hex << C.Format;
        EXPECT_EQ(CellWidth(Out.Cells[8]) > 0, C.Middle) << std::hex << C.Format;
        EXPECT_EQ(CellWidth(Out.Cells[15]) > 0, C.Last) << std::hex << C.Format;
        if (C.Format) {
            EXPECT_LE(Out.Right, 10 + Room + 1e-4);
        }
    }
    EXPECT_NEAR(Lay(u"short", 0x40).Right - 10, Width(u"short"), 1e-4); // fits: untouched
}

TEST_F(TextLayout, AcceleratorsAndInTextCodesTakeNoSpace)
{
    // SilentIndex names a character whose cell must be empty, or is -1 for none. In "a&&b" that is
    // index 1: the first ampersand vanishes and the second is shown.
    const struct {
        std::u16string Text;
        uint32_t Format;
        std::u16string SameWidthAs;
        int32_t SilentIndex;
    } Cases[] = {
        {u"&File", 0, u"File", 0},
        {u"&File", 0x8000, u"&File", -1},
        {u"a&&b", 0, u"a&b", 1},
        {u"a\uE409b\uE500c\uE5FFd\uE4FF", 0x8000, u"abcd", 3},
        {u"x\uE5A0cm", 0x8000, u"xcm", 1},
    };
    for (const auto& C : Cases) {
        const TLaidOut Out = Lay(C.Text, C.Format);
        // Width reads ampersands literally, so SameWidthAs is written the way the text should
        // look.
        EXPECT_NEAR(Out.Right - Out.Left, Width(C.SameWidthAs), 1e-4) << int(&C - Cases);
        if (C.SilentIndex >= 0) {
            EXPECT_EQ(CellWidth(Out.Cells[C.SilentIndex]), 0) << int(&C - Cases);
        }
    }
}

TEST_F(TextLayout, JustifiedLinesReachTheRightEdge)
{
    const std::u16string Text = u"aa bb cc dd ee ff gg";
    // Ends in the middle of a word, so wrapped lines fall short of the edge and have to be
    // stretched.
    const double Right = 10 + Width(u"aa bb cc d");
    const TLaidOut Out = Lay(Text, 0x6800, 10, 20, Right, 120);
    int32_t Lines = 0;
    // Stops before the closing entry, whose y is a line's bottom and would look like another wrap.
    for (size_t I = 0; I + 1 < Text.size(); ++I)
        if (Out.Cells[I + 1].y > Out.Cells[I].y) { // the last character of a wrapped line
            size_t Last = I;
            // Spaces at the break don't count towards the edge; the last visible letter must touch
            // it.
            while (Text[Last] == ' ')
                --Last;
            EXPECT_NEAR(Out.Cells[Last].x2, Right, 1e-3);
            ++Lines;
        }
    // Makes sure that the loop above had a wrapped line to check.
    EXPECT_GE(Lines, 1);
    EXPECT_LT(Out.Cells[Text.size() - 1].x2, Right - 1); // the paragraph's last line stays as it is

    // One line filling its width spreads its letters, each gap by at most MaxXSpacing (8).
    const double Natural = Width(u"abcdefghij");
    // Ten letters have nine gaps; 27 extra pixels are 3 a gap, below the limit of 8.
    const TLaidOut Filled = Lay(u"abcdefghij", 0x2008, 10, 20, 10 + Natural + 9 * 3, 120);
    EXPECT_NEAR(Filled.Cells[9].x2, 10 + Natural + 9 * 3, 1e-3);
    // The added space belongs to the cell before it: the first cell reaches to the start of the
    // second.
    EXPECT_NEAR(Filled.Cells[1].x1 - Filled.Cells[0].x1, Filled.Cells[0].x2 - Filled.Cells[0].x1, 1e-4);
    // Filling this width would take 20 a gap. The limit stops it at 8, so the line ends 72 pixels
    // wider than natural and short of the edge.
    const TLaidOut Capped = Lay(u"abcdefghij", 0x2008, 10, 20, 10 + Natural + 9 * 20, 120);
    EXPECT_NEAR(Capped.Cells[9].x2, 10 + Natural + 9 * 8, 1e-3);
}

TEST_F(TextLayout, CodesAndAcceleratorsChangeTheDrawing)
{
    // Returns the whole memory, guards included, so equal results mean identical pictures.
    auto Draw = [&](const std::u16string& Text, uint32_t Format = 0, uint32_t Color = 0xFFFFFFFF) {
        TTextCanvas Canvas(120, 40);
        TQFTextParams P = Canvas.Params(Text.c_str(), 4, 4, 120, 40, Format, Color);
        Font->DrawText(P);
        return Canvas.Memory;
    };
    // An untouched canvas of the size Draw uses; another size could never compare equal.
    const std::vector<uint8_t> Blank = TTextCanvas(120, 40).Memory;
    EXPECT_EQ(Draw(u"\uE500abc"), Blank);              // invisible padding
    EXPECT_EQ(Draw(u"\uE5FFabc"), Draw(u"abc"));       // full opacity
    EXPECT_NE(Draw(u"\uE580abc"), Draw(u"abc"));       // half opacity
    EXPECT_EQ(Draw(u"\uE422abc"), Draw(u"\uE580abc")); // dim
    EXPECT_NE(Draw(u"&File"), Draw(u"File"));          // underlined F
    EXPECT_EQ(Draw(u"&File", 0x8000), Draw(u"&File", 0x8000));
    EXPECT_EQ(Draw(u"\uE446err", 0x20000), Draw(u"err")); // all in Color
    const std::vector<uint8_t> Error = Draw(u"\uE446err");
    bool Reddish = false;
    // Bytes go blue, green, red, alpha. Guard pixels are passed over by their alpha, and red must
    // beat green by more than 40, which white text can't do.
    for (size_t I = 0; I + 3 < Error.size(); I += 4)
        Reddish |= Error[I + 3] != 0 && Error[I + 3] != TTextCanvas::Canary && Error[I + 2] > Error[I + 1] + 40;
    EXPECT_TRUE(Reddish);
}

TEST_F(TextLayout, ClippingToTheRectangleKeepsPixelsInside)
{
    TTextCanvas Canvas(100, 50);
    // The text is wider than the 30 pixels of the rectangle, and 0x40000 cuts it there. The canvas
    // is larger, so spilled pixels would show.
    TQFTextParams P = Canvas.Params(u"Clipped text", 10, 10, 40, 22, 0x40000);
    Font->DrawText(P);
    int32_t Lit = 0, Outside = 0;
    for (int32_t Y = 0; Y < 50; ++Y)
        for (int32_t X = 0; X < 100; ++X)
            if (Canvas.Pixel(X, Y)[3]) {
                ++Lit;
                Outside += X < 10 || X >= 40 || Y < 10 || Y >= 22;
            }
    EXPECT_GT(Lit, 0);
    EXPECT_EQ(Outside, 0);
}
