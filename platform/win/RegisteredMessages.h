#pragma once
// Message numbers registered by name, shared by every module of the process: the same name
// (compared without regard to ASCII case) always gives the same number, from 0xC000 to 0xFFFF.
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

constexpr UINT FirstRegisteredMessage = 0xC000;
constexpr UINT LastRegisteredMessage = 0xFFFF;

// 0 when Name is empty or every number is taken.
UINT RegisterWindowMessage(std::u16string_view Name);
// The number of a name registered before, 0 when none is: outside requests use it, so that
// they never register names of their own.
UINT FindWindowMessage(std::u16string_view Name);
// The name a registered number was given with, empty for other numbers.
std::u16string GetWindowMessageName(UINT Msg);
