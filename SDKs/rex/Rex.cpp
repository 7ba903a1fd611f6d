/*
 * Loads the REX shared library at run time and forwards calls to it through function pointers kept
 * in one global table. A load goes file, version check, binding, and the table is published only
 * after all three succeed, so a failed attempt leaves the global unchanged and can be repeated.
 * Each wrapper tests its own pointer first, which makes it answer REX_NotLoaded before a
 * successful load and again after the exit call has cleared the table.
 */
#include "SDKs/rex/Rex.h"

#include "Units/base/QVLibrary.h"
#include "Units/base/VersionFunc.h"
#include "platform/rex/REXLibraryFile.h"
#include "platform/win/CodePage.h"

TREXLibrary REXLibrary;

namespace {

bool BindAll(void* Handle, TREXLibrary& L) {
    // The results are joined with & and not &&, so one missing entry does not stop the remaining
    // lookups; a single failure still makes the whole result false.
    return BindEntry(Handle, "Open", L.Open) & BindEntry(Handle, "Close", L.Close) & BindEntry(Handle, "REXCreate", L.REXCreate) &
           BindEntry(Handle, "REXDelete", L.REXDelete) & BindEntry(Handle, "REXGetInfo", L.REXGetInfo) &
           BindEntry(Handle, "REXGetInfoFromBuffer", L.REXGetInfoFromBuffer) &
           BindEntry(Handle, "REXGetCreatorInfo", L.REXGetCreatorInfo) & BindEntry(Handle, "REXGetSliceInfo", L.REXGetSliceInfo) &
           BindEntry(Handle, "REXSetOutputSampleRate", L.REXSetOutputSampleRate) &
           BindEntry(Handle, "REXRenderSlice", L.REXRenderSlice) & BindEntry(Handle, "REXStartPreview", L.REXStartPreview) &
           BindEntry(Handle, "REXStopPreview", L.REXStopPreview) &
           BindEntry(Handle, "REXRenderPreviewBatch", L.REXRenderPreviewBatch) &
           BindEntry(Handle, "REXSetPreviewTempo", L.REXSetPreviewTempo);
}

int32_t CheckFileVersion(void* Handle) {
    const std::string FileName = REXLibraryFileName(Handle);
    if (FileName.empty() || FileName.size() > 256)
        return REX_LoadFailed;
    const uint64_t V = VersionStrToWords(GetFileVersion(AnsiToUnicode(FileName), gfvNormalise));
    // The lowest 16 bits hold the major number, the next 16 the minor and the next the release:
    // 0x00070001 reads as 1.7.0.
    return CheckREXLibraryVersion(uint32_t(V & 0xFFFF), uint32_t(V >> 16 & 0xFFFF), uint32_t(V >> 32 & 0xFFFF));
}

} // namespace

int32_t CheckREXLibraryVersion(uint32_t Major, uint32_t Minor, uint32_t Release) {
    if (Major == 0)
        return REX_TooOldVersion;
    if (Major >= 2)
        return REX_TooNewVersion;
    // Major is 1 here. 1.1.0 gives 1001000, which is not above the bound and is refused, while
    // 1.1.1 gives 1001001 and passes. The 64-bit sum cannot overflow.
    return uint64_t(Major) * 1000000 + uint64_t(Minor) * 1000 + Release > 1001000 ? REX_OK : REX_TooOldVersion;
}

int32_t InitREXLibrary() {
    if (REXLibrary.Initialized)
        return REX_OK;
    TLibraryLoadError Error;
    void* Handle = LoadREXLibraryFile(Utf16ToUtf8(ResolveSharedDLLPath(u"REX Shared Library", true)), Error);
    if (!Handle)
        return Error == TLibraryLoadError::OutOfResources ? REX_NotEnoughMemory
               : Error == TLibraryLoadError::NotFound   ? REX_NotFound
                                                          : REX_LoadFailed;
    if (const int32_t Version = CheckFileVersion(Handle); Version != REX_OK) {
        // From here on every failing path has to give the handle back, since only a published
        // table reaches ExitREXLibrary.
        FreeSharedDLL(Handle);
        return Version;
    }
    // Binding into a local keeps half-filled pointers out of the global that the wrappers test.
    TREXLibrary L;
    if (!BindAll(Handle, L)) {
        FreeSharedDLL(Handle);
        return REX_LoadFailed;
    }
    L.Handle = Handle;
    L.Initialized = true;
    REXLibrary = L;
    return REX_OK;
}

void ExitREXLibrary() {
    if (!REXLibrary.Handle)
        return;
    // Close is code inside the library, so it has to run before the library is freed.
    if (REXLibrary.Close)
        REXLibrary.Close();
    FreeSharedDLL(REXLibrary.Handle);
    // Clearing the pointers stops the wrappers from jumping into unloaded code and lets a later
    // InitREXLibrary load again.
    REXLibrary = TREXLibrary();
}

int32_t CallREXCreate(TREXHandle& Handle, const char* Buffer, int32_t Size) {
    return REXLibrary.REXCreate ? REXLibrary.REXCreate(&Handle, Buffer, Size, nullptr, nullptr) : REX_NotLoaded;
}

int32_t CallREXGetInfo(TREXHandle Handle, TREXInfo& Info) {
    return REXLibrary.REXGetInfo ? REXLibrary.REXGetInfo(Handle, int32_t(sizeof Info), &Info) : REX_NotLoaded;
}

int32_t CallREXGetCreatorInfo(TREXHandle Handle, TREXCreatorInfo& Info) {
    return REXLibrary.REXGetCreatorInfo ? REXLibrary.REXGetCreatorInfo(Handle, int32_t(sizeof Info), &Info)
                                        : REX_NotLoaded;
}

int32_t CallREXGetSliceInfo(TREXHandle Handle, int32_t Slice, TREXSliceInfo& Info) {
    return REXLibrary.REXGetSliceInfo ? REXLibrary.REXGetSliceInfo(Handle, Slice, int32_t(sizeof Info), &Info)
                                      : REX_NotLoaded;
}

int32_t CallREXRenderSlice(TREXHandle Handle, int32_t Slice, int32_t Frames, float* Buffers[2]) {
    return REXLibrary.REXRenderSlice ? REXLibrary.REXRenderSlice(Handle, Slice, Frames, Buffers) : REX_NotLoaded;
}

int32_t CallREXDelete(TREXHandle& Handle) {
    if (!REXLibrary.REXDelete)
        return REX_NotLoaded;
    // The entry returns nothing, so REX_OK says only that the call was made.
    REXLibrary.REXDelete(&Handle);
    return REX_OK;
}
