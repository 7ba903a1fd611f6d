/*
 * Checks menu items as a tree and as a popup menu, from radio groups and ownership to separator
 * reduction, owner drawing and context menus. Most tests need no window: they build a menu on the
 * stack, append items with AddMenuItem, and read back the tree or the log that the click handlers
 * fill. Those items have no owner, so the tree they are added to frees them unless a test removes
 * or deletes them first. The context menu test uses a form and a menu that records where it was
 * shown.
 */
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/tests/ControlFixture.h"

using namespace vcltest;

namespace {

// An item appended under Parent, its clicks logged by caption.
TMenuItem* AddMenuItem(TMenuItem& Parent, const std::u16string& Caption, std::vector<std::u16string>* Log = nullptr)
{
    auto* Item = new TMenuItem(nullptr);
    Item->Caption = Caption;
    // The handler keeps the pointer, so the log must outlive the last click. A "+" after the
    // caption means the item was already checked when its handler ran.
    if (Log)
        Item->OnClick = [Log](TObject& Sender) {
            auto& I = static_cast<TMenuItem&>(Sender);
            Log->push_back(I.Caption + (I.Checked() ? u"+" : u""));
        };
    Parent.Add(Item);
    return Item;
}

// The captions the line reduction leaves shown.
std::u16string ShownCaptions(const TMenuItem& Parent)
{
    // Joins the visible captions with single spaces, so A, a line and B read as "A - B".
    std::u16string Out;
    for (int32_t I = 0; I < Parent.Count(); ++I)
        if (Parent.Items(I)->Visible())
            Out += (Out.empty() ? u"" : u" ") + Parent.Items(I)->Caption;
    return Out;
}

// A popup menu that records where it was asked to show.
class TRecordingPopupMenu : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    std::vector<TPoint> Shown;
    void Popup(int32_t X, int32_t Y) override
    {
        // The base call comes first because it sets the popup point that is recorded next.
        TPopupMenu::Popup(X, Y);
        Shown.push_back(PopupPoint());
    }
};

class Menus : public ControlTest {};

} // namespace

TEST(MenuItems, RadioGroupsAndAutoCheck)
{
    TPopupMenu Menu(nullptr);
    std::vector<std::u16string> Log;
    TMenuItem* Low = AddMenuItem(Menu.Items(), u"low", &Log);
    TMenuItem* Mid = AddMenuItem(Menu.Items(), u"mid", &Log);
    TMenuItem* High = AddMenuItem(Menu.Items(), u"high", &Log);
    TMenuItem* Other = AddMenuItem(Menu.Items(), u"other", &Log);
    for (TMenuItem* Radio : {Low, Mid, High}) {
        Radio->SetGroupIndex(1);
        Radio->SetRadioItem(true);
        Radio->AutoCheck = true;
    }
    Other->SetGroupIndex(2);
    Other->SetRadioItem(true);
    Other->SetChecked(true);
    Low->SetChecked(true);

    // Clicking a radio item checks it before its handler runs and unchecks its group only.
    Mid->Click();
    EXPECT_EQ(Log, std::vector<std::u16string>{u"mid+"});
    EXPECT_FALSE(Low->Checked());
    EXPECT_TRUE(Other->Checked());
    // Checking an item from code clears its group just as a click does.
    High->SetChecked(true);
    EXPECT_FALSE(Mid->Checked());

    // A plain auto-check item toggles each click; a disabled one neither toggles nor runs.
    TMenuItem* Loop = AddMenuItem(Menu.Items(), u"loop", &Log);
    Loop->AutoCheck = true;
    Loop->Click();
    Loop->Click();
    // The handler sees the state after the toggle: checked on the first click, unchecked on the
    // second.
    EXPECT_EQ(Log, (std::vector<std::u16string>{u"mid+", u"loop+", u"loop"}));
    Loop->Enabled = false;
    Loop->Click();
    EXPECT_FALSE(Loop->Checked());
    EXPECT_EQ(Log.size(), 3u);

    // Joining a group with a checked radio item in it leaves one checked.
    Other->SetGroupIndex(1);
    EXPECT_TRUE(Other->Checked());
    EXPECT_FALSE(High->Checked());
}

TEST(MenuItems, GroupIndexesMayNotFallBehindEarlierItems)
{
    TMainMenu Menu(nullptr);
    TMenuItem* First = AddMenuItem(Menu.Items(), u"first");
    TMenuItem* Second = AddMenuItem(Menu.Items(), u"second");
    // Group indexes may not decrease from one item to the next, so raising the first to 3 pulls
    // the second up from 0.
    First->SetGroupIndex(3);
    EXPECT_EQ(Second->GroupIndex(), 3); // later items are raised to it
    auto* Late = new TMenuItem(nullptr);
    Late->SetGroupIndex(1);
    Menu.Items().Add(Late); // joins the group before it
    EXPECT_EQ(Late->GroupIndex(), 3);
    // Adding an item adjusts its index quietly, but asking for 2 behind an item at 3 is an error.
    EXPECT_THROW(Second->SetGroupIndex(2), EMenuError);
    auto* Early = new TMenuItem(nullptr);
    // Inserted at the front with 4, the item raises those behind it, so First goes from 3 to 4.
    Early->SetGroupIndex(4);
    Menu.Items().Insert(0, Early);
    EXPECT_EQ(First->GroupIndex(), 4);

    // A derived item may drop the rule.
    struct TLenientItem : TMenuItem {
        using TMenuItem::TMenuItem;
        void VerifyGroupIndex(int32_t, uint8_t) override {}
    };
    TLenientItem Lenient(nullptr);
    AddMenuItem(Lenient, u"a")->SetGroupIndex(5);
    EXPECT_NO_THROW(AddMenuItem(Lenient, u"b")->SetGroupIndex(1));
}

TEST(MenuItems, TreeEditsAndErrors)
{
    TPopupMenu Menu(nullptr);
    TMenuItem* A = AddMenuItem(Menu.Items(), u"a");
    TMenuItem* B = AddMenuItem(Menu.Items(), u"b");
    TMenuItem* Sub = AddMenuItem(*B, u"sub");
    // A nested item finds its menu through its parents.
    EXPECT_EQ(Sub->GetParentMenu(), &Menu);
    EXPECT_EQ(B->MenuIndex(), 1);
    B->SetMenuIndex(0);
    EXPECT_EQ(Menu.Items().Items(0), B);
    EXPECT_EQ(A->MenuIndex(), 1);
    EXPECT_THROW(Menu.Items().Insert(0, Sub), EMenuError); // already has a parent
    // The index lies past the end, so the item never gets a parent. It is owned by the menu, which
    // therefore still frees it.
    EXPECT_THROW(Menu.Items().Insert(5, new TMenuItem(&Menu)), EMenuError);
    EXPECT_THROW(Menu.Items().Items(7), EMenuError);

    // Taken out, an item is no longer the menu's; freed, its children go with it.
    Menu.Items().Remove(A);
    EXPECT_EQ(A->Parent(), nullptr);
    EXPECT_EQ(A->GetParentMenu(), nullptr);
    // Once removed, the item has neither parent nor owner, so the test has to delete it.
    delete A;
    // Deleting B takes it out of the menu and frees Sub with it, which leaves the menu empty and
    // its handles 0.
    delete B;
    EXPECT_EQ(Menu.Items().Count(), 0);
    EXPECT_EQ(Menu.Items().GetHandle(), 0u);
    EXPECT_EQ(Menu.GetHandle(), 0u);
}

TEST(MenuItems, DesignedItemsGoWithEitherTheirOwnerOrTheirMenu)
{
    auto* Form = new TComponent(nullptr);
    auto* Menu = new TPopupMenu(Form);
    auto* File = new TMenuItem(Form);
    auto* Open = new TMenuItem(Form);
    Menu->Items().Add(File);
    File->Add(Open);
    // The menu and both items count, since an item registers with its owner whatever its parent
    // is.
    EXPECT_EQ(Form->ComponentCount(), 3);
    delete Open; // the owner's turn first: it leaves its parent
    EXPECT_EQ(File->Count(), 0);
    delete Menu; // the menu's turn: its items leave their owner
    // Freeing the menu also freed File, which had to leave the owner's list; otherwise deleting
    // Form would free it a second time.
    EXPECT_EQ(Form->ComponentCount(), 0);
    delete Form;
}

TEST(MenuItems, CommandsAreUniqueAndFindTheirItems)
{
    TPopupMenu Menu(nullptr);
    std::vector<std::u16string> Log;
    TMenuItem* Edit = AddMenuItem(Menu.Items(), u"edit", &Log);
    TMenuItem* Undo = AddMenuItem(*Edit, u"undo", &Log);
    TMenuItem* Redo = AddMenuItem(*Edit, u"redo", &Log);
    Redo->ShortCut = ShortCut('Y', ssCtrl);
    EXPECT_NE(Undo->Command(), Redo->Command());
    // Commands and shortcuts are both plain numbers, so the kind argument tells FindItem which of
    // the two to match.
    EXPECT_EQ(Menu.FindItem(Redo->Command(), TFindItemKind::fkCommand), Redo);
    EXPECT_EQ(Menu.FindItem(ShortCut('Y', ssCtrl), TFindItemKind::fkShortCut), Redo);
    EXPECT_TRUE(Menu.DispatchCommand(Undo->Command()));
    // Dispatching by command runs the item's own handler; its parent Edit logs nothing.
    EXPECT_EQ(Log, std::vector<std::u16string>{u"undo"});

    // A freed item's number is not the next one handed out, so a stale command finds nothing.
    const uint16_t Gone = Undo->Command();
    delete Undo;
    TMenuItem* Next = AddMenuItem(*Edit, u"next", &Log);
    EXPECT_NE(Next->Command(), Gone);
    EXPECT_FALSE(Menu.DispatchCommand(Gone));
    EXPECT_EQ(Log.size(), 1u);
}

TEST(MenuItems, LineReduction)
{
    // A bare "-" is a plain line, and "-Text" is a heading. A plain line stays only between shown
    // items, and a heading only with something shown under it. In A, line, hidden X, line, B the
    // two lines meet once X is skipped, so one of them goes and "A - B" remains.
    struct TCase {
        const char* Name;
        std::vector<std::u16string> Captions; // "!" first: hidden by the program
        std::u16string Shown;
    } Cases[] = {
        {"leading, doubled and trailing lines go", {u"-", u"A", u"-", u"-", u"B", u"-"}, u"A - B"},
        {"a heading stays at the top", {u"-Head", u"A", u"-", u"B"}, u"-Head A - B"},
        {"a line before a heading goes", {u"A", u"-", u"-Head", u"B"}, u"A -Head B"},
        {"a heading over nothing goes", {u"A", u"-Empty", u"-Head", u"B"}, u"A -Head B"},
        {"hidden items leave lines doubled", {u"A", u"-", u"!X", u"-", u"B"}, u"A - B"},
        {"a hidden line parts nothing", {u"A", u"-", u"!-Gone", u"B"}, u"A - B"},
        {"nothing shown before", {u"!A", u"-", u"B"}, u"B"},
        {"only lines", {u"-", u"-Head", u"-"}, u""},
    };
    for (const TCase& C : Cases) {
        TPopupMenu Menu(nullptr);
        for (const std::u16string& Caption : C.Captions) {
            // The mark is cut off before the caption is set, so it never counts as text. Captions
            // in the table must not be empty, as the first character is read.
            bool Hidden = Caption[0] == u'!';
            AddMenuItem(Menu.Items(), Hidden ? Caption.substr(1) : Caption)->SetVisible(!Hidden);
        }
        Menu.Items().RethinkLines();
        EXPECT_EQ(ShownCaptions(Menu.Items()), C.Shown) << C.Name;
    }
}

TEST(MenuItems, LineReductionFollowsItemsAndCanBeSwitchedOff)
{
    TPopupMenu Menu(nullptr);
    AddMenuItem(Menu.Items(), u"A");
    AddMenuItem(Menu.Items(), u"-");
    TMenuItem* X = AddMenuItem(Menu.Items(), u"X");
    AddMenuItem(Menu.Items(), u"-");
    AddMenuItem(Menu.Items(), u"B");
    X->SetVisible(false);
    // The result tells whether any line changed: true here and when the line comes back, false
    // when the call is repeated with nothing new.
    EXPECT_TRUE(Menu.Items().RethinkLines());
    EXPECT_EQ(ShownCaptions(Menu.Items()), u"A - B");
    X->SetVisible(true); // the line it parted shows again
    EXPECT_TRUE(Menu.Items().RethinkLines());
    EXPECT_EQ(ShownCaptions(Menu.Items()), u"A - X - B");
    EXPECT_FALSE(Menu.Items().RethinkLines());

    // Off for the menu: every line as the program set it, unless an item asks for it again.
    X->SetVisible(false);
    // The reduction runs once more while still automatic, so a line is hidden when the mode
    // changes. Manual mode then has to bring it back, which gives "A - - B".
    Menu.Items().RethinkLines();
    Menu.AutoLineReduction = maManual;
    Menu.Items().RethinkLines();
    EXPECT_EQ(ShownCaptions(Menu.Items()), u"A - - B");
    // The setting on the root item outweighs the manual one on the menu.
    Menu.Items().AutoLineReduction = maAutomatic;
    Menu.Items().RethinkLines();
    EXPECT_EQ(ShownCaptions(Menu.Items()), u"A - B");

    // A sub-menu follows its parent.
    TMenuItem* Sub = AddMenuItem(*X, u"-");
    AddMenuItem(*X, u"s");
    Menu.Items().AutoLineReduction = maManual;
    X->RethinkLines();
    EXPECT_TRUE(Sub->Visible());
    X->AutoLineReduction = maAutomatic;
    X->RethinkLines();
    EXPECT_FALSE(Sub->Visible());
}

TEST(MenuItems, LinesAndHotkeys)
{
    TMenuItem Item(nullptr);
    // A leading "-" makes a line with or without text after it; an empty caption is not a line.
    for (auto [Caption, Line] : {std::pair{u"-", true}, {u"-Audio", true}, {u"Audio", false}, {u"", false}}) {
        Item.Caption = Caption;
        EXPECT_EQ(Item.IsLine(), Line) << Item.Caption.size();
    }
    struct TCase {
        std::u16string Caption;
        char16_t Hotkey;
    } Cases[] = {{u"&File", u'F'}, {u"Save && &quit", u'q'}, {u"A&&B", 0}, {u"End&", 0}, {u"Plain", 0}};
    for (const TCase& C : Cases)
        EXPECT_EQ(GetHotkey(C.Caption), C.Hotkey);
}

TEST(MenuItems, OwnerDrawingPrefersTheAdvancedHandler)
{
    TMenuItem Item(nullptr);
    TCanvas Canvas;
    std::vector<std::string> Log;
    // Without a handler the result is false, which tells the caller that nothing was drawn.
    EXPECT_FALSE(Item.DrawOwnerDrawn(Canvas, {0, 0, 10, 10}, odSelected));
    Item.OnDrawItem = [&](TObject&, TCanvas&, TRect R, bool Selected) {
        Log.push_back("plain " + std::to_string(R.Right) + (Selected ? " selected" : ""));
    };
    EXPECT_TRUE(Item.DrawOwnerDrawn(Canvas, {0, 0, 10, 10}, odSelected | odDefault));
    // The plain handler stays assigned but no longer runs. This one receives the full state flags
    // instead of a single selected flag.
    Item.OnAdvancedDrawItem = [&](TObject&, TCanvas&, TRect, TOwnerDrawState State) {
        Log.push_back("advanced " + std::to_string(State));
    };
    EXPECT_TRUE(Item.DrawOwnerDrawn(Canvas, {0, 0, 10, 10}, odDisabled));
    EXPECT_EQ(Log, (std::vector<std::string>{"plain 10 selected", "advanced 4"}));

    int32_t W = 20, H = 18;
    // With no handler the sizes passed in stay as they are. A handler gets them by reference and
    // may replace or adjust them: width 20 becomes 44, and height 18 becomes 20.
    Item.MeasureItem(Canvas, W, H);
    EXPECT_EQ(W, 20);
    Item.OnMeasureItem = [](TObject&, TCanvas&, int32_t& Width, int32_t& Height) {
        Width = 44;
        Height += 2;
    };
    Item.MeasureItem(Canvas, W, H);
    EXPECT_EQ(W, 44);
    EXPECT_EQ(H, 20);
}

TEST_F(Menus, ContextMenuPopsUpTheControlsMenuAndRemembersTheControl)
{
    auto* Panel = new TWinControl(Form);
    Panel->SetBounds(20, 30, 100, 50);
    Panel->SetParent(Form);
    Form->Show();
    TRecordingPopupMenu Menu(nullptr);
    int32_t Popups = 0;
    Menu.OnPopup = [&](TObject&) { ++Popups; };
    TMenuItem* Item = AddMenuItem(Menu.Items(), u"item");
    Panel->SetPopupMenu(&Menu);

    // The message carries the screen point in its LParam. A result of 1 means the menu was shown,
    // and 0 that the message was not used.
    EXPECT_EQ(Panel->Perform(WM_CONTEXTMENU, 0, PointToLParam({140, 150})), 1);
    ASSERT_EQ(Menu.Shown.size(), 1u);
    EXPECT_EQ(Menu.Shown[0].X, 140);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(GetMenuPopupComponent(&Menu), Panel);
    // An item reports the control that its menu was opened for.
    EXPECT_EQ(GetMenuPopupComponent(Item), Panel);

    // From the keyboard the menu opens at the control's corner; without AutoPopup not at all.
    Panel->Perform(WM_CONTEXTMENU, 0, PointToLParam({-1, -1}));
    ASSERT_EQ(Menu.Shown.size(), 2u);
    EXPECT_EQ(Menu.Shown[1].X, Panel->ClientOrigin().X);
    EXPECT_EQ(Menu.Shown[1].Y, Panel->ClientOrigin().Y);
    Menu.AutoPopup = false;
    EXPECT_EQ(Panel->Perform(WM_CONTEXTMENU, 0, PointToLParam({140, 150})), 0);
    EXPECT_EQ(Menu.Shown.size(), 2u);

    // The remembered control going away leaves no reference behind.
    delete Panel;
    EXPECT_EQ(Menu.PopupComponent(), nullptr);
    EXPECT_EQ(GetMenuPopupComponent(Item), nullptr);
    // A main menu is not opened for a control, so its items have none to report.
    TMainMenu Main(nullptr);
    EXPECT_EQ(GetMenuPopupComponent(AddMenuItem(Main.Items(), u"main")), nullptr);
}
