/*
 * Loads the ReWire device library from a folder below the running module and calls one export in
 * it with the path of the ReWire system library. The folder comes from asking the dynamic loader
 * which module holds this code, and the library stays loaded just for that call. An unknown
 * folder, an absent file or a failed load ends the work without an error.
 */
#include "engine/files/VNRW_Intf.h"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <filesystem>

#include "Units/base/QVLibrary.h"
#include "platform/win/CodePage.h"

namespace {

using TInstallReWireDllW = void (*)(const char16_t* ReWireLibPath);

// The folder of the library (or program) this code is linked into, with its trailing "/".
std::u16string OwnModuleFolder()
{
    Dl_info Info;
    if (!dladdr(reinterpret_cast<const void*>(&InstallReWireDll), &Info) || !Info.dli_fname)
        return {};
    std::string Path = Info.dli_fname;
    if (Path.find('/') == std::string::npos) {
        // the program itself, started by a bare name
        char Exe[4096];
        // readlink adds no terminating zero, so N alone bounds the text taken below.
        const ssize_t N = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
        if (N <= 0)
            return {};
        Path.assign(Exe, size_t(N));
    }
    return Utf8ToUtf16(Path.substr(0, Path.rfind('/') + 1));
}

} // namespace

void InstallReWireDll(const std::u16string& ReWireLibPath)
{
    const std::u16string Folder = OwnModuleFolder();
    if (!Folder.empty())
        InstallReWireDllFrom(Folder, ReWireLibPath);
}

void InstallReWireDllFrom(const std::u16string& Folder, const std::u16string& ReWireLibPath)
{
    const std::string DeviceLib = Utf16ToUtf8(Folder + u"System/Plugin/ReWire/" + LinuxLibraryName(u"VNReWire.dll"));
    // With an error_code, exists answers false on an error where the other overload would throw.
    std::error_code Ignored;
    if (!std::filesystem::exists(DeviceLib, Ignored))
        return;
    void* Lib = dlopen(DeviceLib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Lib)
        return;
    std::exception_ptr Raised;
    TInstallReWireDllW Install = nullptr;
    if (BindEntry(Lib, "InstallReWireDllW", Install)) {
        try {
            Install(ReWireLibPath.c_str());
        } catch (...) {
            Raised = std::current_exception();
        }
    }
    dlclose(Lib);
    if (Raised)
        std::rethrow_exception(Raised);
}
