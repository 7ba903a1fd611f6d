#pragma once
// Posting window messages from threads that may not lock or allocate, as PostMessage does: the
// MIDI callbacks. One relay thread posts them in order.
#include "platform/win/WinTypes.h"

// Starts the relay thread; call it before a callback may post.
void PrepareMessageRelay();
// Any thread. False when the relay's ring is full (the message is lost).
bool RelayPostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept;
