#pragma once
// Registering or unregistering a COM server library through its own entry points.
#include <string>

#include "platform/win/WinTypes.h"

constexpr HRESULT E_FAIL = HRESULT(0x80004005u);

// The library's "DllRegisterServer" (or, with Unregister, "DllUnregisterServer") result;
// E_FAIL when the library does not load, E_NOTIMPL when it lacks the entry point.
HRESULT RegisterServerDLL(const std::string& FileName, bool Unregister);
