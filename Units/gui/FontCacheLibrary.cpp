/*
 * Keeps the loaded library and its table of entries in step: the table is filled only once every
 * entry is bound, and emptied before the library is let go.
 */
#include "Units/gui/FontCacheLibrary.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/QVLibrary.h"

namespace {

void* LibraryHandle = nullptr;

} // namespace

TFontCacheEntries& FontCacheEntries()
{
    // Built at the first call, so the table is usable even from another unit's static
    // initialization.
    static TFontCacheEntries Entries;
    return Entries;
}

bool LoadFontCacheLibrary()
{
    FreeFontCacheLibrary();
    void* Handle = LoadSharedDLL(u"Ornelle", true);
    // Binding goes into a local copy, so a failure halfway leaves the shared table null.
    TFontCacheEntries Bound;
    // The bank entry keeps the library's own prefix: the program's hook of that name is a variable.
    if (!Handle || !BindEntry(Handle, "FontCache_AcquireFont", Bound.AcquireFont) ||
        !BindEntry(Handle, "FontCache_GetStats", Bound.GetStats) ||
        !BindEntry(Handle, "FontCache_CleanUp", Bound.CleanUp) ||
        !BindEntry(Handle, "FontCache_AcquireSharedThreadBank", Bound.AcquireSharedThreadBank) ||
        !BindEntry(Handle, "AcquireSharedAnimTimer", Bound.AcquireSharedAnimTimer)) {
        FreeSharedDLL(Handle);
        HintMessageBox(u"Failed to load Ornelle|Ornelle.DLL not found!", MB_ICONERROR);
        return false;
    }
    LibraryHandle = Handle;
    FontCacheEntries() = Bound;
    return true;
}

void FreeFontCacheLibrary()
{
    // Cleared first, so that no entry points into a library that has been unloaded.
    FontCacheEntries() = {};
    FreeSharedDLL(LibraryHandle);
    LibraryHandle = nullptr;
}
