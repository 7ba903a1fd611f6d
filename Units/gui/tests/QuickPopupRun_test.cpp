// Showing a vector menu: keys, the controller surfaces' commands, and how the loop ends.
#include <functional>
#include <string>
#include <vector>

#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickPopup_RunState.h"
#include "Units/gui/tests/QuickPopupRunFixture.h"
#include "platform/win/Caret.h"
#include "platform/win/MouseInput.h"

namespace {

std::string Ascii(const std::u16string& S) { return std::string(S.begin(), S.end()); }

class QuickPopupRun : public QuickPopupRunTest {
protected:
    // "N Caption": the number of open windows and the top one's selection; "closed" once
    // the menu has closed.
    std::string State()
    {
        return Open.empty() ? "closed" : std::to_string(Open.size()) + " " + Ascii(SelectedIn(Open.size() - 1));
    }
    std::vector<std::string> ClickedAscii() const
    {
        std::vector<std::string> Out;
        for (const std::u16string& S : Clicked)
            Out.push_back(Ascii(S));
        return Out;
    }
};

struct TKeyCase {
    const char* Name;
    std::vector<std::u16string> Items;
    std::vector<uint16_t> Keys;
    std::string After;                // State() after the keys
    std::vector<std::string> Clicked; // once the menu has closed
};

const std::vector<std::u16string> TenItems{u"-Head", u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J"};
const std::vector<std::u16string> ThreeColumns{u"A", u"B", u"C", u"|D", u"E", u"F"};
const std::vector<std::u16string> Hotkeys{u"&Save", u"Save &As", u"&Select all"};

const TKeyCase KeyCases[] = {
    {"down without a selection: the first selectable", {u"-", u"!Off", u"A", u"B"}, {VK_DOWN}, "1 A", {}},
    {"up without a selection: the last", {u"A", u"B", u"-"}, {VK_UP}, "1 B", {}},
    {"up from the first wraps", {u"A", u"B", u"C"}, {VK_DOWN, VK_UP}, "1 C", {}},
    {"page down: 8 selectable items", TenItems, {VK_DOWN, VK_NEXT}, "1 I", {}},
    {"page down wraps past the end", TenItems, {VK_DOWN, VK_NEXT, VK_NEXT}, "1 G", {}},
    {"page up wraps past the start", TenItems, {VK_DOWN, VK_PRIOR}, "1 C", {}},
    {"home over a leading separator", {u"-", u"A", u"B", u"C"}, {VK_END, VK_HOME}, "1 A", {}},
    {"end over a disabled item and a line", {u"A", u"B", u"!C", u"-"}, {VK_END}, "1 B", {}},
    {"right to the nearest row of the next column", ThreeColumns, {VK_DOWN, VK_DOWN, VK_RIGHT}, "1 E", {}},
    {"left back", ThreeColumns, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT}, "1 B", {}},
    {"right from the last column wraps", ThreeColumns, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}, "1 B", {}},
    {"right opens the sub-menu, whose item fills it", {u">A", u"B"}, {VK_DOWN, VK_RIGHT, VK_DOWN}, "2 A1", {"A"}},
    {"left closes the sub-menu", {u">A", u"B"}, {VK_DOWN, VK_RIGHT, VK_DOWN, VK_LEFT}, "1 A", {"A"}},
    {"escape goes back one level", {u">A", u"B"}, {VK_DOWN, VK_RIGHT, VK_ESCAPE}, "1 A", {"A"}},
    {"escape on the first window ends the menu", {u">A", u"B"}, {VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, "closed", {"A"}},
    {"two hotkeys S: the first, not executed", Hotkeys, {'S'}, "1 &Save", {}},
    {"two hotkeys S: the other on the next press", Hotkeys, {'S', 'S'}, "1 &Select all", {}},
    {"two hotkeys S: and round again", Hotkeys, {'S', 'S', 'S'}, "1 &Save", {}},
    {"a single hotkey executes", Hotkeys, {'S', 'A'}, "closed", {"Save &As"}},
    {"first letters without hotkeys", {u"Open", u"Options", u"Close"}, {'O'}, "1 Open", {}},
    {"a single first letter executes", {u"Open", u"Options", u"Close"}, {'C'}, "closed", {"Close"}},
    {"keypad digits type digits", {u"1 bar", u"2 bars"}, {VK_NUMPAD0 + 2}, "closed", {"2 bars"}},
    {"enter executes the selection", {u"A", u"B"}, {VK_DOWN, VK_DOWN, VK_RETURN}, "closed", {"B"}},
    {"alt let go closes", {u"A", u"B"}, {VK_DOWN, VK_MENU}, "closed", {}},
};

} // namespace

TEST_F(QuickPopupRun, Keys)
{
    for (const TKeyCase& C : KeyCases) {
        SCOPED_TRACE(C.Name);
        Menu->Items().Clear();
        Clicked.clear();
        Build(Menu->Items(), C.Items);
        TMenuScript Script;
        for (uint16_t Key : C.Keys)
            Script.Key(Key);
        std::string After = "closed";
        Script.Then([&] { After = State(); });
        Show();
        EXPECT_EQ(After, C.After);
        EXPECT_EQ(ClickedAscii(), C.Clicked);
        EXPECT_EQ(Script.LeftOpen, C.After != "closed");
        EXPECT_FALSE(IsPopupMenuOpen());
    }
}

// The command handler of the controller surfaces reaches the open menu as key presses; C is
// selected in the middle of three columns before each command.
TEST_F(QuickPopupRun, SendPopupMenuCommand)
{
    Build(Menu->Items(), {u"A", u"B", u"|C", u"D", u"|E", u"F"});
    struct TCommandCase {
        int32_t Command, Value, Answer;
        std::string After;
    };
    const TCommandCase Cases[] = {
        {0, 1, 1, "1 D"},  {0, -1, 1, "1 B"}, {0, 0, 1, "1 C"},   {1, 1, 1, "1 D"},   {3, -1, 1, "1 B"},
        {7, 1, 1, "1 D"},  {10, 1, 1, "closed"}, {10, 0, 1, "1 C"}, {11, 1, 1, "closed"}, {11, -1, 1, "1 C"},
        {13, 1, 1, "1 B"}, {40, 1, 1, "1 B"}, {14, 1, 1, "1 D"},  {41, 1, 1, "1 D"},  {42, 1, 1, "1 A"},
        {43, 1, 1, "1 E"}, {42, 0, 1, "1 C"}, {43, -5, 1, "1 C"}, {2, 1, 0, "1 C"},   {12, 1, 0, "1 C"},
        {44, 1, 0, "1 C"}, {-1, 1, 0, "1 C"},
    };
    for (const TCommandCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Command) + ", " + std::to_string(C.Value));
        Clicked.clear();
        TMenuScript Script;
        int32_t Answer = -1;
        std::string After = "closed";
        Script.Key(VK_DOWN).Key(VK_DOWN).Key(VK_DOWN).Then([&] { Answer = SendPopupMenuCommand(C.Command, C.Value); });
        Script.Then([&] { After = State(); });
        Show();
        EXPECT_EQ(Answer, C.Answer);
        EXPECT_EQ(After, C.After);
        EXPECT_EQ(ClickedAscii(), (C.Command == 10 && C.Value > 0 ? std::vector<std::string>{"C"} : std::vector<std::string>{}));
    }
    EXPECT_EQ(SendPopupMenuCommand(0, 1), 0);
    EXPECT_EQ(SendPopupMenuCommand(42, 1), 0);
}

// Quitting while the menu is open closes it and still ends the application's loop; switching
// to another program and closing a window close it too, the application running on.
TEST_F(QuickPopupRun, QuitAndDeactivationCloseTheMenu)
{
    Build(Menu->Items(), {u"A", u"B"});
    {
        TMenuScript Script;
        Script.Key(VK_DOWN).Then([] { PostQuitMessage(3); });
        Menu->PopupEx(100, 100);
        EXPECT_FALSE(Script.LeftOpen);
        EXPECT_TRUE(Script.Played());
    }
    App->ProcessMessages();
    EXPECT_TRUE(App->Terminated());

    for (const std::function<void()>& Leave : std::vector<std::function<void()>>{
             [] { FeedOtherProgramActivated(); }, [this] { PostMessage(Main->Handle(), WM_CLOSE, 0, 0); }}) {
        TMenuScript Script;
        Script.Key(VK_DOWN).Then(Leave);
        Show();
        EXPECT_FALSE(Script.LeftOpen);
        EXPECT_TRUE(Script.Played());
        EXPECT_TRUE(Clicked.empty());
    }
}

// The control bases ask whether a menu is open before they set up touch gestures, and close
// it only when it closes on clicks anywhere outside.
TEST_F(QuickPopupRun, TheControlBasesLearnOfTheOpenMenu)
{
    Build(Menu->Items(), {u"A", u"B"});
    EXPECT_FALSE(IsPopupMenuOpen());
    for (const bool AnyOutside : {false, true}) {
        Menu->SetOptions(AnyOutside ? Menu->Options() | poClickAnyOutside : Menu->Options() & ~poClickAnyOutside);
        TMenuScript Script;
        bool Open = false, Closed = false;
        Script.Then([&] {
            Open = IsPopupMenuOpen();
            Closed = CloseClickAnyOutsidePopupMenu();
        });
        Show();
        EXPECT_TRUE(Open);
        EXPECT_EQ(Closed, AnyOutside);
        EXPECT_EQ(Script.LeftOpen, !AnyOutside);
    }
}

namespace {

// A windowed control asked for its gestures counts the askings.
class TGestureCountControl : public TQuickWinControl {
public:
    using TQuickWinControl::TQuickWinControl;
    int32_t Asked = 0;
    void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) override
    {
        ++Asked;
        TQuickWinControl::DoGetGestureOptions(Gestures, Options);
    }
};

} // namespace

// Gestures on a control outside the open menu are switched off, or close a menu that closes on
// clicks anywhere outside; on a control inside a menu window they are set up as usual and the
// menu stays open.
TEST_F(QuickPopupRun, GesturesOnControlsWhileTheMenuIsOpen)
{
    Build(Menu->Items(), {u"A", u"B"});
    struct TCase {
        bool Inside, AnyOutside;
        bool SetUp, LeftOpen;
    } Cases[] = {{false, false, false, true}, {false, true, true, false}, {true, false, true, true}, {true, true, true, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << (C.Inside ? "inside" : "outside") << (C.AnyOutside ? ", any outside" : ""));
        Menu->SetOptions(C.AnyOutside ? Menu->Options() | poClickAnyOutside : Menu->Options() & ~poClickAnyOutside);
        auto* Outside = new TGestureCountControl(Main);
        Outside->SetParent(Main);
        Outside->SetBounds(600, 600, 50, 50);
        int32_t Asked = 0;
        TMenuScript Script;
        Script.Then([&] {
            TGestureCountControl* Target = Outside;
            if (C.Inside) {
                Target = new TGestureCountControl(&Top());
                Target->SetParent(&Top());
                Target->SetBounds(2, 2, 20, 20);
            }
            TGestureNotifyStruct Notify;
            Notify.hwndTarget = Target->Handle();
            Notify.ptsLocation = Target->ClientToScreen({5, 5});
            SendMessage(Target->Handle(), WM_GESTURENOTIFY, 0, LPARAM(&Notify));
            Asked = Target->Asked;
        });
        Show();
        EXPECT_EQ(Asked > 0, C.SetUp);
        EXPECT_EQ(Script.LeftOpen, C.LeftOpen);
        delete Outside;
    }
}

// A sub-menu whose filling raises, opened by the keyboard or by hovering: every window closes,
// the hooks and the mouse grab go, and no menu counts as open.
TEST_F(QuickPopupRun, AnExceptionWhileASubMenuFillsItselfClosesEverything)
{
    Build(Menu->Items(), {u"A", u">Fill", u"B"});
    TMenuItem& Fill = *Menu->Items().Items(1);
    Fill.OnClick = [](TObject&) { throw Exception("the folder is gone"); };
    for (const bool ByHover : {false, true}) {
        SCOPED_TRACE(ByHover ? "hover" : "keys");
        TMenuScript Script;
        if (ByHover)
            Script.Then([&] { FeedMouseMove(At(Fill)); }).Wait(300);
        else
            Script.Key(VK_DOWN).Key(VK_DOWN).Key(VK_RIGHT);
        EXPECT_THROW(Show(), Exception);
        EXPECT_TRUE(Open.empty());
        EXPECT_FALSE(IsPopupMenuOpen());
        EXPECT_EQ(PopupMenuRun.CallWndHook, 0u);
        EXPECT_EQ(PopupMenuRun.MouseHook, 0u);
        EXPECT_EQ(GetCapture(), nullptr);
        Pump();
        for (int32_t I = 0; I < Menu->ComponentCount(); ++I)
            EXPECT_EQ(dynamic_cast<TQuickPopupMenuWindow*>(Menu->Components(I)), nullptr);
    }
}

// The caret of the form is hidden once while the menu runs and shown again when it closes,
// also when a sub-menu's filling raises.
TEST_F(QuickPopupRun, TheCaretIsHiddenWhileTheMenuRuns)
{
    Build(Menu->Items(), {u"A", u">Fill"});
    Menu->Items().Items(1)->OnClick = [](TObject&) { throw Exception("the folder is gone"); };
    ASSERT_TRUE(CreateCaret(Main->Handle()));
    ASSERT_TRUE(ShowCaret(Main->Handle()));
    for (const bool Raise : {false, true}) {
        SCOPED_TRACE(Raise ? "raising" : "closed");
        TMenuScript Script;
        bool HiddenOnce = false;
        // Showing it succeeds exactly once; it is hidden again for the rest of the menu.
        Script.Then([&] { HiddenOnce = ShowCaret(nullptr) && !ShowCaret(nullptr) && HideCaret(nullptr); });
        if (Raise) {
            Script.Key(VK_END).Key(VK_RIGHT);
            EXPECT_THROW(Show(), Exception);
        } else {
            Show();
        }
        EXPECT_TRUE(HiddenOnce);
        EXPECT_FALSE(ShowCaret(Main->Handle())); // shown already
    }
    DestroyCaret();
}

// A start item shows its children; a disabled one, or a menu without a visible item, shows
// nothing and returns at once. The selection is announced, and nil once the menu has closed.
TEST_F(QuickPopupRun, StartItemsAndMenusWithNothingToShow)
{
    Build(Menu->Items(), {u">Sub", u"B"});
    TMenuItem& Sub = *Menu->Items().Items(0);
    std::vector<std::string> Selected;
    Menu->OnSelectItem = [&](TObject&, TMenuItem* Item) { Selected.push_back(Item ? Ascii(Item->Caption) : "nil"); };
    int32_t Popups = 0;
    Menu->OnPopup = [&](TObject&) { ++Popups; };
    {
        TMenuScript Script;
        std::string Shown;
        Script.Key(VK_DOWN).Then([&] { Shown = State() + " in " + Ascii(Top().ParentItem->Caption); });
        Menu->PopupEx(100, 100, nullptr, &Sub);
        EXPECT_EQ(Shown, "1 Sub1 in Sub");
        EXPECT_EQ(Selected, (std::vector<std::string>{"Sub", "Sub1", "nil"}));
        EXPECT_EQ(Popups, 1);
    }
    Selected.clear();
    Sub.Enabled = false;
    {
        TMenuScript Script;
        Menu->PopupEx(100, 100, nullptr, &Sub);
        EXPECT_FALSE(Script.LeftOpen);
        EXPECT_EQ(Popups, 2);
    }
    Sub.Enabled = true;
    Sub.Items(0)->SetVisible(false);
    for (TMenuItem* Start : {&Sub, static_cast<TMenuItem*>(nullptr)}) {
        if (!Start)
            for (int32_t I = 0; I < Menu->Items().Count(); ++I)
                Menu->Items().Items(I)->SetVisible(false);
        TMenuScript Script;
        Menu->PopupEx(100, 100, nullptr, Start);
        EXPECT_FALSE(Script.LeftOpen);
        EXPECT_TRUE(Open.empty());
    }
    EXPECT_EQ(Popups, 4);
    EXPECT_TRUE(Selected.size() == 1 && Selected[0] == "Sub");
    EXPECT_FALSE(IsPopupMenuOpen());
}

// With fading menus each window below the hovered one is a decay step more transparent;
// without them, and without the option, every window keeps its own opacity.
TEST_F(QuickPopupRun, WindowsBelowTheHoveredOneFade)
{
    Build(Menu->Items(), {u">A", u"B"});
    struct TFadeCase {
        int32_t AnimLevel;
        TQuickPopupOptions Options;
        std::vector<int32_t> Opacities; // the first window's, hovering the sub-menu and then the first
    };
    const TFadeCase Cases[] = {
        {1, poMultiAlphaBlend, {211, 251}},
        {0, poMultiAlphaBlend, {255, 255}},
        {1, 0, {251, 251}},
    };
    for (const TFadeCase& C : Cases) {
        SCOPED_TRACE(C.AnimLevel * 100 + C.Options);
        MenuAnimLevel = C.AnimLevel;
        DefaultMenuProp->Default();
        Menu->SetOptions(C.Options);
        std::vector<int32_t> Seen;
        TMenuScript Script;
        Script.Key(VK_DOWN).Key(VK_RIGHT).Key(VK_DOWN).Then([&] { Seen.push_back(Open[0]->Opacity()); });
        Script.Key(VK_LEFT).Then([&] { Seen.push_back(Open[0]->Opacity()); });
        Show();
        EXPECT_EQ(Seen, C.Opacities);
    }
}
