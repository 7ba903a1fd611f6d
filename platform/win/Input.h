#pragma once
// Input, cursor, system metrics and timer periods of the window system, headless: keyboard
// input sent by the program is kept in a log, the cursor is a handle that can be set and read,
// metrics have the desktop's usual values, and timer periods are counted. A backend for real
// windows takes these over.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;

constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
// Kept beside VK_CONTROL: the extended bit of its key messages tells the right one.
constexpr uint16_t VK_LCONTROL = 0xA2;
constexpr uint16_t VK_RCONTROL = 0xA3;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;

struct TKeyInput {
    uint16_t VirtualKey = 0;
    DWORD Flags = 0; // KEYEVENTF_KEYUP for a release
    bool operator==(const TKeyInput&) const = default;
};
// The number of events taken.
UINT SendKeyboardInput(std::span<const TKeyInput> Events);
std::vector<TKeyInput> TakeSentKeyboardInput(); // the headless log, emptied

constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;
constexpr int32_t SM_CXDRAG = 68;
constexpr int32_t SM_CYDRAG = 69;
int32_t GetSystemMetrics(int32_t Index); // 0 for an unknown index

using HCURSOR = uintptr_t; // 0 is no cursor
constexpr HCURSOR IDC_ARROW = 32512;
constexpr HCURSOR IDC_WAIT = 32514;
HCURSOR SetCursor(HCURSOR Cursor); // the previous one
HCURSOR GetCursor();
// False while the cursor is hidden or suppressed (touch and pen input).
bool IsCursorShowing();
void SetCursorShowing(bool Showing);
// The show-cursor counter: showing adds one, hiding takes one away, and the cursor shows while
// it is 0 or more. Returns the new count.
int32_t ShowCursor(bool Show);

struct TTimeCaps {
    UINT wPeriodMin = 1;
    UINT wPeriodMax = 1000000;
};
bool timeGetDevCaps(TTimeCaps& Caps);
bool timeBeginPeriod(UINT Period); // false outside the supported range
bool timeEndPeriod(UINT Period);   // false without a matching begin
std::vector<UINT> ActiveTimerPeriods();
