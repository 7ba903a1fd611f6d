// The message loop of an open vector menu: it takes every message of the GUI thread, hands
// keys and mouse input to the menu, runs the idle turn and the calls of other threads while
// waiting, and lets everything else through.
#include <climits>
#include <optional>

#include "Units/gui/QuickPopup_RunState.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Caret.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr UINT WM_KEYF1 = 0x004D;

bool IsMouseInput(UINT M) { return M >= WM_MOUSEFIRST && M <= WM_MOUSELAST; }

bool IsKeyInput(UINT M) { return M >= WM_KEYDOWN && M <= WM_KEYLAST; }

LPARAM PackScreenPoint(TPoint P) { return LPARAM(uint32_t(uint16_t(P.X)) | (uint32_t(uint16_t(P.Y)) << 16)); }

// The grab brings every mouse message to the first window; the menu sees each as it would
// have come without it, addressed to what lies under the pointer (nothing outside our windows).
void UngrabMouseMessage(TMsg& Msg)
{
    const HWND Grab = PopupMenuRun.GrabWnd;
    if (!Grab || Msg.hwnd != Grab || !IsMouseInput(Msg.message) || Msg.message == WM_MOUSEWHEEL ||
        Msg.message == WM_MOUSEHWHEEL)
        return;
    const HWND Under = WindowFromPoint(Msg.pt);
    if (Under == Grab)
        return;
    Msg.hwnd = Under;
    if (!Under)
        return;
    const LRESULT Hit = SendMessage(Under, WM_NCHITTEST, 0, PackScreenPoint(Msg.pt));
    if (Hit > HTCLIENT) {
        Msg.message -= WM_MOUSEMOVE - WM_NCMOUSEMOVE;
        Msg.wParam = WPARAM(Hit) | (Msg.wParam & 0xFFFF0000);
        Msg.lParam = PackScreenPoint(Msg.pt);
        return;
    }
    TPoint Local = Msg.pt;
    ScreenToClient(Under, Local);
    Msg.lParam = PackScreenPoint(Local);
}

bool AnyModifierDown()
{
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

} // namespace

void TQuickPopupMenu::MenuLoop()
{
    if (FInMenuLoop)
        return;
    FInMenuLoop = true;
    // The caret of the control below stays hidden while the menu has the keys.
    HideCaret(nullptr);
    // Quitting while the menu is open still ends the application's loop.
    std::optional<int32_t> Quit;
    struct TLoopEnd {
        TQuickPopupMenu& Menu;
        std::optional<int32_t>& Quit;
        ~TLoopEnd()
        {
            Menu.CloseWindow(nullptr);
            ShowCaret(nullptr);
            if (Quit)
                PostQuitMessage(*Quit);
        }
    } End{*this, Quit};

    while (FInMenuLoop) {
        TMsg Msg;
        if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
            bool Done = true;
            if (Application && Application->OnIdle)
                Application->OnIdle(*this, Done);
            if (IsMainThread() && CheckSynchronize())
                Done = false;
            if (Done && FInMenuLoop)
                WaitMessage();
            continue;
        }
        UngrabMouseMessage(Msg);
        if (Msg.message == WM_QUIT)
            Quit = int32_t(Msg.wParam);
        bool Handled = false;
        if (Application && Application->OnMessage)
            Application->OnMessage(Msg, Handled);
        if (!Handled)
            LoopMessage(Msg);
        // The scroll bar and the button-up take the capture away: the grab comes back.
        if (FInMenuLoop && FirstWindow && !GetCapture()) {
            SetCapture(FirstWindow->Handle());
            PopupMenuRun.GrabWnd = FirstWindow->Handle();
        }
    }
}

void TQuickPopupMenu::LoopMessage(TMsg& Msg)
{
    switch (Msg.message) {
    case WM_CLOSE:
    case WM_QUIT:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        CloseWindow(nullptr);
        break;
    case WM_KEYF1:
        if (!AnyModifierDown())
            ShowHelp();
        return;
    default:
        if (IsKeyInput(Msg.message)) {
            KeyHandler(Msg);
            return;
        }
        if (IsMouseInput(Msg.message)) {
            MouseHandler(Msg);
            return;
        }
    }
    TranslateMessage(Msg);
    DispatchMessage(Msg);
}

void TQuickPopupMenu::ShowHelp()
{
    TQuickPopupMenuWindow* W = TopWindow();
    if (!W)
        return;
    int32_t Context = W->SelectedItem ? W->SelectedItem->HelpContext : 0;
    for (const TMenuItem* Item = W->ParentItem; Item && Context == 0; Item = Item->Parent())
        Context = Item->HelpContext;
    if (Context == 0)
        Context = HelpContext;
    if (Context != 0 && Application)
        Application->HelpContext(Context);
}
