/*
 * Prepares the floating-point state for the vector DSP layer and finds, through the address of one
 * of its functions, the loaded library that contains it.
 */
#include "Units/audio/IPPLibrary.h"

#include "Units/base/SysTools.h"
#include "platform/dsp_ipp/ipps.h"

#include <dlfcn.h>

namespace {

// Opened once on first use and closed when the program ends.
struct TLibraryHandle {
    void* Handle = nullptr;
    TLibraryHandle()
    {
        Dl_info Info;
        // RTLD_NOLOAD only takes a reference to the library already loaded, which the destructor
        // gives back.
        if (dladdr(reinterpret_cast<void*>(&ippsCopy_8u), &Info) && Info.dli_fname)
            Handle = dlopen(Info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }
    ~TLibraryHandle()
    {
        if (Handle)
            dlclose(Handle);
    }
};

} // namespace

bool BindIPPLibrary()
{
    ippSetFlushToZero(1, nullptr);
    ippSetDenormAreZeros(1);
    ResetFPU();
    ResetMXCSR();
    return true;
}

void* GetIPPLibHandle()
{
    static TLibraryHandle Library;
    return Library.Handle;
}
