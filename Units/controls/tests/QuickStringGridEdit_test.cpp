// The string grid's in-place editing: what opens the field, and that its text lands in the
// cell it was opened on however the edit ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/controls/tests/GridKit.h"

namespace {

// Cells are given as column, row, but their starting text names the row first, so cell (1, 2)
// holds "r2c1".
class QuickStringGridEdit : public ::testing::Test {
protected:
    TGridKit Kit;
    // An editable grid, focused, with its selection on cell (1, 2).
    TGridProbe& EditableGrid()
    {
        TGridProbe& G = Kit.PlaceGrid(3, 5);
        G.SetOptions(goEditing);
        G.SetSelectedCell({1, 2});
        Kit.Focus(G);
        // Empties the log of what the setup caused, so a test sees just the events of its own
        // actions.
        G.TakeLog();
        return G;
    }
};

// Looks at the grid's children instead of Editor(), which is already null while a closed field
// still waits to be freed.
int32_t EditorsOf(TQuickStringGrid& G)
{
    int32_t N = 0;
    for (int32_t i = 0; i < G.ControlCount(); ++i)
        N += dynamic_cast<TQuickEdit*>(G.Controls(i)) != nullptr;
    return N;
}

} // namespace

TEST_F(QuickStringGridEdit, ReturnOpensTheFieldWithTheTextSelectedAndLeavingStoresIt)
{
    TGridProbe& G = EditableGrid();
    Kit.Press(VK_RETURN);
    TQuickEdit* E = G.Editor();
    ASSERT_NE(E, nullptr);
    // The state reads as text, caret and selection: caret at 4 and all of 0..4 selected, so the
    // first typed letter replaces the old text.
    EXPECT_EQ(MemoState(*E), "r2c1 @4 [0,4]");
    EXPECT_TRUE(E->Focused());
    EXPECT_EQ(E->BoundsRect(), G.CellRect(1, 2));
    EXPECT_EQ(E->TextMargin, (TPoint{3, 0}));
    Kit.Type(u"new");
    // Typing alone reports nothing; the one edit event comes when the field is left.
    EXPECT_TRUE(G.TakeLog().empty());
    Kit.Press(VK_TAB);
    EXPECT_EQ(G.Editor(), nullptr);
    EXPECT_EQ(G.GetCells(1, 2), u"new");
    EXPECT_EQ(G.TakeLog(), std::vector<std::string>{"edit 1,2 new"});
    EXPECT_TRUE(G.Focused()) << "a tab stop takes the focus back";
    // The field cannot be deleted inside its own exit handler, so the freeing waits in the queue
    // until the messages are run.
    Kit.Pump();
    EXPECT_EQ(EditorsOf(G), 0) << "the field is freed once its exit has returned";
}

TEST_F(QuickStringGridEdit, DeleteOpensAnEmptyFieldAndLeavingEmptiesTheCell)
{
    TGridProbe& G = EditableGrid();
    Kit.Press(VK_DELETE);
    ASSERT_NE(G.Editor(), nullptr);
    EXPECT_EQ(MemoState(*G.Editor()), " @0 [0,0]");
    // Escape does not cancel: it stores the field's text as leaving does, so the cell loses "r2c1"
    // and the log entry ends in an empty text.
    Kit.Press(VK_ESCAPE);
    EXPECT_EQ(G.GetCells(1, 2), u"");
    EXPECT_EQ(G.TakeLog(), std::vector<std::string>{"edit 1,2 "});
}

TEST_F(QuickStringGridEdit, TheTextLandsInTheCellItWasOpenedOnHoweverTheEditEnds)
{
    // Each way of ending gets the kit, the grid and a second control, and names the cell that
    // should be selected afterwards.
    struct TEnd {
        const char* Name;
        std::function<void(TGridKit&, TGridProbe&, TQuickMemo&)> Do;
        const char* SelectedAfter;
    };
    // The last two move the selection without any input. With two rows left, 0 and 1, the
    // selection on row 2 has to fall back to row 1, while the text still belongs to row 2.
    const TEnd Ends[] = {
        {"Return", [](TGridKit& K, TGridProbe&, TQuickMemo&) { K.Press(VK_RETURN); }, "1,2"},
        {"Escape", [](TGridKit& K, TGridProbe&, TQuickMemo&) { K.Press(VK_ESCAPE); }, "1,2"},
        {"Tab", [](TGridKit& K, TGridProbe&, TQuickMemo&) { K.Press(VK_TAB); }, "1,2"},
        {"a click on another cell", [](TGridKit& K, TGridProbe& G, TQuickMemo&) { K.Click(G, G.CellCentre(2, 4)); },
         "2,4"},
        {"a click on another control", [](TGridKit& K, TGridProbe&, TQuickMemo& M) { K.Click(M, {5, 5}); }, "1,2"},
        {"the selection moved by code", [](TGridKit&, TGridProbe& G, TQuickMemo&) { G.SetRow(3); }, "1,3"},
        {"fewer rows", [](TGridKit&, TGridProbe& G, TQuickMemo&) { G.SetRowCount(2); }, "1,1"},
    };
    for (const TEnd& End : Ends) {
        SCOPED_TRACE(End.Name);
        TGridProbe& G = EditableGrid();
        auto& Other = Kit.Place<TQuickMemo>({10, 200, 210, 230}, nullptr);
        Kit.Focus(G);
        Kit.Press(VK_RETURN);
        ASSERT_NE(G.Editor(), nullptr);
        Kit.Type(u"typed");
        End.Do(Kit, G, Other);
        EXPECT_EQ(G.Editor(), nullptr);
        // Read through the row itself, because after the row count has dropped to 2 the edited row
        // 2 lies outside the grid's range.
        EXPECT_EQ(G.GetRow(2).Strings(1), u"typed");
        const std::vector<std::string> Log = G.TakeLog();
        ASSERT_FALSE(Log.empty());
        EXPECT_EQ(Log.front(), "edit 1,2 typed") << "committed before the selection moves";
        // Several of these ends take the focus and also move the selection, and each could commit;
        // the text must still be stored once.
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "edit 1,2 typed"), 1);
        EXPECT_EQ(TGridProbe::CellName(G.SelectedCell()), End.SelectedAfter);
        Kit.Pump();
        EXPECT_EQ(EditorsOf(G), 0);
        // The next pass places a new grid and a new memo, so these are hidden to stay out of the
        // way of its clicks.
        G.Hide();
        Other.Hide();
    }
}

TEST_F(QuickStringGridEdit, ClicksOpenTheFieldOnTheSelectedCellADoubleClickOrTheRightButton)
{
    TGridProbe& G = EditableGrid();
    Kit.Click(G, G.CellCentre(1, 2));
    ASSERT_NE(G.Editor(), nullptr) << "a click on the selected cell of a focused grid";
    EXPECT_EQ(G.Editor()->Text(), u"r2c1");
    Kit.Press(VK_ESCAPE);
    // Lets a second go by, so that the next press counts as a new click and not as the second half
    // of a double click.
    Kit.Step(1000);

    Kit.Click(G, G.CellCentre(0, 3), VK_RBUTTON);
    ASSERT_NE(G.Editor(), nullptr) << "the right button selects and edits";
    EXPECT_EQ(G.Editor()->Text(), u"r3c0");
    Kit.Press(VK_ESCAPE);
    Kit.Step(1000);

    Kit.Click(G, G.CellCentre(0, 4));
    EXPECT_EQ(G.Editor(), nullptr) << "a click on another cell only selects it";
    // No time has passed since the click before it, which is what makes this press the second of a
    // double click.
    Kit.MouseDown(G, G.CellCentre(0, 4));
    ASSERT_NE(G.Editor(), nullptr) << "the second press of a double click";
    EXPECT_EQ(G.Editor()->Text(), u"r4c0");
    Kit.Press(VK_ESCAPE);
    Kit.Step(1000);

    // With the option gone, the same openings are tried again: the selected cell, the right button
    // and Return.
    G.SetOptions(0);
    Kit.Click(G, G.CellCentre(0, 4));
    Kit.Click(G, G.CellCentre(1, 4), VK_RBUTTON);
    Kit.Press(VK_RETURN);
    EXPECT_EQ(G.Editor(), nullptr) << "nothing opens without editing";
}

TEST_F(QuickStringGridEdit, AnUnfocusedGridOnlyTakesTheFocusFromAClickOnTheSelectedCell)
{
    TGridProbe& G = EditableGrid();
    auto& Other = Kit.Place<TQuickMemo>({10, 200, 210, 230}, nullptr);
    Kit.Focus(Other);
    // The same click opens the field when the grid already has the focus; here it is spent on
    // taking the focus.
    Kit.Click(G, G.CellCentre(1, 2));
    EXPECT_EQ(G.Editor(), nullptr);
    EXPECT_TRUE(G.Focused());
}

TEST_F(QuickStringGridEdit, AGridFreedWhileEditingTakesItsFieldAlong)
{
    // Made with new and not through the kit, because the test deletes the grid itself.
    auto* G = new TGridProbe(3, 5);
    G->SetParent(&Kit.Host());
    G->SetBoundsRect({10, 10, 210, 110});
    G->SetOptions(goEditing);
    Kit.Focus(*G);
    Kit.Press(VK_RETURN);
    ASSERT_NE(G->Editor(), nullptr);
    Kit.Type(u"gone");
    int32_t Edits = 0;
    // Set after the typing, so the count covers the deletion and what the queue still holds. Edits
    // is a local captured by reference, and it outlives the grid.
    G->OnSetEditText = [&](TObject&, int32_t, int32_t, const std::u16string&) { ++Edits; };
    delete G;
    // Runs whatever the closing field had queued, which must not reach back to the deleted grid.
    Kit.Pump();
    EXPECT_EQ(Edits, 0) << "nothing is stored into a grid on its way out";
}
