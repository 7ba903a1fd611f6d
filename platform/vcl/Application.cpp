/*
 * Runs the program's message loop around one hidden window. Run repeats HandleMessage, which takes
 * one message through OnMessage, the key preprocessing and the dispatch, or, with none ready,
 * takes an idle turn that may sleep. Calls from other threads come in through CheckSynchronize,
 * reached from the idle turn and from a WM_NULL posted to the hidden window. Terminate only posts
 * WM_QUIT; the flag that stops Run is set when that message is taken from the queue.
 */
#include "platform/vcl/Application.h"

#include <cstdio>
#include <utility>

#include "platform/vcl/KeyChain.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"
#include "platform/win/Keyboard.h"

TApplication* Application = nullptr;
TErrorBox ShowErrorBox;

namespace {

constexpr char ApplicationClass[] = "TApplication";
constexpr uint16_t HELP_CONTEXT = 1;

// The window that wakes the main thread for handed-over calls; read by any thread.
std::atomic<HWND> WakeWindow{nullptr};

void PostWake()
{
    // Loaded once, so the test and the post use the same handle even if the destructor clears
    // WakeWindow in between.
    if (HWND W = WakeWindow.load())
        PostMessage(W, WM_NULL, 0, 0);
}

} // namespace

std::u16string GetShortHint(const std::u16string& Hint)
{
    // Without a bar find gives npos, which substr takes as "to the end": "Open|Opens a file" gives
    // "Open", and "Open" gives itself.
    return Hint.substr(0, Hint.find(u'|'));
}

std::u16string GetLongHint(const std::u16string& Hint)
{
    const size_t Bar = Hint.find(u'|');
    return Bar == std::u16string::npos ? Hint : Hint.substr(Bar + 1);
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    TWndClass Class;
    // A further application finds the class already registered and goes straight to its window.
    if (!GetClassInfo(ApplicationClass, Class)) {
        Class.lpfnWndProc = &TApplication::WndProc;
        Class.lpszClassName = ApplicationClass;
        RegisterClass(Class);
    }
    FHandle = CreateWindowEx(0, ApplicationClass, Title, WS_POPUP, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr);
    // Messages sent while the window is being created arrive before this pointer is set, which is
    // why WndProc tests App.
    SetWindowLongPtr(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Only the first application takes the global and the wake hook. The window is stored before
    // the hook, so PostWake has a target from its first call.
    if (!Application) {
        Application = this;
        WakeWindow = FHandle;
        WakeMainThread = PostWake;
    }
}

TApplication::~TApplication()
{
    MarkDestroying();
    // The forms go while the application is whole: their windows still tell it things.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    // The hook and WakeWindow are cleared before the window goes, so a later wake finds null, not
    // a dead handle. An application that is not the global one leaves all three alone.
    if (Application == this) {
        WakeMainThread = nullptr;
        WakeWindow = nullptr;
        Application = nullptr;
    }
    DestroyWindow(FHandle);
}

LRESULT TApplication::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto* App = reinterpret_cast<TApplication*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
    // The wake-up of a handed-over call: any loop that dispatches it runs the calls, also the
    // window core's own loops (moving, sizing, dragging).
    if (Msg == WM_NULL) {
        CheckSynchronize();
        return 0;
    }
    if (App && Msg == WM_ACTIVATEAPP) {
        App->ActivateApp(WParam != 0);
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

HWND TApplication::ActiveFormHandle()
{
    HWND Handle = GetActiveWindow();
    if (OnGetActiveFormHandle)
        OnGetActiveFormHandle(Handle);
    return Handle;
}

void TApplication::Notification(TComponent& AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Keeps Run from showing a deleted form; the next CreateForm then sets a new main form.
    if (Operation == TOperation::opRemove && &AComponent == FMainForm)
        FMainForm = nullptr;
}

void TApplication::Run()
{
    if (FMainForm && ShowMainForm)
        FMainForm->Show();
    // Nothing resets FTerminated, so a Run after the quit shows the main form and returns at once.
    while (!FTerminated)
        HandleMessage();
}

bool TApplication::ProcessMessage(TMsg& Msg)
{
    if (!PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    // WM_QUIT ends here, seen neither by OnMessage nor by a window. The result is still true,
    // because a message was taken.
    if (Msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    bool Handled = false;
    if (OnMessage)
        OnMessage(Msg, Handled);
    // A key message that the preprocessing takes is not translated, so it yields no character
    // message either.
    if (!Handled && !PreProcessKeyMessage(Msg)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    // Takes no idle turn and catches nothing: an exception from a handler leaves through the
    // caller.
    TMsg Msg;
    while (ProcessMessage(Msg)) {
    }
}

void TApplication::Idle()
{
    // Starts as true, so without OnIdle the thread sleeps. A handler clears it to get another turn
    // without waiting. Calls just run by CheckSynchronize also prevent the sleep, as they may have
    // left new work. The message that ends the wait is taken by the next HandleMessage.
    bool Done = true;
    if (OnIdle)
        OnIdle(*this, Done);
    if (CheckSynchronize())
        Done = false;
    if (Done)
        WaitMessage();
}

void TApplication::HandleMessage()
{
    // One failing handler costs its message, not the program and its unsaved work.
    try {
        TMsg Msg;
        if (!ProcessMessage(Msg))
            Idle();
    } catch (const std::exception& E) {
        if (OnException)
            OnException(*this, E);
        else
            ShowException(E);
    }
}

void TApplication::ShowException(const std::exception& E)
{
    // An Exception carries UTF-16 text, used as it is; for other exceptions what() is read as
    // UTF-8.
    const auto* Own = dynamic_cast<const Exception*>(&E);
    const std::u16string Text = Own ? Own->Message : Utf8ToUtf16(E.what());
    const std::u16string Caption = Title.empty() ? u"Error" : Title;
    if (ShowErrorBox)
        ShowErrorBox(Caption, Text);
    else
        std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(Caption).c_str(), Utf16ToUtf8(Text).c_str());
}

void TApplication::Terminate()
{
    // The quit goes to the calling thread's queue, so this belongs on the thread that runs the
    // loop.
    PostQuitMessage(0);
}

void TApplication::ActivateApp(bool Value)
{
    // Repeated reports of one state are dropped, so the two events alternate. FActive starts
    // false, so a deactivation that comes first tells nothing.
    if (Value == FActive)
        return;
    FActive = Value;
    TNotifyEvent& Event = Value ? OnActivate : OnDeactivate;
    if (Event)
        Event(*this);
}

void TApplication::SetHint(const std::u16string& Value)
{
    if (Value == FHint)
        return;
    FHint = Value;
    if (OnHint)
        OnHint(*this);
}

void TApplication::DirectHint(TControl& Sender, const std::u16string& Msg)
{
    if (!OnHint)
        return;
    // Goes around SetHint, so OnHint is told even when Msg equals the kept hint.
    std::u16string Kept = std::exchange(FHint, Msg);
    TControl* KeptControl = std::exchange(FHintControl, &Sender);
    OnHint(*this);
    FHint = std::move(Kept);
    FHintControl = KeptControl;
}

bool TApplication::HelpContext(intptr_t Context)
{
    bool CallHelp = true;
    return OnHelp && OnHelp(HELP_CONTEXT, Context, CallHelp);
}

void TApplication::NormalizeTopMosts()
{
    // Calls nest and only the outermost acts: of two Normalize and two Restore calls, the first
    // strips the windows and the last brings them back.
    if (FTopMostLevel++ > 0)
        return;
    // The windows are collected before any is moved, since SetWindowPos changes the very order
    // this walk follows. The list runs from top to bottom.
    for (HWND W = GetTopWindow(nullptr); W; W = GetWindow(W, GW_HWNDNEXT))
        if (W != FHandle && IsThreadWindow(W) && IsWindowVisible(W) && (GetWindowLongPtr(W, GWL_EXSTYLE) & WS_EX_TOPMOST))
            FTopMostList.push_back(W);
    for (HWND W : FTopMostList)
        SetWindowPos(W, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TApplication::RestoreTopMosts()
{
    // A call without a matching NormalizeTopMosts does nothing, and the level never falls below
    // zero.
    if (FTopMostLevel == 0 || --FTopMostLevel > 0)
        return;
    // From the bottom up, so the topmost order comes back as it was.
    for (auto It = FTopMostList.rbegin(); It != FTopMostList.rend(); ++It)
        if (IsWindow(*It))
            SetWindowPos(*It, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FTopMostList.clear();
}
