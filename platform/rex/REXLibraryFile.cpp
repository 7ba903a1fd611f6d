/*
 * Opens a shared library with dlopen, sorts a failure by the words of the loader's message, and
 * finds a loaded library's file through its link map.
 */
#include "platform/rex/REXLibraryFile.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/win/FloatState.h"

void* LoadREXLibraryFile(const std::string& Path, TLibraryLoadError& Error) {
    void* Handle;
    {
        // The library's initialisers run inside dlopen, so the guard's scope covers just that
        // call.
        const TKeepFloatState Keep;
        Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (Handle) {
        Error = TLibraryLoadError::None;
        return Handle;
    }
    const char* Message = dlerror();
    const std::string Text = Message ? Message : "";
    // dlerror gives text and no code. A missing dependency also reads "No such file" and counts as
    // NotFound.
    if (Text.find("Cannot allocate memory") != std::string::npos || Text.find("Too many open files") != std::string::npos)
        Error = TLibraryLoadError::OutOfResources;
    else if (Text.find("No such file") != std::string::npos)
        Error = TLibraryLoadError::NotFound;
    else
        Error = TLibraryLoadError::Other;
    return nullptr;
}

std::string REXLibraryFileName(void* Handle) {
    link_map* Map = nullptr;
    if (!Handle || dlinfo(Handle, RTLD_DI_LINKMAP, &Map) != 0 || !Map || !Map->l_name)
        return {};
    return Map->l_name;
}
