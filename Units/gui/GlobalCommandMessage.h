#pragma once
// The global command that controllers and plugins send to the window in front: WParam the
// command number, LParam its value; a window that knows the command answers 1.
#include "platform/win/Messages.h"

constexpr UINT WM_GLOBALCOMMAND = 1407;
