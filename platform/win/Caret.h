#pragma once
// The thread's caret: which window owns it and how many times it is hidden. Hiding and showing
// nest; a caret is made hidden, and shows once every hiding has been undone. Its owner draws it;
// its position (the owner's client coordinates) tells input methods where text goes.
#include "platform/win/WinTypes.h"

// Replaces the thread's caret by a hidden one of Wnd; false when Wnd is no window.
bool CreateCaret(HWND Wnd);
// False when the thread has no caret.
bool DestroyCaret();
// Wnd nullptr: the thread's caret whatever its window. False without a caret of Wnd; ShowCaret
// also when the caret is not hidden.
bool HideCaret(HWND Wnd);
bool ShowCaret(HWND Wnd);
// False when the thread has no caret; a new caret starts at (0, 0).
bool SetCaretPos(int32_t X, int32_t Y);
bool GetCaretPos(TPoint& Point);
