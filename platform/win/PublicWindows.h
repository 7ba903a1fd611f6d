#pragma once
// Top-level windows that other processes of the same user reach: a second start of the program
// finds the running main window by its class and hands it a file, and other programs drive it
// with registered messages. The owner publishes a window of a public class; it then listens on
// a socket named after the class in the user's runtime folder until it is unpublished or
// destroyed. FindWindow (WindowTree.h) in another process returns a proxy handle for it, on which
// SendMessage carries WM_COPYDATA and registered messages (by name: numbers differ between
// processes) and waits for the answer at most ProxyReplyTimeoutMs; SetForegroundWindow and
// ShowWindow(SW_RESTORE) ask the owner to restore its window and bring it to the user. Other
// calls on a proxy fail as on a window that does not exist.
//
// After SendMessage, SetForegroundWindow or ShowWindow on a proxy, GetLastError (LastError.h)
// says how it went: ERROR_SUCCESS, ERROR_TIMEOUT (no answer in time), ERROR_NOT_SUPPORTED (a
// message a proxy cannot carry), ERROR_INVALID_PARAMETER (no block, or one over 64 KiB) or
// ERROR_INVALID_WINDOW_HANDLE (the owner is gone or refused the request).
//
// The owner's side: WM_COPYDATA arrives as a sent message with WParam 0 (the sender's windows are
// not this process's) and a COPYDATASTRUCT whose cbData is the length received; a registered
// message arrives with its WParam and LParam, and only when this process registered its name.
// Only peers of the same user are served.
#include <string>

#include "platform/win/WinTypes.h"

constexpr UINT ProxyReplyTimeoutMs = 5000;

// Marks a registered class public, so that its top-level windows may be published. False when
// the class is not registered or its name cannot name a socket file.
bool RegisterPublicClass(const std::string& ClassName);
bool IsPublicClass(const std::string& ClassName);

// On the window's thread. False when the window is no top-level window of a public class, when a
// running process already holds the class's name (this window then stays unpublished), or when
// the socket cannot be made. A name left by a process that ended without unpublishing is taken
// over. Publishing a published window again is true.
bool PublishWindow(HWND Wnd);
// Stops listening and removes the socket; destroying the window does the same.
void UnpublishWindow(HWND Wnd);
bool IsWindowPublished(HWND Wnd);
