// The string grid's look: highlight of the selected cell or row with the focus fade, shading of
// odd rows and columns, texts, owner drawing and the header strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/controls/tests/GridKit.h"

namespace {

// Googletest builds a new fixture object for each test, so options, focus and recorded texts left
// by one test do not reach the next.
class QuickStringGridPaint : public ::testing::Test {
protected:
    TGridKit Kit;
};

// On white, the default selection colour $FF0080FF mixed at 160 gives the alternate colour
// (95, 175, 255); without the focus the highlight is 192/256 of the way there.
constexpr uint32_t GridWhite = 0xFFFFFFFF;
// Shading takes 4 off each channel: 255 becomes 251 here, and the highlight (135, 195, 255)
// becomes (131, 191, 251) below.
constexpr uint32_t GridWhiteMarked = 0xFFFBFBFB;
constexpr uint32_t HighlightUnfocused = 0xFF87C3FF;
constexpr uint32_t HighlightUnfocusedMarked = 0xFF83BFFB;
constexpr uint32_t HighlightFocused = 0xFF5FAFFF;

// Paints the whole grid anew on each call, so the pixel reflects the options, selection and fade
// at that moment. C is the column and R the row, with row 0 under the header.
uint32_t CellPixel(TGridProbe& G, int32_t C, int32_t R)
{
    const auto DIB = PaintAlone(G);
    const TPoint P = G.CellCentre(C, R);
    return DIB->ReadPixel(P.X, P.Y);
}

// The texts written in cells, apart from what the panel under them writes.
std::vector<std::u16string> CellTexts(const TRecordingCachedFont& Font)
{
    std::vector<std::u16string> Texts;
    // Calls and Texts run in parallel: entry i of one belongs to entry i of the other. The format
    // value is what tells a cell's text from the panel's.
    for (size_t i = 0; i < Font.Calls.size(); ++i)
        if (Font.Calls[i].Format == 33048)
            Texts.push_back(Font.Texts[i]);
    return Texts;
}

// The defaulted comparison lets whole vectors be compared, so a test also checks the order of
// drawing and that no cell is drawn twice or left out.
struct TDrawnCell {
    int32_t Col, Row;
    TRect Rect;
    TQuickGridDrawState State;
    bool operator==(const TDrawnCell&) const = default;
};

} // namespace

TEST_F(QuickStringGridPaint, TheSelectedCellOrRowIsHighlightedAndOddRowsOrColumnsShaded)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    struct TCase {
        TQuickGridOptions Options;
        TPoint Selected;
        std::vector<std::pair<TPoint, uint32_t>> Cells;
    };
    // Points are column, then row. With both mark options a cell is shaded when exactly one of its
    // indexes is odd: (1, 3) stays white, while (0, 3) and (1, 2) are marked. Shading also applies
    // on top of the highlight, as (2, 3) in the goMarkRows | goRowSelect case shows.
    const TCase Cases[] = {
        {0, {1, 2}, {{{1, 2}, HighlightUnfocused}, {{0, 2}, GridWhite}, {{2, 2}, GridWhite}, {{1, 3}, GridWhite}}},
        {goRowSelect, {1, 2}, {{{0, 2}, HighlightUnfocused}, {{2, 2}, HighlightUnfocused}, {{1, 3}, GridWhite}}},
        {goMarkRows, {0, 2}, {{{1, 1}, GridWhiteMarked}, {{1, 2}, GridWhite}, {{1, 3}, GridWhiteMarked}, {{2, 4}, GridWhite}}},
        {goMarkRows | goRowSelect, {0, 3}, {{{2, 3}, HighlightUnfocusedMarked}, {{2, 2}, GridWhite}}},
        {goMarkCols, {0, 2}, {{{1, 1}, GridWhiteMarked}, {{0, 1}, GridWhite}, {{2, 4}, GridWhite}}},
        {goMarkRows | goMarkCols, {0, 2}, {{{1, 3}, GridWhite}, {{0, 3}, GridWhiteMarked}, {{1, 2}, GridWhiteMarked}}},
    };
    // One grid serves all cases, so both options and selection are set again for each; otherwise
    // the previous case would show through.
    for (const TCase& C : Cases) {
        G.SetOptions(C.Options);
        G.SetSelectedCell(C.Selected);
        for (const auto& [Cell, Colour] : C.Cells)
            EXPECT_EQ(CellPixel(G, Cell.X, Cell.Y), Colour)
                << "options " << int(C.Options) << ", cell " << TGridProbe::CellName(Cell);
    }
}

TEST_F(QuickStringGridPaint, TheHighlightTakesTheAlternateColourAsTheFocusFadesIn)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    EXPECT_EQ(CellPixel(G, 0, 1), HighlightUnfocused);
    Kit.Focus(G);
    // Long enough for the fade to have begun and short enough that it has not ended, which the two
    // inequalities below confirm.
    Kit.Step(48);
    const uint32_t Midway = CellPixel(G, 0, 1);
    EXPECT_NE(Midway, HighlightUnfocused);
    EXPECT_NE(Midway, HighlightFocused);
    // Red has the widest way to go, from 0x87 down to 0x5F, while blue is 0xFF at both ends.
    // Masked values compare correctly without a shift.
    EXPECT_LT(Midway & 0xFF0000, HighlightUnfocused & 0xFF0000) << "red on its way down";
    EXPECT_GT(Midway & 0xFF0000, HighlightFocused & 0xFF0000);
    Kit.Step(2000);
    // The fade stops at exactly 1, so the float can be compared for equality.
    EXPECT_EQ(G.FX_Step, 1.0f);
    EXPECT_EQ(CellPixel(G, 0, 1), HighlightFocused);
}

TEST_F(QuickStringGridPaint, TextsAreWrittenInsideTheMarginsOfTheVisibleRowsOnly)
{
    TGridProbe& G = Kit.PlaceGrid(3, 100);
    auto& Font = Kit.RecordedFont();
    PaintAlone(G);
    std::vector<std::u16string> Texts = CellTexts(Font);
    ASSERT_FALSE(Texts.empty());
    EXPECT_EQ(Texts.front(), u"r1c0") << "row 0 is the header's";
    // Searches the unfiltered list, because the index found must also fit Calls; an index into
    // CellTexts would not.
    size_t Second = 0;
    while (Font.Texts[Second] != u"r1c1")
        ++Second;
    const TRect Cell = G.CellRect(1, 1);
    EXPECT_EQ(Font.Calls[Second].Alpha, 272);
    EXPECT_EQ(Font.Calls[Second].Left, Cell.Left + 3);
    EXPECT_EQ(Font.Calls[Second].Right, Cell.Right - 3);
    EXPECT_EQ(Font.Calls[Second].Top, Cell.Top);
    EXPECT_EQ(Font.Calls[Second].Bottom, Cell.Bottom);

    // Keys go to the focused control, and the step afterwards gives the scroll time to reach its
    // end before VPos is read.
    Kit.Focus(G);
    Kit.Press(VK_END);
    Kit.Step(1000);
    // Both lists are cleared together to keep their indexes matched and to drop the texts of the
    // first painting.
    Font.Texts.clear();
    Font.Calls.clear();
    PaintAlone(G);
    Texts = CellTexts(Font);
    // With rows 16 high, a scroll position of 1500 would give 1500 / 16 = 93, and the first text
    // expected is then that of row 92.
    const int32_t FirstVisible = G.VPos() / GridRowH;
    ASSERT_FALSE(Texts.empty());
    EXPECT_EQ(Texts.front(), u"r" + TGridProbe::Wide(FirstVisible - 1) + u"c0")
        << "painting starts at the first row in view (one early, under the header)";
    EXPECT_EQ(Texts.back(), u"r99c2");
    // An upper bound on the work: three columns times the rows that fit, plus two for rows cut by
    // the edges. Painting all 100 rows would give about 300 texts.
    EXPECT_LE(Texts.size(), size_t(3 * (G.Height() / GridRowH + 2)));

    Font.Texts.clear();
    Font.Calls.clear();
    // The header is a control of its own and is painted separately; row 0 comes from here and not
    // from the grid's own painting.
    PaintAlone(*G.Header());
    EXPECT_EQ(CellTexts(Font), (std::vector<std::u16string>{u"r0c0", u"r0c1", u"r0c2"}));
    EXPECT_EQ(Font.Calls.front().Alpha, 180);
}

TEST_F(QuickStringGridPaint, OwnerDrawingGetsEveryCellWithItsRectangleAndState)
{
    TGridProbe& G = Kit.PlaceGrid(2, 3);
    G.SetSelectedCell({1, 2});
    std::vector<TDrawnCell> Drawn;
    G.OnDrawCell = [&](TObject&, TQuickControlCanvasEx& Canvas, int32_t C, int32_t R, const TRect& Rect,
                       TQuickGridDrawState State) {
        EXPECT_NE(Canvas.FDIB, nullptr);
        // EXPECT_NE does not end the handler, so the pointer is tested again before use. The clip
        // check is limited to data rows.
        if (Canvas.FDIB && R > 0) {
            EXPECT_EQ(Canvas.FDIB->ClipR(), Rect) << "clipped to the cell";
        }
        Drawn.push_back({C, R, Rect, State});
    };
    PaintAlone(G);
    // Columns are 50 wide and rows 16 high, visited row by row from the left. Cell (1, 2)
    // therefore starts at 50 and 2 x 16 = 32. The state holds the selected flag alone, as the grid
    // has no focus.
    const std::vector<TDrawnCell> Cells{
        {0, 1, {0, 16, 50, 32}, 0},
        {1, 1, {50, 16, 100, 32}, 0},
        {0, 2, {0, 32, 50, 48}, 0},
        {1, 2, {50, 32, 100, 48}, qgdSelected},
    };
    EXPECT_EQ(Drawn, Cells);
    EXPECT_TRUE(CellTexts(Kit.RecordedFont()).empty()) << "the owner draws the texts too";

    // The header calls the same handler with row 0 and with rectangles in its own coordinates,
    // starting at 0, 0.
    Drawn.clear();
    PaintAlone(*G.Header());
    EXPECT_EQ(Drawn, (std::vector<TDrawnCell>{{0, 0, {0, 0, 50, 16}, 0}, {1, 0, {50, 0, 100, 16}, 0}}));
}

TEST_F(QuickStringGridPaint, AHeaderOverNoRowsPaintsEmptyCells)
{
    TGridProbe& G = Kit.PlaceGrid(3, 0);
    // A TColor keeps red in its lowest byte, so this is red 0x60, green 0x40, blue 0x20. At
    // 236/256 they become 88, 59 and 29, and the alpha 255 becomes 235, which is the 0xEB583B1D
    // expected below.
    G.SetFixedColor(TColor(0x204060));
    const auto Header = PaintAlone(*G.Header());
    EXPECT_TRUE(CellTexts(Kit.RecordedFont()).empty());
    // FixedColor at 236 over black.
    EXPECT_EQ(Header->ReadPixel(10, 8), 0xEB583B1Du);
    // Three columns of 50 end at 150, so x = 160 lies beyond them and stays fully transparent.
    EXPECT_EQ(Header->ReadPixel(160, 8), 0u) << "right of the columns nothing";
    const auto Shown = Kit.Shown(G);
    EXPECT_EQ(Shown->ReadPixel(60, 40), GridWhite) << "the grid below is its background";
}
