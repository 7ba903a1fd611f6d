#pragma once
// Silencing a freshly loaded plugin library: its own calls of SetErrorMode and of the four
// message-box functions become calls that do nothing. Linux libraries import none of these, so
// the hooks find nothing to patch here; libraries cannot show error boxes of the system either.
#include <memory>

#include "Units/base/ApiHook.h"

// The process's error mode already keeps the system from showing boxes. The handler that would
// end the process with exit code 0 on a null-pointer access (a crash reported as success) is not
// installed; InstallHandler is accepted and ignored.
void SuppressErrorDialogs(bool InstallHandler);
void InstallLoadHooks(void* Module, bool HookMessageBoxes);
void RemoveLoadHooks();

// The five hooks while installed (SetErrorMode, MessageBoxA, MessageBoxW, MessageBoxExA,
// MessageBoxExW); nullptr when not made.
TApiHook* LoadHook(int Index);
