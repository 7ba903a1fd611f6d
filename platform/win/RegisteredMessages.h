#pragma once
// Message numbers registered by name, shared by every module of the process: the same name
// (compared without regard to ASCII case) always gives the same number, from 0xC000 to 0xFFFF.
#include <string_view>

#include "platform/win/WinTypes.h"

constexpr UINT FirstRegisteredMessage = 0xC000;
constexpr UINT LastRegisteredMessage = 0xFFFF;

// 0 when Name is empty or every number is taken.
UINT RegisterWindowMessage(std::u16string_view Name);
