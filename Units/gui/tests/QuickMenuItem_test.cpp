/*
 * Tests the rules of menu items and of the popup menu that holds them: which captions are
 * separator lines, how radio groups keep one value, how shortcuts and chains of clicks travel
 * through nested items, and which option bits a menu carries. The tests build small trees with the
 * two helpers and click items from code. Handlers write captions to a log, so the order of clicks
 * can be compared as a list.
 */
#include "Units/gui/QuickPopup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"

namespace {

// An item appended under Parent whose clicks are logged by caption.
TQuickMenuItem* AddQuickItem(TMenuItem& Parent, const std::u16string& Caption, std::vector<std::u16string>* Log = nullptr)
{
    // Made without an owner; the parent it is added to holds it from then on, and the tests do not
    // delete items themselves.
    auto* Item = new TQuickMenuItem(nullptr);
    Item->Caption = Caption;
    // Without a log the item has no click handler at all. The handler keeps the pointer, so the
    // log must exist for as long as the item can be clicked.
    if (Log)
        Item->OnClick = [Log](TObject& Sender) { Log->push_back(static_cast<TMenuItem&>(Sender).Caption); };
    Parent.Add(Item);
    return Item;
}

// The tag is the value that the group answers with while this item is checked.
TQuickMenuItem* AddRadio(TMenuItem& Parent, const std::u16string& Caption, uint8_t Group, intptr_t Tag,
                         std::vector<std::u16string>* Log = nullptr)
{
    TQuickMenuItem* Item = AddQuickItem(Parent, Caption, Log);
    Item->SetRadioItem(true);
    Item->SetGroupIndex(Group);
    Item->Tag = Tag;
    return Item;
}

} // namespace

TEST(QuickMenuItem, CaptionsMakeLinesUnlessTheyAreNormalCaptions)
{
    // A leading hyphen is enough for a line, even with text after it, and the normal-caption flag
    // switches this off. An empty caption is not a line.
    struct TCase {
        const char16_t* Caption;
        TQuickMenuItemFlags Flags;
        bool Line;
    } Cases[] = {{u"-", 0, true}, {u"-Audio", 0, true}, {u"-Audio", qmfNormalCaption, false},
                 {u"-", qmfNormalCaption, false}, {u"Audio", 0, false}, {u"", 0, false}};
    for (const TCase& C : Cases) {
        TQuickMenuItem Item(nullptr);
        Item.Caption = C.Caption;
        Item.Flags = C.Flags;
        EXPECT_EQ(Item.IsLine(), C.Line) << std::string(Item.Caption.begin(), Item.Caption.end()) << " " << C.Flags;
    }
}

TEST(QuickMenuItem, RadioGroupsAnswerTheirCheckedTagAndTakeAnyGroupOrder)
{
    TQuickMenuItem Root(nullptr);
    std::vector<std::u16string> Clicks;
    AddRadio(Root, u"high", 2, 40); // a lower group after a higher one raises nothing here
    TQuickMenuItem* Low = AddRadio(Root, u"low", 1, 5, &Clicks);
    TQuickMenuItem* Mid = AddRadio(Root, u"mid", 1, 7, &Clicks);
    // Carries the same tag as mid but in group 3, so setting value 7 in group 1 fails the test if
    // it matches by tag alone.
    TQuickMenuItem* Other = AddRadio(Root, u"other", 3, 7);
    EXPECT_EQ(Root.GetRadioValue(1), 0); // none checked, though the items carry tags

    Root.SetRadioValue(1, 7);
    EXPECT_TRUE(Mid->Checked());
    EXPECT_FALSE(Other->Checked());
    EXPECT_EQ(Root.GetRadioValue(1), 7);
    Root.SetRadioValue(1, 99); // no such tag: nothing changes
    EXPECT_EQ(Root.GetRadioValue(1), 7);
    Other->SetChecked(true);
    EXPECT_EQ(Root.GetRadioValue(1), 7); // another group's check stays its own

    // The checked one ignores a click; the others click as usual.
    Low->AutoCheck = Mid->AutoCheck = true;
    // Mid is already checked, so the click neither runs the handler nor unchecks it.
    Mid->Click();
    EXPECT_TRUE(Clicks.empty());
    EXPECT_TRUE(Mid->Checked());
    // Low checks itself and thereby unchecks mid, which moves the group's value from 7 to 5.
    Low->Click();
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"low"}));
    EXPECT_EQ(Root.GetRadioValue(1), 5);
}

TEST(QuickMenuItem, AFlaggedShortcutReachesItsItemUnderAHiddenParent)
{
    for (TQuickMenuItemFlags Flags : {TQuickMenuItemFlags(0), TQuickMenuItemFlags(qmfClickIfInvisible)}) {
        TPopupMenu Menu(nullptr);
        std::vector<std::u16string> Clicks;
        TQuickMenuItem* File = AddQuickItem(Menu.Items(), u"file", &Clicks);
        File->SetVisible(false);
        TQuickMenuItem* Reload = AddQuickItem(*File, u"reload", &Clicks);
        Reload->ShortCut = ShortCut(VK_F1, 0);
        Reload->Flags = Flags;
        TMessage Key{WM_KEYDOWN, VK_F1, 0};
        // The parent is hidden, so without the flag the key finds nothing and no handler runs.
        // With it the click starts at the hidden parent and then reaches the item, which is why
        // both captions are logged.
        EXPECT_EQ(Menu.IsShortCut(Key), Flags != 0);
        EXPECT_EQ(Clicks, Flags ? (std::vector<std::u16string>{u"file", u"reload"}) : std::vector<std::u16string>{});
    }
}

TEST(QuickMenuItem, NewItemsMovesAndChecksThatKeepTheMenuOpen)
{
    TQuickMenuItem Root(nullptr), Other(nullptr);
    int32_t Clicked = 0;
    // A negative position appends: "a" gives a, "b" at 0 gives b, a, and "c" at -5 gives b, a, c.
    TQuickMenuItem* A = Root.InsertNewItem(-1, u"a", [&](TObject&) { ++Clicked; });
    TQuickMenuItem* B = Root.InsertNewItem(0, u"b", nullptr);
    TQuickMenuItem* C = Root.InsertNewItem(-5, u"c", nullptr);
    ASSERT_EQ(Root.Count(), 3);
    EXPECT_EQ(Root.Items(0), B);
    EXPECT_EQ(Root.Items(1), A);
    EXPECT_EQ(Root.Items(2), C);
    EXPECT_EQ(A->Owner(), nullptr);
    A->Click();
    EXPECT_EQ(Clicked, 1);

    // The move takes the item out of its old parent first, so Root drops from 3 items to 2.
    A->MoveTo(Other, 0);
    EXPECT_EQ(A->Parent(), &Other);
    EXPECT_EQ(Root.Count(), 2);

    B->AutoCheck = true;
    // A plain item has no Flags field, so the call below must pass over it even though it checks
    // itself.
    auto* Plain = new TMenuItem(nullptr);
    Plain->AutoCheck = true;
    Root.Add(Plain);
    Root.MakeAllChecksNotClose();
    EXPECT_EQ(B->Flags, qmfNoClose);
    EXPECT_EQ(C->Flags, 0); // no auto-check
}

TEST(QuickMenuItem, AChainIsClickedFromTheOutermostItemAndStopsWhereOneIsDisabled)
{
    TPopupMenu Menu(nullptr);
    std::vector<std::u16string> Clicks;
    TQuickMenuItem* Tools = AddQuickItem(Menu.Items(), u"tools", &Clicks);
    TQuickMenuItem* Recent = AddQuickItem(*Tools, u"recent", &Clicks);
    TQuickMenuItem* Song = AddQuickItem(*Recent, u"song", &Clicks);
    ClickMenuItemChain(*Song);
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"tools", u"recent", u"song"}));
    Clicks.clear();
    // The chain runs from the outside in and ends at the disabled item: "tools" has been clicked
    // by then, while "recent" and the enabled "song" below it are not.
    Recent->Enabled = false;
    ClickMenuItemChain(*Song);
    EXPECT_EQ(Clicks, (std::vector<std::u16string>{u"tools"}));
}

TEST(QuickPopupMenu, ItsItemsAreQuickItemsAndItsOptionsStartAsScrollAndFade)
{
    TQuickPopupMenu Menu(nullptr);
    EXPECT_NE(dynamic_cast<TQuickMenuItem*>(&Menu.Items()), nullptr);
    // Two bits, 0x10 and 0x4. The click-outside option adds 0x20 to make 0x34, and switching it
    // off must leave the other two in place.
    EXPECT_EQ(Menu.Options(), 0x14);
    EXPECT_EQ(Menu.GetHandle(), 0u);
    EXPECT_EQ(Menu.ColumnWidth(), 0);
    EXPECT_EQ(Menu.PopupItem(), nullptr);

    SetPopupClickAnyOutside(&Menu, true);
    EXPECT_EQ(Menu.Options(), 0x34);
    SetPopupClickAnyOutside(&Menu, false);
    EXPECT_EQ(Menu.Options(), 0x14);
    TPopupMenu Plain(nullptr);
    SetPopupClickAnyOutside(&Plain, true); // not a vector menu: nothing to set

    int32_t Popups = 0;
    Menu.OnPopup = [&](TObject& Sender) {
        EXPECT_EQ(&Sender, &Menu);
        EXPECT_FALSE(Menu.HasDragged());
        ++Popups;
    };
    // The qualified name calls the base class's Popup even where the menu has its own, so OnPopup
    // is tested without the menu's own way of opening.
    Menu.TPopupMenu::Popup(10, 20);
    EXPECT_EQ(Popups, 1);
}
