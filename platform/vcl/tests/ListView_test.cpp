/*
 * Drives a report-style list view on a headless backend with synthetic mouse, wheel and key input,
 * then checks its state, the events it fires and the pixels it draws. The fixture builds the form,
 * the list and three columns, and its handlers append a line per event to Log, so a test can
 * compare which events fired and in what order. Fed input is followed by PumpControls before
 * results are read. The clock moves by hand: a test advances it between two clicks that must not
 * count as a double click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/ListView.h"
#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

using namespace vcltest;

namespace {

// Pixels are stored row by row, so the index is Y * Width + X. P is relative to the form's picture
// and must lie inside it; callers add the list's Left and Top. When the backend has no picture for
// the form, a marker value comes back instead.
uint32_t ListPixel(TWinControl& Form, TPoint P)
{
    auto Shown = HeadlessBackend()->Shown(Form.Handle());
    return Shown ? Shown->Pixels[size_t(P.Y * Shown->Width + P.X)] : 0xDEADBEEF;
}

// A report view at (10, 10) of the form with a check box column, a name and a key column, and
// Count items "item N" whose key is N / 2, so that pairs compare equal.
class ListViews : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        List = new TListView(Form);
        List->SetParent(Form);
        List->SetBounds(10, 10, 260, 150);
        List->SetCheckboxes(true);
        // A Max of 0 means no upper limit, and equal limits fix the width. The widths add up to 25
        // + 150 + 50 = 225, which fits in the list's 260, so the dividers start at 25, 175 and
        // 225.
        const struct { const char16_t* Caption; int32_t Min, Max, Width; } Columns[] = {
            {u"F", 25, 25, 25}, {u"Name", 50, 0, 150}, {u"Key", 0, 60, 50}};
        for (auto C : Columns) {
            TListColumn& Column = List->Columns().Add();
            Column.Caption = C.Caption;
            Column.SetMinWidth(C.Min);
            Column.SetMaxWidth(C.Max);
            Column.SetWidth(C.Width);
        }
        // Events are logged by the item's Data rather than its index, so an entry still names the
        // same item after a sort.
        List->OnItemChecked = [this](TObject&, TListItem& Item) { Log.push_back("check " + std::to_string(Item.Data)); };
        // Deselections are left out, so moving from item 1 to item 2 adds the single line "select
        // 2".
        List->OnSelectItem = [this](TObject&, TListItem& Item, bool Selected) {
            if (Selected)
                Log.push_back("select " + std::to_string(Item.Data));
        };
        List->OnColumnClick = [this](TObject&, TListColumn& Column) {
            Log.push_back("column " + std::to_string(Column.Index()));
        };
        List->OnDblClick = [this](TObject&) {
            Log.push_back("double " + std::to_string(List->Selected() ? List->Selected()->Data : -1));
        };
        Form->Show();
        PumpControls();
    }
    // Numbering restarts at 0 with each call, so a second call repeats Data values. Item 3, for
    // example, gets the text "item d" and the key "1". The caption belongs to the check box column
    // and stays empty; SubItems[0] is the name and SubItems[1] the key.
    void AddItems(int32_t Count)
    {
        for (int32_t I = 0; I < Count; ++I) {
            TListItem& Item = List->Items().Add();
            Item.Caption = u"";
            Item.SubItems = {u"item " + std::u16string(1, char16_t(u'a' + I)), std::u16string(1, char16_t(u'0' + I / 2))};
            Item.Data = I;
        }
        PumpControls();
    }
    // A client point of the list on the screen.
    TPoint At(TPoint P) { return List->ClientToScreen(P); }
    // The default X of 100 falls in the name column (25 to 175), clear of the check box.
    TPoint RowPoint(int32_t Index, int32_t X = 100)
    {
        const TRect R = List->ItemRect(List->Items()[Index]);
        return At({X, (R.Top + R.Bottom) / 2});
    }
    TListView* List = nullptr;
    std::vector<std::string> Log;
};

TEST_F(ListViews, ColumnWidthsStayWithinTheirLimitsWhenSetAndWhenADividerIsDragged)
{
    TListColumns& Columns = List->Columns();
    struct TCase {
        int32_t Column, Asked, Kept;
    };
    // Column 0 is fixed at 25, so 100 becomes 25. Column 1 has a minimum of 50 and no maximum, so
    // 10 becomes 50 and 900 stays. Column 2 may shrink to 0 but stops at 60.
    for (TCase C : {TCase{0, 100, 25}, TCase{1, 10, 50}, TCase{1, 900, 900}, TCase{2, 0, 0}, TCase{2, 80, 60}}) {
        Columns[C.Column].SetWidth(C.Asked);
        EXPECT_EQ(Columns[C.Column].Width(), C.Kept) << C.Column << " " << C.Asked;
    }
    // The cases left these columns at 900 and 60; the divider positions below count on the
    // starting widths.
    Columns[1].SetWidth(150);
    Columns[2].SetWidth(50);

    // The name column's divider at 25 + 150, dragged far left, then far right, then a little.
    const int32_t Y = List->HeaderHeight() / 2;
    // The press is pumped before the pointer moves, so that the list has already begun the drag
    // when the moves arrive.
    auto DragDivider = [&](int32_t FromX, int32_t ToX) {
        FeedMouseMove(At({FromX, Y}));
        FeedMouseButton(VK_LBUTTON, true);
        PumpControls();
        FeedMouseMove(At({(FromX + ToX) / 2, Y}));
        FeedMouseMove(At({ToX, Y}));
        FeedMouseButton(VK_LBUTTON, false);
        PumpControls();
    };
    // The width follows the pointer's travel: 150 - 145 = 5 is raised to the minimum of 50, which
    // puts the divider at 75. The next drag starts there and gives 50 + 165 = 215.
    DragDivider(175, 30);
    EXPECT_EQ(Columns[1].Width(), 50);
    DragDivider(75, 240);
    EXPECT_EQ(Columns[1].Width(), 215);
    // The key column cannot pass its maximum, even dragged out of the view.
    Columns[1].SetWidth(100);
    // The travel of 150 asks for 200, and the pointer ends at 325, beyond the list's width of 260.
    DragDivider(25 + 100 + 50, 25 + 100 + 200);
    EXPECT_EQ(Columns[2].Width(), 60);
    EXPECT_TRUE(Log.empty()) << "a divider drag is no column click";
}

TEST_F(ListViews, TheCheckBoxTogglesByClickAndBySpaceFiringOnceEach)
{
    AddItems(3);
    const TRect Box = List->CheckBoxRect(List->Items()[1]);
    // A click on the box selects the item as well, and the log shows the selection coming before
    // the check.
    Click(At({(Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2}));
    EXPECT_TRUE(List->Items()[1].Checked());
    HeadlessBackend()->AdvanceClock(1000); // no double click
    Click(RowPoint(2));
    EXPECT_FALSE(List->Items()[2].Checked()) << "a click beside the box only selects";
    // Space acts on the selected item, which the click has just made item 2.
    Key(VK_SPACE);
    EXPECT_TRUE(List->Items()[2].Checked());
    Key(VK_SPACE);
    EXPECT_FALSE(List->Items()[2].Checked());
    EXPECT_EQ(Log, (std::vector<std::string>{"select 1", "check 1", "select 2", "check 2", "check 2"}));
}

TEST_F(ListViews, AHeaderClickNamesTheColumnUnderThePointer)
{
    // These points lie in the columns spanning 0 to 25, 25 to 175 and 175 to 225.
    for (int32_t X : {10, 100, 200}) {
        Click(At({X, List->HeaderHeight() / 2}));
        HeadlessBackend()->AdvanceClock(1000);
    }
    EXPECT_EQ(Log, (std::vector<std::string>{"column 0", "column 1", "column 2"}));
}

TEST_F(ListViews, AlphaSortIsStableAndTheSelectionFollowsItsItem)
{
    AddItems(6); // keys 0 0 1 1 2 2
    bool Descending = true;
    // Descending is captured by reference, so flipping it later changes the order without a new
    // handler. Equal keys give 0 in both directions, which leaves their order to the sort's
    // stability.
    List->OnCompare = [&Descending](TObject&, TListItem& A, TListItem& B, int32_t, int32_t& Compare) {
        Compare = A.SubItems[1].compare(B.SubItems[1]);
        if (Descending)
            Compare = -Compare;
    };
    // Item 4 has the highest key, so the descending sort moves it to index 0. The selected index
    // must change from 4 to 0 while the selected item stays the same.
    List->SetItemIndex(4);
    List->AlphaSort();
    std::vector<intptr_t> Order;
    for (int32_t I = 0; I < List->Items().Count(); ++I)
        Order.push_back(List->Items()[I].Data);
    EXPECT_EQ(Order, (std::vector<intptr_t>{4, 5, 2, 3, 0, 1}));
    EXPECT_EQ(List->ItemIndex(), 0);
    EXPECT_EQ(List->Selected()->Data, 4);

    // Within each pair the lower number still comes first, as it did in the descending order 4 5 2
    // 3 0 1.
    Descending = false;
    List->AlphaSort();
    Order.clear();
    for (int32_t I = 0; I < List->Items().Count(); ++I)
        Order.push_back(List->Items()[I].Data);
    EXPECT_EQ(Order, (std::vector<intptr_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ListViews, KeysMoveTheSelectionAndScrollItIntoView)
{
    AddItems(30);
    const int32_t Rows = List->VisibleRowCount();
    // With one visible row the page step of Rows - 1 would be 0, and the page keys would show no
    // movement.
    ASSERT_GE(Rows, 3);
    List->SetFocus();
    PumpControls();
    struct TCase {
        uint16_t Key;
        int32_t Index;
    };
    // The cases form one walk, each starting where the last one ended. The first Down finds
    // nothing selected and picks item 0, a page moves by Rows - 1, and Up on the first item stays
    // there.
    const TCase Cases[] = {
        {VK_DOWN, 0}, {VK_DOWN, 1}, {VK_NEXT, 1 + Rows - 1}, {VK_END, 29}, {VK_UP, 28},
        {VK_PRIOR, 28 - (Rows - 1)}, {VK_HOME, 0}, {VK_UP, 0},
    };
    for (const TCase& C : Cases) {
        Key(C.Key);
        ASSERT_EQ(List->ItemIndex(), C.Index) << C.Key;
        EXPECT_GE(C.Index, List->TopIndex()) << C.Key;
        EXPECT_LT(C.Index, List->TopIndex() + Rows) << C.Key;
    }
    Key(VK_END);
    EXPECT_EQ(List->TopIndex(), 30 - Rows);

    // The wheel scrolls three rows a notch, within the list.
    FeedMouseMove(RowPoint(29));
    // A positive delta scrolls up, so the top row goes from 30 - Rows to 30 - Rows - 3.
    FeedMouseWheel(120);
    PumpControls();
    EXPECT_EQ(List->TopIndex(), 27 - Rows);
}

TEST_F(ListViews, ScrollBarsShowWhatDoesNotFitAndTheirThumbsAndTracksScroll)
{
    AddItems(3);
    EXPECT_EQ(List->VertBarRect(), TRect{});
    EXPECT_EQ(List->HorzBarRect(), TRect{});
    AddItems(27);
    const TRect VBar = List->VertBarRect();
    // VBar.Left cancels out on both sides, so this asserts that the bar's right edge sits at the
    // client width.
    ASSERT_EQ(VBar.Left, List->ClientWidth() - VBar.Right + VBar.Left);
    EXPECT_EQ(List->ItemRect(List->Items()[0]).Right, VBar.Left) << "rows end at the bar";
    EXPECT_EQ(List->HorzBarRect(), TRect{}) << "the columns fit";
    const int32_t Rows = List->VisibleRowCount();

    auto Drag = [&](TPoint From, TPoint To) {
        FeedMouseMove(At(From));
        FeedMouseButton(VK_LBUTTON, true);
        PumpControls(); // the press takes the capture
        FeedMouseMove(At(To));
        FeedMouseButton(VK_LBUTTON, false);
        PumpControls();
        HeadlessBackend()->AdvanceClock(1000);
    };
    TRect Thumb = List->VertThumbRect();
    const int32_t X = (VBar.Left + VBar.Right) / 2;
    Drag({X, Thumb.Top + 2}, {X, VBar.Bottom + 100}); // past the end and the form
    EXPECT_EQ(List->TopIndex(), 30 - Rows);
    EXPECT_EQ(List->VertThumbRect().Bottom, VBar.Bottom);
    // This point is on the track above the thumb. It pages by the full Rows, one more than the
    // page keys move.
    Click(At({X, VBar.Top + 1}));
    EXPECT_EQ(List->TopIndex(), 30 - 2 * Rows) << "a click on the track pages";
    EXPECT_EQ(List->Selected(), nullptr) << "the bar hits no item";

    // Wider columns: the horizontal bar takes the bottom, and the header hits the column
    // scrolled under the pointer.
    List->Columns()[1].SetWidth(500);
    const TRect HBar = List->HorzBarRect();
    ASSERT_GT(HBar.Bottom, HBar.Top);
    EXPECT_EQ(HBar.Bottom, List->ClientHeight());
    Thumb = List->HorzThumbRect();
    const int32_t Y = (HBar.Top + HBar.Bottom) / 2;
    Drag({Thumb.Left + 2, Y}, {HBar.Right + 100, Y});
    // The columns now take 575 pixels, so the largest offset is 575 less the visible width, for
    // which the bar's right edge stands.
    EXPECT_EQ(List->LeftOffset(), 25 + 500 + 50 - HBar.Right);
    Click(At({List->ViewRect().Right - 5, List->HeaderHeight() / 2}));
    // The log holds this one entry, so the earlier drags and clicks on the bars fired no logged
    // event.
    EXPECT_EQ(Log, (std::vector<std::string>{"column 2"}));
    List->Columns()[1].SetWidth(150);
    EXPECT_EQ(List->LeftOffset(), 0) << "kept within the columns left";
}

TEST_F(ListViews, ADoubleClickFiresOnTheItemUnderIt)
{
    AddItems(4);
    const TPoint P = RowPoint(2);
    FeedMouseMove(P);
    // The clock stands still between the presses, so the second one makes a double click. The item
    // is already selected by then and logs no second "select 2".
    for (int I = 0; I < 2; ++I) {
        FeedMouseButton(VK_LBUTTON, true);
        FeedMouseButton(VK_LBUTTON, false);
    }
    PumpControls();
    EXPECT_EQ(Log, (std::vector<std::string>{"select 2", "double 2"}));
}

TEST_F(ListViews, NothingIsDrawnAndNoEventFiresInsideAnUpdate)
{
    AddItems(2);
    // Where the fourth row goes, selected (and so filled) once it is drawn.
    const TPoint Probe{List->Left() + 250, List->Top() + List->HeaderHeight() + 3 * List->RowHeight() + 2};
    const uint32_t Before = ListPixel(*Form, Probe);
    List->BeginUpdate();
    List->Items()[0].SetChecked(true);
    List->SetItemIndex(0);
    List->Items().Clear();
    // This pumps messages while the update is still open, which gives the list a chance to paint
    // too early.
    AddItems(5);
    List->Items()[3].SetChecked(true);
    List->SetItemIndex(3);
    List->Invalidate();
    PumpControls();
    EXPECT_EQ(ListPixel(*Form, Probe), Before);
    EXPECT_TRUE(Log.empty());
    List->EndUpdate();
    PumpControls();
    EXPECT_NE(ListPixel(*Form, Probe), Before);
    List->SetItemIndex(4);
    // Changes made during the update are not reported afterwards either: the log holds just the
    // selection made after EndUpdate.
    EXPECT_EQ(Log, (std::vector<std::string>{"select 4"}));
}

TEST_F(ListViews, ACustomDrawnItemShowsInItsColours)
{
    AddItems(3);
    // The handler leaves the flag alone, and the list draws the row itself with the changed brush
    // and font. Colours here are 0xBBGGRR while the pixels are 0xAARRGGBB, so 0xE0FFFF reads back
    // as 0xFFFFFFE0.
    List->OnCustomDrawItem = [](TListView& Sender, TListItem& Item, TCustomDrawState, bool&) {
        if (Item.Data == 1) {
            Sender.Canvas()->Brush.Color = 0xE0FFFF; // light yellow
            Sender.Canvas()->Font().Color = 0x0000FF; // red
        }
    };
    List->Invalidate();
    PumpControls();
    // Collects the name column's pixels of a row, top to bottom. The last one is the bottom right
    // corner, which shows the background.
    auto RowPixels = [&](int32_t Index) {
        const TRect R = List->ItemRect(List->Items()[Index]);
        std::vector<uint32_t> Pixels;
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y)
            for (int32_t X = 25; X < 175; ++X)
                Pixels.push_back(ListPixel(*Form, {List->Left() + X, List->Top() + Y}));
        return Pixels;
    };
    // Thresholds allow for blended glyph edges, which need not be pure red.
    auto Reddish = [](uint32_t P) { return ((P >> 16) & 0xFF) > 0xC0 && ((P >> 8) & 0xFF) < 0x80 && (P & 0xFF) < 0x80; };
    const std::vector<uint32_t> Custom = RowPixels(1), Plain = RowPixels(0);
    EXPECT_EQ(Custom.back(), 0xFFFFFFE0u);
    EXPECT_TRUE(std::any_of(Custom.begin(), Custom.end(), Reddish));
    EXPECT_EQ(Plain.back(), 0xFFFFFFFFu);
    EXPECT_FALSE(std::any_of(Plain.begin(), Plain.end(), Reddish));
    // Text is present in the plain row too, so the missing red above does not come from an empty
    // row.
    EXPECT_TRUE(std::any_of(Plain.begin(), Plain.end(), [](uint32_t P) { return P != 0xFFFFFFFFu; })) << "text";
}

} // namespace
