/*
 * Opens a shared library at run time and looks up its functions, turning a failure of either into
 * an exception that carries the library's description.
 */
#include "platform/dynlib/OnDemandLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

TOnDemandLibrary::TOnDemandLibrary(const char* FileName, const char* What)
    : FHandle(dlopen(FileName, RTLD_NOW | RTLD_LOCAL)), FDescription(std::string(What) + " " + FileName)
{
    if (!FHandle) {
        // dlerror clears its message once read, so it is called once.
        const char* Reason = dlerror();
        throw std::runtime_error(FDescription + " could not be loaded: " + (Reason ? Reason : "unknown reason"));
    }
}

void* TOnDemandLibrary::Symbol(const char* Name) const
{
    void* Address = dlsym(FHandle, Name);
    if (!Address)
        throw std::runtime_error(FDescription + " has no " + Name + ".");
    return Address;
}
