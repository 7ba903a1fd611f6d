/*
 * Drives a TQuickCombo through clicks, the wheel, scripted menus and its setters, and checks the
 * value, caption and events that result. Two numbers run through the tests: the item index, which
 * counts separators, and the value, which does not. The menu runs its own loop inside the press or
 * the DropDown call, so a test builds its TMenuScript first, then opens the list, and afterwards
 * checks what the script's steps stored in locals. ComboKit counts OnChange in Changes and gathers
 * the opened windows in Open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ComboKit.h"
#include "Units/gui/EditName.h"
#include "Units/gui/TouchTools.h"
#include "platform/win/Keyboard.h"
#include "testing/ScopedOverride.h"

namespace {

// The value counts selectable items only, whatever the separators are.
TEST_F(ComboKit, IndexConversions)
{
    const struct {
        TStringList Items;
        int32_t UniqueCount, Unique1ToIndex, Index2ToUnique;
        std::u16string Caption1;
    } Cases[] = {
        {MakeList({u"a", u"-", u"c"}), 2, 2, 1, u"c"},
        {MakeList({u"a", u"-Title", u"c", u"d"}), 3, 2, 1, u"c"},
        {MakeList({u"-", u"-x"}), 0, 0, 0, u""},
        {MakeList({}), 0, 0, 2, u""},
    };
    // In the second case "-Title" is a separator too, so value 1 is item 2 and item 2 goes back to
    // value 1. With separators alone both conversions give 0, while an empty list hands index 2
    // back unchanged.
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Items.Count());
        C.SetItems(K.Items);
        EXPECT_EQ(C.UniqueCount(), K.UniqueCount);
        EXPECT_EQ(C.UniqueIndexToIndex(1), K.Unique1ToIndex);
        EXPECT_EQ(C.IndexToUniqueIndex(2), K.Index2ToUnique);
        C.SetValue(1);
        EXPECT_EQ(C.Caption(), K.Caption1);
    }
    // Item 2 is the second selectable one, so its value is 1. Changes stays 0 because setting
    // items, value or index from code does not count as a user's change.
    C.SetItems(MakeList({u"a", u"-", u"c"}));
    C.SetItemIndex(2);
    EXPECT_EQ(C.UniqueItemIndex(), 1);
    EXPECT_EQ(C.ItemIndex(), 2);
    EXPECT_EQ(Changes, 0);
}

TEST_F(ComboKit, AmpersandShowsAndOneItemOpensNothing)
{
    C.SetItems(MakeList({u"R&B", u"Pop"}));
    // The caption doubles the ampersand, since a single one would mark the next letter as an
    // accelerator and not be drawn.
    EXPECT_EQ(C.Caption(), u"R&&B");
    EXPECT_TRUE(C.Options() & tbDownArrow);
    C.SetItems(MakeList({u"Only"}));
    EXPECT_FALSE(C.Options() & tbDownArrow);
    TMenuScript Script;
    Script.Release();
    PressToOpen();
    EXPECT_TRUE(Open.empty());
    EXPECT_EQ(C.Perform(WM_REFUSETOUCH), 1); // taps come as presses, menu or none
}

// Shown in order; the first row selects the alphabetically first item by its own index.
TEST_F(ComboKit, SortedListShowsSortedAndSelectsByOwnIndex)
{
    C.SetOptions2(tbSorted);
    C.SetItems(MakeList({u"b", u"c", u"a"}));
    std::vector<std::u16string> Rows;
    TMenuScript Script;
    // The captions are copied while the menu runs, and before the click that closes it: Open keeps
    // plain window pointers and the kit does not take them out again.
    Script.Release().Then([&] { Rows = ShownRows(); });
    ClickRow(Script, u"a");
    PressToOpen();
    EXPECT_TRUE(Script.Played());
    EXPECT_FALSE(Script.LeftOpen);
    EXPECT_EQ(Rows, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The row clicked is the first one shown, but "a" was added third, so the value is 2.
    EXPECT_EQ(C.Value(), 2);
    EXPECT_EQ(C.Caption(), u"a");
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(C.Down());
}

TEST_F(ComboKit, SideButtonsStepWithWrap)
{
    // The values are a = 0, b = 1, c = 2. The first side button steps forward from 2 and wraps to
    // 0, the second steps back from 0 and wraps to 2. The separator is not a stop on the way.
    C.SetItems(MakeList({u"a", u"-", u"b", u"c"}));
    C.SetValue(2);
    Kit.Click(C, {5, 5}, VK_XBUTTON1);
    EXPECT_EQ(C.Value(), 0);
    Kit.Click(C, {5, 5}, VK_XBUTTON2);
    EXPECT_EQ(C.Value(), 2);
    EXPECT_EQ(Changes, 2);
    // With nothing to select, the step must leave the value at 0.
    C.SetItems(MakeList({u"-"}));
    Kit.Click(C, {5, 5}, VK_XBUTTON1);
    EXPECT_EQ(C.Value(), 0);
}

// Up selects the previous item in the order shown, wrapping at both ends; no selectable item:
// nothing, and no division by zero.
TEST_F(ComboKit, WheelWrapsInDisplayOrder)
{
    for (const bool Sorted : {false, true}) {
        SCOPED_TRACE(Sorted);
        C.SetOptions2(Sorted ? tbSorted : 0);
        C.SetItems(MakeList({u"b", u"c", u"a"}));
        // Sorted, the rows read a, b, c with the values 2, 0, 1, so the first row is 2 and the
        // last 1. Unsorted, the values follow the rows: 0, 1, 2.
        const int32_t First = Sorted ? 2 : 0, Last = Sorted ? 1 : 2;
        C.SetValue(First);
        Kit.Wheel(C, {5, 5}, 120);
        EXPECT_EQ(C.Value(), Last);
        Kit.Wheel(C, {5, 5}, -120);
        EXPECT_EQ(C.Value(), First);
        Kit.Wheel(C, {5, 5}, -120);
        EXPECT_EQ(C.Value(), Sorted ? 0 : 1);
    }
    C.SetOptions2(0);
    for (const auto& Items : {MakeList({}), MakeList({u"-", u"-x"})}) {
        C.SetItems(Items);
        // The steps above have counted changes, so the count starts afresh for each empty list.
        Changes = 0;
        Kit.Wheel(C, {5, 5}, -120);
        Kit.Wheel(C, {5, 5}, 120);
        EXPECT_EQ(C.Value(), 0);
        EXPECT_EQ(Changes, 0);
    }
}

TEST_F(ComboKit, MiddleOrAltResetsAltWithoutDefaultOpens)
{
    C.SetItems(MakeList({u"a", u"b", u"c"}));
    int32_t Releases = 0;
    C.OnRelease = [&](TObject&) { ++Releases; };
    C.SetDefaultValue(1);
    C.SetValue(2);
    Kit.Click(C, {5, 5}, VK_MBUTTON);
    EXPECT_EQ(C.Value(), 1);
    C.SetValue(2);
    // Alt stays down from here until after the list has been opened below, so that one key state
    // serves both the reset and the case without a default.
    Kit.Key(VK_MENU, true);
    Kit.Click(C, {5, 5});
    EXPECT_EQ(C.Value(), 1);
    EXPECT_TRUE(Open.empty());
    EXPECT_EQ(Releases, 2);

    // With no default there is nothing to reset to, so the Alt press opens the list like a plain
    // one. No row is clicked, hence LeftOpen is true and the value stays 2.
    C.SetDefaultValue(NoSelectorValue);
    C.SetValue(2);
    TMenuScript Script;
    Script.Release().Then([&] { EXPECT_EQ(Open.size(), 1u); });
    PressToOpen();
    Kit.Key(VK_MENU, false);
    EXPECT_TRUE(Script.Played());
    EXPECT_TRUE(Script.LeftOpen);
    EXPECT_EQ(C.Value(), 2);
}

TEST_F(ComboKit, DropDownWhileOpenCloses)
{
    C.SetItems(MakeList({u"a", u"b"}));
    TMenuScript Script;
    // Runs inside the loop of the first DropDown, so the second call finds the list open. It must
    // close it and open no further window, which is why Open holds one entry.
    Script.Then([&] { C.DropDown(); });
    C.DropDown();
    EXPECT_TRUE(Script.Played());
    EXPECT_FALSE(Script.LeftOpen); // closed by the second call, not by the script's end
    EXPECT_EQ(Open.size(), 1u);
}

// Each flag reaches its row; the handler sees the row's menu item; the selected row is the
// menu's default; hints by the items' own index.
TEST_F(ComboKit, ItemFlagsHintsAndDefault)
{
    C.SetItems(MakeList({u"dis", u"hid", u"brk", u"chk", u"able", u"plain"}));
    C.SetHints(MakeList({u"h0", u"h1"}));
    C.SetItemIndex(5);
    std::vector<bool> SawItem;
    // Called once for each of the six items while the list is filled. On entry Flags is 0 and
    // ComboFillMenuItem is the row being made, with the item's index in its Tag.
    C.OnGetItemFlags = [&](TObject&, int32_t Index, TCIFlags& Flags) {
        SawItem.push_back(ComboFillMenuItem && ComboFillMenuItem->Tag == Index && Flags == 0);
        // Indexed by the item, so the order must match the six captions above; the last one,
        // "plain", gets no flag.
        const TCIFlags Each[] = {CIDisabled, CIHidden, CIBreak, CIChecked, CICheckable, 0};
        Flags = Each[Index];
    };
    std::vector<TMenuItem*> Rows;
    struct TRow {
        bool Enabled, Visible, BarBreak, Checked, AutoCheck, Default;
        std::u16string Hint;
    };
    // Holds copies of the row states, so that the checks after the menu has closed do not touch
    // its items.
    std::vector<TRow> Seen;
    TMenuScript Script;
    Script.Release().Then([&] {
        TMenuItem& Root = *Open.front()->ParentItem;
        for (int32_t I = 0; I < Root.Count(); ++I) {
            const TMenuItem& R = *Root.Items(I);
            Seen.push_back({R.Enabled, R.Visible(), R.Break == mbBarBreak, R.Checked(), R.AutoCheck, R.Default, R.Hint});
        }
    });
    PressToOpen();
    ASSERT_EQ(Seen.size(), 6u);
    EXPECT_EQ(SawItem, std::vector<bool>(6, true));
    // The pointer is only set during the filling and must be null again afterwards.
    EXPECT_EQ(ComboFillMenuItem, nullptr);
    EXPECT_FALSE(Seen[0].Enabled);
    EXPECT_FALSE(Seen[1].Visible);
    EXPECT_TRUE(Seen[2].BarBreak);
    EXPECT_TRUE(Seen[3].Checked);
    EXPECT_TRUE(Seen[4].AutoCheck);
    const TRow& P = Seen[5];
    EXPECT_TRUE(P.Enabled && P.Visible && !P.BarBreak && !P.Checked && !P.AutoCheck && P.Default);
    // The hint list is shorter than the item list: items 0 and 1 have hints, item 2 gets an empty
    // one.
    EXPECT_EQ(Seen[0].Hint, u"h0");
    EXPECT_EQ(Seen[1].Hint, u"h1");
    EXPECT_EQ(Seen[2].Hint, u"");
}

// The combo's delimiter makes the folders; the menus' own is back once the list is filled.
TEST_F(ComboKit, FoldersThroughDelim)
{
    C.SetItems(MakeList({u"Drums|Kick", u"Drums|Snare", u"Bass"}));
    C.SetDelim("|");
    std::vector<std::u16string> Top, Sub;
    TMenuScript Script;
    Script.Release().Then([&] {
        // The two "Drums|" items share one top row with two children, so three items show as two
        // rows.
        Top = ShownRows();
        TMenuItem& Drums = *Open.front()->ParentItem->Items(0);
        for (int32_t I = 0; I < Drums.Count(); ++I)
            Sub.push_back(Drums.Items(I)->Caption);
    });
    PressToOpen();
    EXPECT_EQ(Top, (std::vector<std::u16string>{u"Drums", u"Bass"}));
    EXPECT_EQ(Sub, (std::vector<std::u16string>{u"Kick", u"Snare"}));
    EXPECT_EQ(FileListFolderDelim, "\\");
}

// With a separator before the selection, the selected item is the one renamed.
TEST_F(ComboKit, EditingRenamesTheSelectedItem)
{
    // Item 2 has the value 1. If the value were used as an index, the separator would be renamed
    // instead of "b".
    C.SetItems(MakeList({u"a", u"-", u"b", u"c"}));
    C.SetOptions(C.Options() | tbCanEdit);
    C.SetItemIndex(2);
    std::u16string Offered, Caption;
    TPoint At;
    // Stands in for the name dialog while the test runs. Name holds the current text on entry and
    // the new one on return, and returning true accepts it.
    vntest::TScopedOverride<TEditNameHook> Hook(
        EditNameHook, [&](int32_t X, int32_t Y, const std::u16string& Cap, std::u16string& Name, int32_t, uint32_t) {
            At = {X, Y};
            Caption = Cap;
            Offered = Name;
            Name = u"renamed";
            return true;
        });
    // Has the last word on the accepted text: "renamed" from the hook is stored as "renamed!".
    C.OnAcceptEdit = [](TObject&, std::u16string& Text) { Text += u"!"; };
    Kit.Click(C, {5, 5}, VK_RBUTTON);
    EXPECT_EQ(Offered, u"b");
    EXPECT_EQ(Caption, u"Name");
    // The hook is given screen coordinates, counted from the combo's corner and not from the click
    // at 5, 5.
    EXPECT_EQ(At, C.ClientToScreen({32, 12}));
    EXPECT_EQ(C.Items().Strings(2), u"renamed!");
    EXPECT_EQ(C.Items().Strings(3), u"c");
    EXPECT_EQ(C.Caption(), u"renamed!");
}

} // namespace
