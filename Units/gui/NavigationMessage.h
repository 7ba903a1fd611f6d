#pragma once
// The framework's navigation message, which controller scripts send to the focused window:
// WParam the code (1 and 7 step through items by the direction in LParam, 91 drops a selector
// down when LParam is not 0); a window that handles the code answers 1.
#include "platform/win/Messages.h"

constexpr UINT WM_NAVIGATE = WM_USER + 590;
constexpr WPARAM NavigateStep = 1, NavigateStepAlt = 7, NavigateDropDown = 91;
