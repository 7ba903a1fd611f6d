#pragma once
// Input as the user makes it. A backend for real windows calls these from its event source;
// headless runs script the user with them. Mouse input is routed to the window under the
// pointer (or the capture) and keys to the focus, into the queue of the window's thread.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

enum class TPointerKind { Mouse, Pen, Touch, PenWithButton };

void FeedMouseMove(TPoint Screen, TPointerKind Kind = TPointerKind::Mouse);
// Button is VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1 or VK_XBUTTON2.
void FeedMouseButton(uint16_t Button, bool Down, TPointerKind Kind = TPointerKind::Mouse);
// Delta in units of 120 per notch.
void FeedMouseWheel(int32_t Delta, bool Horizontal = false);
// A held key repeats by being fed down again.
void FeedKey(uint16_t VirtualKey, bool Down, uint8_t ScanCode = 0, bool Extended = false);
// Text typed without keys (an input method, another layout): WM_CHAR per UTF-16 unit.
void FeedText(const std::u16string& Text);
// One frame of a touch screen: each contact with its id, screen point and event
// (TOUCHEVENTF_DOWN, _MOVE or _UP); Width and Height the contact's size, 0 when unknown.
struct TTouchContactFeed {
    DWORD ID = 0;
    TPoint At;
    DWORD Event = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
void FeedTouch(const std::vector<TTouchContactFeed>& Frame);
// Another program comes to the front: the active window and the program are deactivated.
void FeedOtherProgramActivated();
