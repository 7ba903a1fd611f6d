#pragma once
// The modal loop that moves or sizes a window with the mouse: DefWindowProc starts it for a
// left press on the caption (SC_MOVE) or a sizing border (SC_SIZE with the WMSZ_ edge). It
// holds the capture, proposes each rectangle through WM_MOVING or WM_SIZING (the handler may
// change it), keeps the tracking size limits, and ends on the button's release (which the loop
// takes, as Windows does), Escape (back where it started), Return, or a lost capture; other
// mouse input is taken too, other messages are dispatched meanwhile.
#include "platform/win/WindowTree.h"

constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;

constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
// Posted by help buttons; nothing here enters a context-help mode for it.
constexpr WPARAM SC_CONTEXTHELP = 0xF180;

constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

namespace wincore {

// Command is SC_MOVE or SC_SIZE plus the edge; Start the press in screen coordinates.
void RunMoveSizeLoop(HWND Wnd, WPARAM Command, TPoint Start);

} // namespace wincore
