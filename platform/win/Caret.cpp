/*
 * Keeps one caret record per thread, so no locking is needed and a thread can only affect its own
 * caret. An owner must be set before any other call succeeds.
 */
#include "platform/win/Caret.h"

#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"

namespace {

struct TCaret {
    HWND Owner = nullptr; // nullptr: the thread has no caret
    int32_t HideCount = 0;
    TPoint Pos{0, 0};
};
thread_local TCaret ThreadCaret;

bool OwnsCaret(HWND Wnd) { return ThreadCaret.Owner && (!Wnd || Wnd == ThreadCaret.Owner); }

} // namespace

bool CreateCaret(HWND Wnd)
{
    if (!IsWindow(Wnd))
        return false;
    // The hide count starts at 1, so a single ShowCaret reveals the caret; after one more
    // HideCaret it takes two.
    ThreadCaret = {Wnd, 1, {0, 0}};
    return true;
}

bool DestroyCaret()
{
    if (!ThreadCaret.Owner)
        return false;
    ThreadCaret = {};
    return true;
}

bool HideCaret(HWND Wnd)
{
    if (!OwnsCaret(Wnd))
        return false;
    ++ThreadCaret.HideCount;
    return true;
}

bool ShowCaret(HWND Wnd)
{
    if (!OwnsCaret(Wnd) || ThreadCaret.HideCount == 0)
        return false;
    --ThreadCaret.HideCount;
    return true;
}

bool SetCaretPos(int32_t X, int32_t Y)
{
    if (!ThreadCaret.Owner)
        return false;
    ThreadCaret.Pos = {X, Y};
    // Passes each new position on to the window backend, even if the caret is hidden.
    WindowBackend().CaretPlaced(ThreadCaret.Owner, ThreadCaret.Pos);
    return true;
}

bool GetCaretPos(TPoint& Point)
{
    if (!ThreadCaret.Owner)
        return false;
    Point = ThreadCaret.Pos;
    return true;
}
