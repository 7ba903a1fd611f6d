#pragma once
// A window's pixels as they stand in its top-level window's back buffer: a child window paints
// there, so another window over it on the desktop does not spoil the copy, and it works headless.
#include <cstdint>
#include <memory>

#include "platform/win/WinTypes.h"

class TDIB;

// Its window rectangle in a 24-bit picture of that PPI; nullptr for a window of no size, one
// that is hidden or one still waiting to paint.
std::unique_ptr<TDIB> CopyWindowPicture(HWND Wnd, int32_t PPI);
