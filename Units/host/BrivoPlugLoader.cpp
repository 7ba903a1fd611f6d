/*
 * Opens a plugin library with dlopen, binds its creation entry and calls it, so the caller ends up
 * either with both a plugin object and the handle that keeps its code mapped, or with neither. The
 * handle travels as an integer with 0 for none, and it must be freed only after the plugin object
 * is gone.
 */
#include "Units/host/BrivoPlugLoader.h"

#include <dlfcn.h>

#include "Units/base/QVLibrary.h"
#include "Units/host/BrivoHost.h"
#include "Units/host/PlugLibraryName.h"
#include "platform/win/CodePage.h"
#include "platform/win/FloatState.h"

namespace {

// dlerror()'s own text when it has one.
void SetError(std::string* ErrorText, const std::string& Fallback)
{
    // dlerror also clears the pending text, so it is called even when the caller wants no message.
    const char* Reason = dlerror();
    if (ErrorText)
        *ErrorText = Reason ? Reason : Fallback;
}

} // namespace

TBrivoPlug* LoadBrivoPlugLibrary(const std::u16string& FileName, intptr_t& LibraryHandle, intptr_t HostTag,
                                 std::string* ErrorText)
{
    LibraryHandle = 0;
    const std::string Path = Utf16ToUtf8(NativePlugLibraryFile(FileName));
    // Stands before dlopen because the library's static initialisers already run inside that call.
    TKeepFloatState KeepFloatState;
    void* Library = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Library) {
        SetError(ErrorText, Path + ": cannot be loaded");
        return nullptr;
    }
    // Drops any pending text, so that a reason reported further down comes from a step after the
    // load.
    dlerror();
    TCreatePlugInstance Create = nullptr;
    TBrivoPlug* Plugin = nullptr;
    if (!BindEntry(Library, CreatePlugInstanceName, Create))
        SetError(ErrorText, Path + ": the library has no " + CreatePlugInstanceName);
    else if (!(Plugin = Create(BrivoPlugHost, HostTag)))
        SetError(ErrorText, Path + ": the library could not create the plugin");
    if (!Plugin) {
        dlclose(Library);
        return nullptr;
    }
    LibraryHandle = reinterpret_cast<intptr_t>(Library);
    return Plugin;
}

void FreeBrivoPlugLibrary(intptr_t& LibraryHandle)
{
    if (LibraryHandle != 0)
        dlclose(reinterpret_cast<void*>(LibraryHandle));
    LibraryHandle = 0;
}
