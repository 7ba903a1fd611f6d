// Showing a vector menu: opening and closing its windows, their opacities, the hover rule and
// timing of sub-menus, executing items, and the process-wide state of the open menu.
#include <algorithm>
#include <climits>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickPopup_RunState.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/QuickTimers.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/PopupList.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"

// Shared by all menus because the hook procedures below capture nothing and can reach the open
// menu only through a global.
TPopupMenuRun PopupMenuRun;

namespace {

constexpr int32_t SubMenuDelay = 300;             // ms until a hovered sub-menu opens
// Works out at 450 ms.
constexpr int32_t CloseDelay = SubMenuDelay * 3 / 2; // ms until a plain item closes the one open

} // namespace

// What the menu's windows ask of it.
class TQuickPopupMenu::TWindowDriver final : public IQuickMenuDriver {
public:
    // Only the reference is stored, so the menu may pass itself while still being constructed.
    explicit TWindowDriver(TQuickPopupMenu& Menu) : FMenu(Menu) {}
    void HoverWindow(TQuickPopupMenuWindow& Window) override { FMenu.HoverRule(Window); }
    void ExecuteItem(TMenuItem& Item) override { FMenu.ExecuteItem(Item, 0); }
    void CloseWindowsAbove(TQuickPopupMenuWindow& Window) override { FMenu.CloseWindowsAbove(Window); }

private:
    TQuickPopupMenu& FMenu;
};

TQuickPopupMenu::TQuickPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner), FDriver(std::make_unique<TWindowDriver>(*this))
{
}

TQuickPopupMenu::~TQuickPopupMenu()
{
    // Marked first so that UpdateOpacities returns at once while CloseWindow takes the windows
    // down.
    MarkDestroying();
    CloseWindow(nullptr);
    // Must run before Menu is cleared: RemoveHooks does nothing for a menu that is not the active
    // one.
    RemoveHooks();
    if (PopupMenuRun.Menu == this)
        PopupMenuRun.Menu = nullptr;
}

void TQuickPopupMenu::SetOptions(TQuickPopupOptions Value)
{
    FOptions = Value;
    UpdateOpacities();
}

// Shows the menu and returns only when it has closed, because MenuLoop runs inside. With
// StartItem, that item's children form the first window instead of the menu's own items.
void TQuickPopupMenu::PopupEx(int32_t X, int32_t Y, TComponent* APopupComponent, TMenuItem* StartItem)
{
    CloseActivePopupMenu();
    // Windows of this menu that are still open mean an earlier showing has not ended, so a second
    // one is refused.
    if (MenuStack.Count() > 0)
        return;
    if (APopupComponent)
        SetPopupComponent(APopupComponent);
    // Lives for one showing only; the timer methods check for null because of that.
    ItemTimer = new TQuickTimer(this);
    ItemTimer->OnTimer = [this](TObject&) { ItemTimerTick(); };
    IgnoreFirstMouseUp = false;
    SetPopupPoint({X, Y});
    // However the showing ends.
    struct TShowingEnd {
        TQuickPopupMenu& Menu;
        // Also runs on the early returns below, for a disabled StartItem or a first window that
        // could not open. The hooks go before Menu is cleared, as RemoveHooks compares against it.
        ~TShowingEnd()
        {
            Menu.RemoveHooks();
            delete Menu.ItemTimer;
            Menu.ItemTimer = nullptr;
            Menu.FPopupItem = nullptr;
            if (PopupMenuRun.Menu == &Menu)
                PopupMenuRun.Menu = nullptr;
            Screen->SetCursor(crDefault);
        }
    } End{*this};

    if (StartItem) {
        FPopupItem = StartItem;
        // The item may belong to another menu, whose own popup handling has to run with our popup
        // component. Enabled is tested afterwards, so a change made there counts.
        if (auto* Owner = dynamic_cast<TQuickPopupMenu*>(StartItem->GetParentMenu())) {
            Owner->SetPopupComponent(PopupComponent());
            Owner->DoPopup(*Owner);
        }
        if (!StartItem->Enabled)
            return;
        if (OnSelectItem)
            OnSelectItem(*this, StartItem);
    } else {
        FPopupItem = &Items();
        DoPopup(*this);
    }

    // Taken before any menu window exists; ExecuteItem gives activation back to it after opening a
    // sub-menu.
    PopupMenuRun.ActiveWnd = GetActiveWindow();
    Screen->SetCursor(crArrow);
    PopupMenuRun.LastMouse = {INT_MAX, 0};
    // Has to be set before InstallHooks, whose callbacks find the menu through it.
    PopupMenuRun.Menu = this;
    FirstWindow = OpenWindow(*FPopupItem, X, Y, 0);
    if (!FirstWindow)
        return;
    // The capture of whoever opened the menu moves to it, unless a menu bar keeps its own.
    if (!PopupMenuRun.Bar || !GetCapture()) {
        SetCapture(FirstWindow->Handle());
        // Recorded together with the capture, so that the message loop can tell grabbed mouse
        // messages and readdress them.
        PopupMenuRun.GrabWnd = FirstWindow->Handle();
    }
    ButtonDown = TMenuButton::mbNone;
    SetDragOrigin(INT_MAX, 0);
    InstallHooks();
    // Blocks until CloseWindow has emptied the stack and cleared FInMenuLoop.
    MenuLoop();
    StopItemTimer();
}

// ---------------------------------------------------------------- windows

TQuickPopupMenuWindow* TQuickPopupMenu::Window(int32_t Index) const
{
    // Callers count on null for an index out of range: below level 0, above the top window, or on
    // an empty stack.
    return MenuStack.InRange(Index) ? static_cast<TQuickPopupMenuWindow*>(MenuStack.Get(Index)) : nullptr;
}

TQuickPopupMenuWindow* TQuickPopupMenu::TopWindow() const { return Window(MenuStack.Count() - 1); }

// Child windows, such as the scroll bar, count as part of the menu; a null handle never matches.
bool TQuickPopupMenu::IsMenuWindow(HWND Wnd) const
{
    for (int32_t I = 0; I < MenuStack.Count(); ++I)
        if (TQuickPopupMenuWindow* W = Window(I);
            Wnd && W->HandleAllocated() && (W->Handle() == Wnd || IsChild(W->Handle(), Wnd)))
            return true;
    return false;
}

// Finds the window that lists Item as a row, unlike WindowOf, which finds the one that Item
// opened.
TQuickPopupMenuWindow* TQuickPopupMenu::WindowShowing(const TMenuItem& Item) const
{
    for (int32_t I = MenuStack.Count() - 1; I >= 0; --I)
        if (Window(I)->ParentItem == Item.Parent())
            return Window(I);
    return nullptr;
}

TQuickPopupMenuWindow* TQuickPopupMenu::WindowOf(const TMenuItem& Item) const
{
    for (int32_t I = 0; I < MenuStack.Count(); ++I)
        if (Window(I)->ParentItem == &Item)
            return Window(I);
    return nullptr;
}

// Creates, places and shows the window for Item's children, and puts it on top of the stack. Level
// must be the index it gets there, since the window below is looked up as Level - 1.
TQuickPopupMenuWindow* TQuickPopupMenu::OpenWindow(TMenuItem& Item, int32_t X, int32_t Y, int32_t Level)
{
    // Handlers may fill a sub-menu as it opens.
    if (&Item != &Items())
        Item.Click();
    Item.RethinkLines();
    bool AnyVisible = false;
    for (int32_t I = 0; I < Item.Count() && !AnyVisible; ++I)
        AnyVisible = Item.Items(I)->Visible();
    // Tested after Click, so items added by a handler count. Nothing has been created yet, so null
    // leaves the stack untouched.
    if (!AnyVisible)
        return nullptr;

    auto* W = new TQuickPopupMenuWindow(this);
    TQuickPopupMenuWindow* Below = Window(Level - 1);
    MenuStack.Add(W);
    W->PopupMenu = this;
    W->Driver = FDriver.get();
    W->ParentItem = &Item;
    W->SubLevel = Level;
    // A sub-menu inherits the look of the window beneath it, including what OnOpenWindow changed
    // there. The handler runs before colours and layout are taken from Prop, so its changes take
    // effect.
    W->Prop.Assign(Below ? Below->Prop : *DefaultMenuProp);
    if (OnOpenWindow)
        OnOpenWindow(*this, *W);
    const TQuickMenuProp& P = W->Prop;
    W->SetColor(P.BackColor);
    TQuickWinControl& Bar = W->ScrollBar->Control();
    Bar.SetColor(MixColors(P.LSepBackColor, P.BackColor, 128));
    Bar.QuickFont().SetColor(int32_t(P.SelBackColor));
    // Only the menu's own first window honours Alignment.
    W->LayoutWindow(X, Y, &Item == &Items() ? Alignment : paLeft);

    W->SetOpacity(P.Alpha, P.Alpha < 255);
    UpdateOpacities();
    // UpdateOpacities has just set the target, so the opacity now current is applied before the
    // window becomes visible.
    const int32_t Shown = int32_t(W->CurrentAlpha);
    W->SetOpacity(Shown, Shown < 255);
    W->ConnectAnimTimer();
    W->ShowNoActivate();

    GetCursorPos(StartPoint);
    TRect Inner = W->BoundsRect();
    InflateRectAll(Inner, -P.BorderFrameSize);
    // Sticks for the whole showing once set; PopupEx clears it. A right button held anywhere sets
    // it, a left one only when the pointer is inside the new window's frame.
    IgnoreFirstMouseUp = IgnoreFirstMouseUp || GetKeyState(VK_RBUTTON) < 0 ||
                         (GetKeyState(VK_LBUTTON) < 0 && PtInRect(Inner, StartPoint));
    // HoverRule uses this to keep the opening row selected.
    if (Below && Below->ParentItem == Item.Parent())
        Below->PoppedUpItem = &Item;
    return W;
}

// Closes W and everything above it; null means the whole menu. An empty stack or a window already
// closed is ignored, so callers may repeat the call.
void TQuickPopupMenu::CloseWindow(TQuickPopupMenuWindow* W)
{
    if (!W)
        W = Window(0);
    const int32_t Index = MenuStack.IndexOf(W);
    if (Index < 0)
        return;
    // The handler still finds W on the stack, with the windows above it open.
    if (OnCloseWindow)
        OnCloseWindow(*this, *W);
    // Each recursive call removes the current top: closing index 1 of four closes 3, then 2, then
    // 1 itself.
    while (MenuStack.Count() > Index + 1)
        CloseWindow(TopWindow());
    // Off the stack before the hover is reassigned, so TopWindow below yields a window that
    // remains.
    MenuStack.Delete(Index);

    // The capture may sit with a child of W, and must not stay with a window that is going away.
    if (W->HandleAllocated() && GetCapture() && (GetCapture() == W->Handle() || IsChild(W->Handle(), GetCapture())))
        ReleaseCapture();
    if (PopupMenuRun.GrabWnd == W->Handle())
        PopupMenuRun.GrabWnd = nullptr;
    if (W == HoverWindow) {
        HoverWindow = TopWindow();
        UpdateOpacities();
    }
    if (W == FirstWindow)
        FirstWindow = nullptr;
    // A window playing its click flash has left the menu and goes by itself.
    if (W->PopupMenu == this) {
        // Cut off before hiding, so that W can no longer call into the menu.
        W->Driver = nullptr;
        W->Hide();
        W->Release();
    }

    // The last window ends the showing: OnSelectItem gets null, and clearing FInMenuLoop lets
    // MenuLoop finish.
    if (MenuStack.Count() == 0 && FInMenuLoop) {
        if (OnSelectItem)
            OnSelectItem(*this, nullptr);
        if (PopupMenuRun.Bar)
            ReleaseCapture();
        StopItemTimer();
        RemoveHooks();
        FInMenuLoop = false;
    }
}

void TQuickPopupMenu::CloseWindowsAbove(TQuickPopupMenuWindow& W)
{
    // For the top window the next index is out of range, and nothing closes.
    if (TQuickPopupMenuWindow* Above = Window(MenuStack.IndexOf(&W) + 1); Above && &W != Above)
        CloseWindow(Above);
}

// Walks from the top down. Windows down to the hovered one keep their own Alpha, and each one
// below loses AlphaDecay, never falling under AlphaDecay itself. With Alpha 251, decay 40 and
// three windows, hovering the top gives 251, 211, 171; hovering the middle gives 251, 251, 211.
// With no hovered window nothing fades.
void TQuickPopupMenu::UpdateOpacities()
{
    if (Destroying())
        return;
    const bool Decay = MenuAnimLevel > 0 && (FOptions & poMultiAlphaBlend);
    bool Reached = false;
    int32_t A = 0;
    for (int32_t I = MenuStack.Count() - 1; I >= 0; --I) {
        TQuickPopupMenuWindow& W = *Window(I);
        // Reached is updated after this test, so the hovered window still takes its own Alpha.
        if (!Reached || !Decay)
            A = W.Prop.Alpha;
        Reached = Reached || &W == HoverWindow;
        W.SetTargetAlpha(A);
        if (Decay && Reached)
            A = std::max(A - W.Prop.AlphaDecay, W.Prop.AlphaDecay);
    }
}

// ---------------------------------------------------------------- hover

void TQuickPopupMenu::HoverRule(TQuickPopupMenuWindow& W)
{
    HoverWindow = &W;
    // A timer started from a row in another window must not open or close anything once the
    // pointer has moved here.
    if (TMenuItem* Pending = TimerItem(); Pending && Pending->Parent() != W.ParentItem)
        StopItemTimer();
    // The path to the open sub-menu stays lit.
    for (int32_t I = 0; I < MenuStack.IndexOf(&W); ++I)
        if (TQuickPopupMenuWindow& Below = *Window(I); Below.PoppedUpItem && Below.SelectedItem != Below.PoppedUpItem)
            Below.SelectItem(Below.PoppedUpItem, false, false);
    UpdateOpacities();
}

// Decides what resting on Item leads to: a row with children starts the opening delay afresh, a
// plain row may start the delay that closes the windows above.
void TQuickPopupMenu::HoverTiming(TQuickPopupMenuWindow& W, TMenuItem& Item)
{
    if (Item.Count() > 0) {
        StopItemTimer();
        StartItemTimer(Item);
        return;
    }
    // Over plain items a pending close keeps running towards its first deadline.
    int32_t V = &W != TopWindow() ? 1 : 0;
    // A pending plain row means a close is already counting, and -1 hands it the new row without
    // stopping the timer. A pending sub-menu is dropped for a close (1). 0, on the top window with
    // nothing pending, leaves the timer alone.
    if (TMenuItem* Pending = TimerItem())
        V = Pending->Count() == 0 ? -1 : 1;
    if (V > 0)
        StopItemTimer();
    if (V != 0)
        StartItemTimer(Item);
}

void TQuickPopupMenu::StartItemTimer(TMenuItem& Item)
{
    if (!ItemTimer)
        return;
    // Tag holds a bare pointer, so Item must outlive the delay or the timer must be stopped first.
    ItemTimer->Tag = reinterpret_cast<intptr_t>(&Item);
    ItemTimer->SetInterval(Item.Count() > 0 ? SubMenuDelay : CloseDelay);
    ItemTimer->SetEnabled(true);
}

void TQuickPopupMenu::StopItemTimer()
{
    if (!ItemTimer)
        return;
    ItemTimer->SetEnabled(false);
    ItemTimer->Tag = 0;
}

TMenuItem* TQuickPopupMenu::TimerItem() const
{
    return ItemTimer && ItemTimer->Enabled() ? reinterpret_cast<TMenuItem*>(ItemTimer->Tag) : nullptr;
}

void TQuickPopupMenu::ItemTimerTick()
{
    // Read before stopping, which clears Tag. Stopping makes the timer fire once per start.
    TMenuItem* Item = TimerItem();
    StopItemTimer();
    if (!Item)
        return;
    if (Item->Count() > 0)
        ExecuteItem(*Item, 0);
    else if (TQuickPopupMenuWindow* W = WindowShowing(*Item))
        CloseWindowsAbove(*W);
}

// ---------------------------------------------------------------- executing

void TQuickPopupMenu::ExecuteItem(TMenuItem& Item, uint32_t Flags)
{
    if (!IsSelectableItem(Item))
        return;
    // Null when no open window lists Item, as with a default child run by a double click on its
    // closed parent.
    TQuickPopupMenuWindow* W = WindowShowing(Item);
    if (Item.Count() > 0) {
        if (Flags & ssDouble) {
            for (int32_t I = 0; I < Item.Count(); ++I)
                if (TMenuItem& Child = *Item.Items(I); Child.Default) {
                    ExecuteItem(Child, 0);
                    // Does nothing if the child has already closed the menu; needed when the child
                    // only opened a level of its own.
                    CloseWindow(nullptr);
                    return;
                }
        }
        // A sub-menu already open is left as it is. Otherwise its siblings close first, so that
        // the new window's stack index equals SubLevel + 1.
        if (W && !WindowOf(Item)) {
            CloseWindowsAbove(*W);
            const int32_t Index = Item.MenuIndex();
            if (W->AnimateItem(Item))
                W->ItemInfos[size_t(Index)].ArrowAnimStep = 1;
            const TQuickMenuProp& P = W->Prop;
            const TRect& Row = W->ItemInfos[size_t(Index)].Bounds;
            // Raised by frame and padding so that the first row can line up with Item's: with both
            // at 2, a row top of 40 gives 36.
            const TPoint At = W->ClientToScreen(
                {Row.Right - W->XOfs + P.Border.Right, Row.Top - P.BorderFrameSize - P.Border.Top});
            OpenWindow(Item, At.X, At.Y, W->SubLevel + 1);
            DiscardMouseMoves(nullptr);
            if (IsWindow(PopupMenuRun.ActiveWnd))
                SetActiveWindow(PopupMenuRun.ActiveWnd);
        }
        return;
    }
    const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
    // The flag alone is not enough: a plain left click or the Return key still closes the menu.
    const bool KeepOpen = Quick && (Quick->Flags & qmfNoClose) && (Flags & (ssRight | ssTouch | ssPen));
    if (Flags & ssDouble) {
        // The first click of the two executed the item already.
        if (KeepOpen)
            CloseWindow(nullptr);
        return;
    }
    // Started before CloseWindow, which leaves a flashing window to finish alone.
    if (!KeepOpen && W && FancyAnimationsLevel > 0)
        W->StartClickFlash(Item);
    // The item's Click runs from the loop that takes the command: after this one has ended.
    PostMessage(PopupListWindow(), WM_COMMAND, Item.Command(), 0);
    if (!KeepOpen) {
        CloseWindow(nullptr);
    } else if (W) {
        W->InvalidateItem(Item);
        if (!(Flags & (ssTouch | ssPen))) {
            // Resets the step so that the highlight plays again as feedback on a window that stays
            // open.
            W->ItemInfos[size_t(Item.MenuIndex())].SelAnimStep = 0;
            W->AnimateItem(Item);
        }
    }
}

// ---------------------------------------------------------------- hooks

void TQuickPopupMenu::InstallHooks()
{
    // Drops handles still stored, which the assignments below would otherwise lose. Both hooks
    // watch this thread only.
    RemoveHooks();
    PopupMenuRun.CallWndHook = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int32_t Code, WPARAM WParam, LPARAM LParam) {
            // Another program became active, or this one again.
            if (reinterpret_cast<const TCwpStruct*>(LParam)->message == WM_ACTIVATEAPP)
                CloseActivePopupMenu();
            return CallNextHookEx(PopupMenuRun.CallWndHook, Code, WParam, LParam);
        },
        nullptr, GetCurrentThreadId());
    PopupMenuRun.MouseHook = SetWindowsHookEx(
        WH_MOUSE,
        [](int32_t Code, WPARAM WParam, LPARAM LParam) {
            // A press on a title bar or border of any window of this thread closes the menu.
            if (WParam == WM_NCLBUTTONDOWN || WParam == WM_NCRBUTTONDOWN || WParam == WM_NCMBUTTONDOWN)
                CloseActivePopupMenu();
            return CallNextHookEx(PopupMenuRun.MouseHook, Code, WParam, LParam);
        },
        nullptr, GetCurrentThreadId());
}

void TQuickPopupMenu::RemoveHooks()
{
    // The handles are shared, so a menu that is not the active one must leave them alone.
    if (PopupMenuRun.Menu != this)
        return;
    for (HHOOK* Hook : {&PopupMenuRun.CallWndHook, &PopupMenuRun.MouseHook})
        if (*Hook) {
            UnhookWindowsHookEx(*Hook);
            *Hook = 0;
        }
}

// ---------------------------------------------------------------- module

TQuickPopupMenu* GetActivePopupMenu() { return PopupMenuRun.Menu; }

// Closes the windows but does not wait for PopupEx to unwind. Menu stays set until then, so a
// second call can also return true.
bool CloseActivePopupMenu()
{
    TQuickPopupMenu* Menu = PopupMenuRun.Menu;
    if (!Menu)
        return false;
    Menu->CloseWindow(nullptr);
    return true;
}

void SetActiveMenuBar(TControl* Bar)
{
    PopupMenuRun.Bar = Bar;
    // A bar without a window of its own is represented by its parent's handle; with neither,
    // BarWnd stays null.
    PopupMenuRun.BarWnd = nullptr;
    if (auto* Windowed = dynamic_cast<TWinControl*>(Bar))
        PopupMenuRun.BarWnd = Windowed->Handle();
    else if (Bar && Bar->Parent())
        PopupMenuRun.BarWnd = Bar->Parent()->Handle();
}
