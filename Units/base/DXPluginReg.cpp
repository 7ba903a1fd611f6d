#include "Units/base/DXPluginReg.h"

#include <dlfcn.h>

HRESULT RegisterServerDLL(const std::string& FileName, bool Unregister)
{
    void* Library = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Library)
        return E_FAIL;
    using TEntry = HRESULT (*)();
    auto Entry = reinterpret_cast<TEntry>(dlsym(Library, Unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    const HRESULT Result = Entry ? Entry() : E_NOTIMPL;
    dlclose(Library);
    return Result;
}
