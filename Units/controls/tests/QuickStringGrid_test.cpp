// The string grid's model, sizes and selection under keys, clicks, the wheel and a pan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/controls/tests/GridKit.h"

namespace {

// The kit is a member, so each test places its grid in a fresh one and starts from the initial
// selection.
class QuickStringGrid : public ::testing::Test {
protected:
    TGridKit Kit;
};

// Gives the selection as "column,row", which keeps the expectations short and makes a failure
// readable.
std::string SelName(const TQuickStringGrid& G) { return TGridProbe::CellName(G.SelectedCell()); }

} // namespace

TEST_F(QuickStringGrid, KeysMoveTheSelectionWithinTheDataCells)
{
    TGridProbe& G = Kit.PlaceGrid(3, 10);
    Kit.Focus(G);
    ASSERT_EQ(SelName(G), "0,1");
    struct TStep {
        uint16_t Key;
        const char* Cell;
    };
    // The steps build on each other: each starts from the cell the one before it reached. A page
    // key moves four rows, 1 to 5 to 9, and stops at the last row; upwards it stops at row 1,
    // since row 0 belongs to the header. Left and right stop at the outer columns without wrapping
    // to another row.
    const TStep Steps[] = {
        {VK_UP, "0,1"},    {VK_LEFT, "0,1"},  {VK_NEXT, "0,5"},  {VK_NEXT, "0,9"},  {VK_NEXT, "0,9"},
        {VK_PRIOR, "0,5"}, {VK_PRIOR, "0,1"}, {VK_PRIOR, "0,1"}, {VK_RIGHT, "1,1"}, {VK_RIGHT, "2,1"},
        {VK_RIGHT, "2,1"}, {VK_DOWN, "2,2"},  {VK_END, "2,9"},   {VK_DOWN, "2,9"},  {VK_HOME, "0,1"},
    };
    for (const TStep& S : Steps) {
        Kit.Press(S.Key);
        EXPECT_EQ(SelName(G), S.Cell) << "after key " << S.Key;
    }
    // Fifteen keys give nine entries. The six that hit an edge (up, left, the third page down, the
    // third page up, the third right and the down after End) leave no trace.
    EXPECT_EQ(G.TakeLog(), (std::vector<std::string>{"sel 0,5", "sel 0,9", "sel 0,5", "sel 0,1", "sel 1,1",
                                                      "sel 2,1", "sel 2,2", "sel 2,9", "sel 0,1"}))
        << "a key that leaves the selection where it is reports nothing";
}

TEST_F(QuickStringGrid, HomeAndEndOfThreeColumnsAndFiveRows)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    Kit.Focus(G);
    // End goes to the last column as well as the last row, and Home to the first column of the
    // first data row.
    Kit.Press(VK_END);
    EXPECT_EQ(SelName(G), "2,4");
    Kit.Press(VK_HOME);
    EXPECT_EQ(SelName(G), "0,1");
}

TEST_F(QuickStringGrid, ClicksSelectTheCellUnderThePoint)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    Kit.Click(G, G.CellCentre(1, 3));
    EXPECT_EQ(SelName(G), "1,3");
    EXPECT_TRUE(G.Focused()) << "a click focuses the grid";
    Kit.Step(1000);
    // The three columns end at 150, so x = 190 is over no column; the row is still taken from the
    // point's height.
    Kit.Click(G, {190, G.CellCentre(0, 2).Y});
    EXPECT_EQ(SelName(G), "2,2") << "right of the last column is the last column";
    Kit.Step(1000);
    // Height 8 is within row 0, which cannot be selected while the header is there, so the row is
    // raised to 1.
    Kit.Click(*G.Header(), {20, 8});
    EXPECT_EQ(SelName(G), "0,1") << "the header of an unscrolled grid gives the first data row";
    Kit.Step(1000);
    // The press selects (0, 1) and the move with the button held carries the selection on. The
    // plain move afterwards shows that the release ended this.
    Kit.Drag(G, G.CellCentre(0, 1), G.CellCentre(1, 3));
    EXPECT_EQ(SelName(G), "1,3") << "a left drag selects along";
    Kit.MouseMove(G, G.CellCentre(2, 4));
    EXPECT_EQ(SelName(G), "1,3") << "not after the release";
}

TEST_F(QuickStringGrid, TheSelectedRowScrollsIntoViewBelowTheHeader)
{
    TGridProbe& G = Kit.PlaceGrid(3, 40);
    Kit.Focus(G);
    // The header covers the top of the view, so a row counts as visible only when its top is below
    // the header and its bottom is inside the view.
    const auto InView = [&] {
        const TRect Cell = G.CellRect(0, G.Row());
        const TRect View = G.GetRect_Action();
        return Cell.Top >= View.Top + G.Header()->Height() && Cell.Bottom <= View.Bottom;
    };
    Kit.Press(VK_END);
    Kit.Step(1000);
    EXPECT_GT(G.VPos(), 0);
    EXPECT_TRUE(InView()) << "row " << G.Row() << " at " << G.CellRect(0, G.Row()).Top << ", scrolled " << G.VPos();
    // The four presses come without time between them, so each page is counted from the selected
    // row and not from a scroll position still on its way: 39 - 4 x 4 = 23.
    for (int32_t i = 0; i < 4; ++i)
        Kit.Press(VK_PRIOR);
    Kit.Step(1000);
    EXPECT_EQ(G.Row(), 23);
    // Scrolling up goes just far enough to free the row from under the header, not to centre it.
    EXPECT_EQ(G.CellRect(0, 23).Top, G.GetRect_Action().Top + G.Header()->Height()) << "just below the header";
    // With row 1 selected the scroll returns to 0, where the header covers row 0 exactly.
    Kit.Press(VK_HOME);
    Kit.Step(1000);
    EXPECT_EQ(G.VPos(), 0);
}

TEST_F(QuickStringGrid, TheWheelStepsRowsAndAPanScrolls)
{
    TGridProbe& G = Kit.PlaceGrid(3, 40);
    // A wheel notch is 120, so -240 is two notches in one message and still moves a single row.
    // Negative turns go down.
    Kit.Wheel(G, G.CellCentre(0, 2), -240);
    EXPECT_EQ(SelName(G), "0,2") << "one row a wheel message, whatever its size";
    Kit.Wheel(G, G.CellCentre(0, 2), 120);
    EXPECT_EQ(SelName(G), "0,1");

    bool Handled = false;
    // The finger moves from 80 up to 30, so the content scrolls by 50. The position is read after
    // a step, as the scroll may take time to arrive.
    G.DoGesture({igiPan, {50, 80}, gfBegin, 0, 0, {}}, Handled);
    G.DoGesture({igiPan, {50, 30}, 0, 0, 0, {}}, Handled);
    EXPECT_TRUE(Handled);
    Kit.Step(1000);
    EXPECT_EQ(G.VPos(), 50);
    // The end flag closes the pan, which began over a data cell and could have been taken for a
    // click there.
    G.DoGesture({igiPan, {50, 30}, gfEnd, 0, 0, {}}, Handled);
    EXPECT_EQ(SelName(G), "0,1") << "panning selects nothing";
}

TEST_F(QuickStringGrid, FewerRowsKeepTheirTextsAndClampTheSelection)
{
    TGridProbe& G = Kit.PlaceGrid(3, 10);
    // Row 8 is beyond the new count of 3, so the selection has to come back to row 2, the last one
    // left.
    G.SetRow(8);
    G.SetRowCount(3);
    EXPECT_EQ(SelName(G), "0,2");
    // The scroll range counts the header's row too: 3 x 16 = 48.
    EXPECT_EQ(G.VMax(), 3 * GridRowH);
    // Row 5 still exists in store but is outside the count, so the write is dropped without an
    // error. Growing the grid again brings back the old text.
    G.SetCells(1, 5, u"lost");
    G.SetRowCount(10);
    EXPECT_EQ(G.GetCells(1, 8), u"r8c1") << "the rows beyond the count are kept";
    EXPECT_EQ(G.GetCells(1, 5), u"r5c1") << "a cell outside the count is not written";
    // Column 3 is one past the last. The row's list keeps three entries instead of growing to fit.
    G.SetCells(3, 1, u"lost");
    EXPECT_EQ(G.GetRow(1).Count(), 3);
    // Reading is stricter than writing: rows 0 to 9 exist, and 10 or -1 throws.
    EXPECT_THROW(G.GetCells(0, 10), EStringListError);
    EXPECT_THROW(G.GetRow(-1), EStringListError);
}

TEST_F(QuickStringGrid, FixedRowsAreZeroOrOneWithOneHeader)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    // Counts the header among the child controls by type, so a second one, or one left behind,
    // would be noticed even if Header() did not point to it.
    const auto Headers = [&] {
        int32_t N = 0;
        for (int32_t i = 0; i < G.ControlCount(); ++i)
            N += dynamic_cast<TQuickStringGridHeader*>(G.Controls(i)) != nullptr;
        return N;
    };
    // The grid already has its header here, and setting the same value must not add another.
    G.SetFixedRows(1);
    EXPECT_EQ(Headers(), 1);
    // ADD_FAILURE catches the case where nothing is thrown. The refused value must also leave the
    // property at 1.
    try {
        G.SetFixedRows(2);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message, u"FixedRows can only be 0 or 1");
    }
    EXPECT_EQ(G.FixedRows(), 1);
    G.SetFixedRows(0);
    EXPECT_EQ(Headers(), 0);
    EXPECT_EQ(G.Header(), nullptr);
    // Without a header row 0 can be selected; bringing the header back then has to push the
    // selection down to row 1.
    G.SetRow(0);
    EXPECT_EQ(SelName(G), "0,0") << "row 0 is a data row without the header";
    G.SetFixedRows(1);
    EXPECT_EQ(SelName(G), "0,1");
    EXPECT_EQ(G.Header()->Height(), GridRowH);
    // The header follows the row height, and the range follows with it: 5 x 20 = 100.
    G.SetRowHeight(20);
    EXPECT_EQ(G.Header()->Height(), 20);
    EXPECT_EQ(G.VMax(), 5 * 20);
}

TEST_F(QuickStringGrid, WithoutColumnsOrRowsTheSelectionStillClamps)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    // The selection keeps a valid form though no such cell exists, so code using it has to cope
    // with an empty rectangle and a column of -1.
    G.SetColCount(0);
    EXPECT_EQ(SelName(G), "0,1");
    EXPECT_EQ(G.CellRect(0, 1), TRect{});
    EXPECT_EQ(G.MouseCoord(20, 20).X, -1);
    G.SetOptions(goEditing);
    Kit.Focus(G);
    Kit.Press(VK_RETURN);
    EXPECT_EQ(G.Editor(), nullptr) << "no cell to edit";
    // The other way round: columns but no rows. The grid still has the focus, so the key reaches
    // it.
    G.SetRowCount(0);
    G.SetColCount(3);
    Kit.Press(VK_DELETE);
    EXPECT_EQ(G.Editor(), nullptr);
}

TEST_F(QuickStringGrid, AutoColWidthFillsWhatTheOtherColumnsLeave)
{
    TGridProbe& G = Kit.PlaceGrid(3, 5);
    G.SetColWidths(0, 40);
    G.AutoColWidth(1);
    // Column 1 gets the grid's 200 less the scroll bar, column 0 at 40 and column 2 at its initial
    // width.
    EXPECT_EQ(G.ColWidths(1), 200 - G.VScrollerSize() - 40 - GridColW);
    // Setting a width past the last column extends the list, and the gap is filled with zeros.
    G.SetColWidths(5, 7);
    EXPECT_EQ(G.ColWidths(4), 0) << "grown with empty widths";
    EXPECT_EQ(G.ColWidths(5), 7);
}

TEST_F(QuickStringGrid, ScalingScalesRowsHeaderMarginAndColumns)
{
    TGridProbe& G = Kit.PlaceGrid(2, 5);
    // The factor is 3 / 2: rows go from 16 to 24 and columns from 50 to 75. Hit testing must use
    // the new sizes: 80 / 75 is column 1 and 74 / 24 is row 3.
    G.ChangeScale(3, 2);
    EXPECT_EQ(G.RowHeight(), 24);
    EXPECT_EQ(G.Header()->Height(), 24);
    EXPECT_EQ(G.LeftMargin(), 4);
    EXPECT_EQ(G.ColWidths(0), 75);
    EXPECT_EQ(G.ColWidths(1), 75);
    EXPECT_EQ(G.MouseCoord(80, 24 * 3 + 2), (TPoint{1, 3}));
}
