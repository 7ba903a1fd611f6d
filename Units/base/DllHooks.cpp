/*
 * Keeps up to five function replacements in fixed slots: slot 0 is for SetErrorMode, slots 1 to 4
 * are for the message-box calls and are filled on request. InstallLoadHooks makes the hooks for
 * one module, LoadHook lends them out by slot, and RemoveLoadHooks destroys them, after which a
 * pointer from LoadHook is dangling.
 */
#include "Units/base/DllHooks.h"

#include <cstdint>

namespace {

std::unique_ptr<TApiHook> Hooks[5];

uint32_t QuietSetErrorMode(uint32_t)
{
    return 0;
}

int32_t QuietMessageBoxA(void*, const char*, const char*, uint32_t)
{
    return 0;
}

int32_t QuietMessageBoxW(void*, const char16_t*, const char16_t*, uint32_t)
{
    return 0;
}

int32_t QuietMessageBoxExA(void*, const char*, const char*, uint32_t, uint16_t)
{
    return 0;
}

int32_t QuietMessageBoxExW(void*, const char16_t*, const char16_t*, uint32_t, uint16_t)
{
    return 0;
}

void Hook(int Index, const char* Dll, const char* Function, void* Module, void* Replacement)
{
    // An occupied slot gives up its old hook only once the new one has been constructed.
    Hooks[Index] = std::make_unique<TApiHook>(Dll, Function, Module);
    Hooks[Index]->InstallHook(Replacement);
}

} // namespace

void SuppressErrorDialogs(bool) {}

void InstallLoadHooks(void* Module, bool HookMessageBoxes)
{
    Hook(0, "Kernel32.dll", "SetErrorMode", Module, reinterpret_cast<void*>(&QuietSetErrorMode));
    if (!HookMessageBoxes)
        return;
    Hook(1, "User32.dll", "MessageBoxA", Module, reinterpret_cast<void*>(&QuietMessageBoxA));
    Hook(2, "User32.dll", "MessageBoxW", Module, reinterpret_cast<void*>(&QuietMessageBoxW));
    Hook(3, "User32.dll", "MessageBoxExA", Module, reinterpret_cast<void*>(&QuietMessageBoxExA));
    Hook(4, "User32.dll", "MessageBoxExW", Module, reinterpret_cast<void*>(&QuietMessageBoxExW));
}

void RemoveLoadHooks()
{
    for (auto& H : Hooks)
        H.reset();
}

TApiHook* LoadHook(int Index)
{
    return Index >= 0 && Index < 5 ? Hooks[Index].get() : nullptr;
}
