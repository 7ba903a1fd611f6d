/*
 * Lets a thread wait for a dialog without freezing its own windows. PostToCaller wraps a call as a
 * message to a hidden window, AwaitDialog's loop dispatches it, and such a call sets Done. Each
 * call lives on the heap and is freed by the window procedure, by CloseCallerWindow, or by
 * PostToCaller when posting fails.
 */
#include "platform/x11/GdkDialogCaller.h"

#include <gtk/gtk.h>

#include <memory>

#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

// A call for the caller's thread: LParam a std::function that thread frees.
constexpr UINT DialogCallPosted = WM_USER + 198;
const char* const DialogCallerClass = "VnDialogCaller";

} // namespace

HWND MakeCallerWindow()
{
    [[maybe_unused]] static const bool Registered =
        RegisterClass(TWndClass{0, DefWindowProc, 0, 0, DialogCallerClass}) != 0;
    HWND Wnd = CreateWindowEx(0, DialogCallerClass, u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr);
    SubclassWindow(Wnd, [](HWND W, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != DialogCallPosted)
            return DefWindowProc(W, Msg, WParam, LParam);
        // Owned before it runs, so the call is freed even if it throws.
        const std::unique_ptr<std::function<void()>> Call(reinterpret_cast<std::function<void()>*>(LParam));
        (*Call)();
        return 0;
    });
    return Wnd;
}

void PostToCaller(HWND Caller, std::function<void()> Call)
{
    auto* Heap = new std::function<void()>(std::move(Call));
    if (!PostMessage(Caller, DialogCallPosted, 0, reinterpret_cast<LPARAM>(Heap)))
        delete Heap;
}

void CloseCallerWindow(HWND Caller)
{
    TMsg Msg;
    // The message carries the only pointer to its call, so these are taken out and freed before
    // the window goes.
    while (PeekMessage(Msg, Caller, DialogCallPosted, DialogCallPosted, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(Msg.lParam);
    DestroyWindow(Caller);
}

bool AwaitDialog(TGdkDisplayThread& Display, std::shared_ptr<void> Chooser, const std::atomic<bool>& Done,
                 GtkWidget*& Dialog)
{
    TMsg Msg;
    while (!Done) {
        if (!GetMessage(Msg, nullptr, 0, 0)) {
            // Capturing Chooser keeps the object that holds Dialog alive until this has run.
            // Dialog is null if the user answered in the meantime.
            Display.Post([Chooser, &Dialog] {
                if (Dialog)
                    gtk_widget_destroy(Dialog);
                Dialog = nullptr;
            });
            // This loop has swallowed the quit message, so it is posted again with the same exit
            // code for the loop outside.
            PostQuitMessage(int32_t(Msg.wParam));
            return false;
        }
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    return true;
}

} // namespace gdkdesk
