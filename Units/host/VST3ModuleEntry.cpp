/*
 * Opens a module's library and runs its entry function, undoing the load if that declines.
 */
#include "Units/host/VST3ModuleEntry.h"

#include <dlfcn.h>

#include "Units/base/x32x64.h"
#include "platform/vst/VST3Intf.h"
#include "platform/win/CodePage.h"

TVST3ModuleEntry EnterVST3Module(const std::u16string& FileName, void*& Handle, std::string& LoadError)
{
    std::u16string Library = VST3BundleLibrary(FileName);
    if (Library.empty())
        Library = FileName;
    Handle = dlopen(Utf16ToUtf8(Library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        // dlerror may return null, which a std::string cannot be made from.
        const char* Why = dlerror();
        LoadError = Why ? Why : "unknown error";
        return TVST3ModuleEntry::NotLoaded;
    }
    // A library without the entry function counts as entered.
    if (auto Entry = reinterpret_cast<ModuleEntryProc>(dlsym(Handle, kModuleEntryName)); Entry && !Entry(Handle)) {
        dlclose(Handle);
        Handle = nullptr;
        return TVST3ModuleEntry::Refused;
    }
    return TVST3ModuleEntry::Entered;
}
