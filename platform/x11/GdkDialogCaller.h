#pragma once
// The caller of a GTK dialog: its thread goes on with its own messages in a loop of its own while
// the dialog is up on the display thread, and the dialog's reports reach it as calls posted to a
// hidden window of the core.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/win/WinTypes.h"

typedef struct _GtkWidget GtkWidget;

namespace gdkdesk {

class TGdkDisplayThread;

// Made on the caller's thread; runs the calls posted to it there.
HWND MakeCallerWindow();
// From any thread: Call runs on the caller's thread (dropped when the window is gone).
void PostToCaller(HWND Caller, std::function<void()> Call);
// Drops the calls that came after the answer, and the window.
void CloseCallerWindow(HWND Caller);

// The caller's messages until Done holds: true. When the program quits first, the Dialog of the
// Chooser (which it keeps alive until then) is destroyed on the display thread, the quit reaches
// the outer loop, and the answer is false.
bool AwaitDialog(TGdkDisplayThread& Display, std::shared_ptr<void> Chooser, const std::atomic<bool>& Done,
                 GtkWidget*& Dialog);

} // namespace gdkdesk
