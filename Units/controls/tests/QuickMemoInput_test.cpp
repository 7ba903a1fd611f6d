// The memo under the mouse and its context menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/base/ClipboardTools.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/MemoKit.h"
#include "Units/gui/QuickPopup.h"

namespace {

class QuickMemoInput : public ::testing::Test {
protected:
    TMemoKit Kit;
};

// The middle of character I's cell on line Line, with the fixed cells and margins (4, 1).
TPoint CellPoint(int32_t Column, int32_t Line)
{
    return {4 + int32_t(MemoCellW) * Column + 5, 1 + int32_t(MemoLineH) * Line + 5};
}

} // namespace

// Selection grows by whole words while the button stays down, and the end that stays fixed depends
// on the side the mouse is on.
TEST_F(QuickMemoInput, DoubleClickSelectsAWordWithWhatFollowsAndDragsByWords)
{
    auto& M = Kit.PlaceMemo(u"alpha beta, gamma");
    // No Kit.Step between this click and the next press, so the two count as a double click; other
    // tests step 1000 ms to prevent that.
    Kit.Click(M, CellPoint(7, 0));
    Kit.MouseDown(M, CellPoint(7, 0)); // the second press of a double click
    // MemoState reads as text, @cursor and [start,end], with | for a line break. "beta" starts at
    // 6, and the comma and space after it take the selection to 12.
    EXPECT_EQ(MemoState(M), "alpha beta, gamma @12 [6,12]");
    Kit.MouseMove(M, CellPoint(2, 0));
    // Dragging left of the word moves the fixed end from 6 to 12, its far side, so "beta, "
    // remains covered.
    EXPECT_EQ(MemoState(M), "alpha beta, gamma @0 [12,0]") << "the clicked word stays selected";
    Kit.MouseMove(M, CellPoint(15, 0));
    // Back on the right, the fixed end is 6 again, and the word under the mouse is taken to its
    // end at 17.
    EXPECT_EQ(MemoState(M), "alpha beta, gamma @17 [6,17]");
    Kit.MouseUp(M, CellPoint(15, 0));
    Kit.MouseMove(M, CellPoint(1, 0));
    EXPECT_EQ(M.CursorPos(), 17) << "moving after the release selects nothing";
}

TEST_F(QuickMemoInput, CtrlClickSelectsTheParagraphAndShiftClickExtends)
{
    auto& M = Kit.PlaceMemo(u"first line\rsecond line\rthird");
    Kit.Key(VK_CONTROL, true);
    Kit.Click(M, CellPoint(2, 1));
    Kit.Key(VK_CONTROL, false);
    // The second paragraph starts at 11, after ten characters and a break, and its own break is
    // included, hence 23.
    EXPECT_EQ(MemoState(M), "first line|second line|third @23 [11,23]");
    Kit.Step(1000);
    Kit.Click(M, CellPoint(1, 0));
    // A plain click drops the selection but keeps its position as the start, with -1 for no end
    // yet; the Shift click below extends from there.
    EXPECT_EQ(MemoState(M), "first line|second line|third @1 [1,-1]");
    Kit.Step(1000);
    Kit.Key(VK_SHIFT, true);
    Kit.Click(M, CellPoint(3, 2));
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(MemoState(M), "first line|second line|third @26 [1,26]");
}

TEST_F(QuickMemoInput, FirstClickIntoAnUnfocusedMemoWithASelectionOnlyFocuses)
{
    auto& Other = Kit.PlaceMemo(u"other", {10, 150, 210, 250});
    // Place leaves the focus where it is, on Other, unlike PlaceMemo; the test needs M unfocused.
    auto& M = Kit.Place<TQuickMemo>({10, 10, 210, 110}, nullptr);
    M.SetText(u"some text");
    M.SelFromTo(1, 4);
    ASSERT_TRUE(Other.Focused());
    Kit.Click(M, CellPoint(7, 0));
    EXPECT_TRUE(M.Focused());
    // The click at column 7 moved neither the cursor nor the selection.
    EXPECT_EQ(MemoState(M), "some text @0 [1,4]");
    Kit.Step(1000); // no double click
    Kit.Click(M, CellPoint(7, 0));
    EXPECT_EQ(MemoState(M), "some text @7 [7,-1]");

    // Read-only memos take no focus from a click but select; view-only ones neither.
    auto& R = Kit.Place<TQuickMemo>({10, 260, 210, 290}, nullptr);
    R.SetText(u"read me");
    R.SetAccessMode(qmReadOnly);
    Kit.Drag(R, CellPoint(0, 0), CellPoint(3, 0));
    EXPECT_FALSE(R.Focused());
    EXPECT_EQ(MemoState(R), "read me @3 [0,3]");
    R.SetAccessMode(qmViewOnly);
    R.SelFromTo(0, 0);
    Kit.Step(1000);
    Kit.Drag(R, CellPoint(0, 0), CellPoint(3, 0));
    // The cursor is still at 3 from the drag in read-only mode, so this drag changed nothing.
    EXPECT_EQ(MemoState(R), "read me @3 [0,0]");
}

// The checks address items by position, so adding or moving a menu item shifts the indices used
// throughout: 9 is the character map, 11 Edit, 13 and 14 the zoom items.
TEST_F(QuickMemoInput, MenuItemsFollowModeOptionsAndClipboard)
{
    auto& M = Kit.PlaceMemo(u"text");
    TMenuItem& Items = M.GetSysMenu().Items();
    std::vector<std::u16string> Captions;
    std::vector<std::u16string> Keys;
    for (int32_t i = 0; i < Items.Count(); ++i) {
        Captions.push_back(Items.Items(i)->Caption);
        Keys.push_back(ShortCutToText(Items.Items(i)->ShortCut));
    }
    EXPECT_EQ(Captions, (std::vector<std::u16string>{u"Undo", u"-", u"Cut", u"Copy", u"Paste", u"Clear", u"-",
                                                     u"Select all", u"-", u"Character map", u"-", u"Edit", u"-View",
                                                     u"Zoom in", u"Zoom out"}));
    EXPECT_EQ(Keys, (std::vector<std::u16string>{u"Ctrl+Z", u"", u"Ctrl+X", u"Ctrl+C", u"Ctrl+V", u"Ctrl+Del", u"",
                                                 u"Ctrl+A", u"", u"Ctrl+M", u"", u"Ctrl+E", u"", u"Ctrl+Up",
                                                 u"Ctrl+Down"}));
    // One digit an item in the order undo, cut, copy, paste, clear, select all. The flags are as
    // of the last UpdateSysMenuItems, so that call must come before each reading.
    auto Enabled = [&] {
        std::string S;
        for (int32_t i : {0, 2, 3, 4, 5, 7})
            S += Items.Items(i)->Enabled ? '1' : '0';
        return S;
    };
    // Paste is enabled by text on the clipboard, so it is filled before the items are updated.
    SetClipboardText(u"x");
    M.UpdateSysMenuItems();
    EXPECT_EQ(Enabled(), "000101") << "undo, cut, copy, paste, clear, select all";
    // Typing gives undo a step, and the selection after it gives cut, copy and clear something to
    // act on.
    Kit.Type(u"!");
    M.SelFromTo(0, 2);
    M.UpdateSysMenuItems();
    EXPECT_EQ(Enabled(), "111111");
    EXPECT_TRUE(Items.Items(11)->Visible());
    EXPECT_TRUE(Items.Items(11)->Checked());
    EXPECT_TRUE(Items.Items(13)->Visible());

    M.SetOptions(qmWordBreak | qmPassword | qmNoZoom);
    M.UpdateSysMenuItems();
    // The selection is still there, yet cut, copy and clear go off; undo, paste and select all
    // remain.
    EXPECT_EQ(Enabled(), "100101") << "a password is never cut or copied";
    EXPECT_FALSE(Items.Items(13)->Visible());
    EXPECT_FALSE(Items.Items(14)->Visible());

    M.SetOptions(qmWordBreak);
    // EditClick switches between full and read-only access, and switching back also gives the memo
    // the focus.
    M.EditClick();
    EXPECT_EQ(M.CurAccessMode(), qmReadOnly);
    M.UpdateSysMenuItems();
    EXPECT_EQ(Enabled(), "001001");
    EXPECT_FALSE(Items.Items(9)->Visible()) << "no character map without editing";
    EXPECT_FALSE(Items.Items(11)->Checked());
    M.EditClick();
    EXPECT_EQ(M.CurAccessMode(), qmFull);
    EXPECT_TRUE(M.Focused());

    auto& R = Kit.PlaceMemo(u"fixed");
    R.SetAccessMode(qmReadOnly);
    R.UpdateSysMenuItems();
    EXPECT_FALSE(R.GetSysMenu().Items().Items(11)->Visible()) << "configured read-only: no Edit item";
    R.EditClick();
    // The switch works only on a memo whose configured mode allows editing; here the click changes
    // nothing.
    EXPECT_EQ(R.CurAccessMode(), qmReadOnly);
    auto& E = Kit.PlaceMemo<TQuickEdit>(u"line");
    E.UpdateSysMenuItems();
    EXPECT_FALSE(E.GetSysMenu().Items().Items(11)->Visible());
    EXPECT_FALSE(E.GetSysMenu().Items().Items(13)->Visible());
}

TEST_F(QuickMemoInput, ViewOnlyMemoShowsNoMenu)
{
    auto& M = Kit.PlaceMemo(u"text");
    M.SetAccessMode(qmViewOnly);
    // The message carries the point in lParam, x in the low word and y in the high, here 200 and
    // 200.
    EXPECT_EQ(M.Perform(WM_CONTEXTMENU, 0, LPARAM(0x00C800C8)), 0);
}
