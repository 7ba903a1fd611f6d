/*
 * Opens a library with local symbol scope, binds one of two entry points by name, runs it, and
 * releases the handle before returning the entry's result.
 */
#include "Units/base/DXPluginReg.h"

#include <dlfcn.h>

#include "Units/base/QVLibrary.h"

HRESULT RegisterServerDLL(const std::string& FileName, bool Unregister)
{
    void* Library = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Library)
        return E_FAIL;
    HRESULT (*Entry)() = nullptr;
    const HRESULT Result = BindEntry(Library, Unregister ? "DllUnregisterServer" : "DllRegisterServer", Entry)
                               ? Entry()
                               : E_NOTIMPL;
    FreeSharedDLL(Library);
    return Result;
}
