#pragma once
// Binding of the REX loop library: loaded and checked on first use, kept until the program ends.
#include <cstdint>

// Results of the binding and the library; 1 is success.
enum : int32_t {
    REX_OK = 1, REX_NotEnoughMemory = 100, REX_LoadFailed = 101, REX_TooOldVersion = 102,
    REX_NotFound = 103, REX_TooNewVersion = 104, REX_OSNotSupported = 109, REX_NotLoaded = 200,
};

constexpr int32_t REXTicksPerBeat = 15360;

struct TREXInfo {
    int32_t Channels = 0, SampleRate = 0, SliceCount = 0, Tempo = 0, OriginalTempo = 0;
    int32_t PPQLength = 0, TimeSignNom = 0, TimeSignDenom = 0, BitDepth = 0;
};
struct TREXCreatorInfo {
    char Name[256] = {}, Copyright[256] = {}, URL[256] = {}, Email[256] = {}, FreeText[256] = {};
};
struct TREXSliceInfo {
    int32_t PPQPos = 0, SampleLength = 0;
};
using TREXHandle = intptr_t;

// The bound entry points; null while the library is not loaded.
struct TREXLibrary {
    void* Handle = nullptr;
    bool Initialized = false;
    int32_t (*Open)() = nullptr;
    void (*Close)() = nullptr;
    int32_t (*REXCreate)(TREXHandle* Handle, const char* Buffer, int32_t Size, void* Callback, void* User) = nullptr;
    void (*REXDelete)(TREXHandle* Handle) = nullptr;
    int32_t (*REXGetInfo)(TREXHandle Handle, int32_t InfoSize, TREXInfo* Info) = nullptr;
    int32_t (*REXGetInfoFromBuffer)(int32_t BufferSize, const char* Buffer, int32_t InfoSize, TREXInfo* Info) = nullptr;
    int32_t (*REXGetCreatorInfo)(TREXHandle Handle, int32_t InfoSize, TREXCreatorInfo* Info) = nullptr;
    int32_t (*REXGetSliceInfo)(TREXHandle Handle, int32_t Slice, int32_t InfoSize, TREXSliceInfo* Info) = nullptr;
    int32_t (*REXSetOutputSampleRate)(TREXHandle Handle, int32_t Rate) = nullptr;
    int32_t (*REXRenderSlice)(TREXHandle Handle, int32_t Slice, int32_t Frames, float* Buffers[2]) = nullptr;
    int32_t (*REXStartPreview)(TREXHandle Handle) = nullptr;
    int32_t (*REXStopPreview)(TREXHandle Handle) = nullptr;
    int32_t (*REXRenderPreviewBatch)(TREXHandle Handle, int32_t Frames, float* Buffers[2]) = nullptr;
    int32_t (*REXSetPreviewTempo)(TREXHandle Handle, int32_t Tempo) = nullptr;
};
extern TREXLibrary REXLibrary;

// 1 when the library is loaded and bound, else why not.
int32_t InitREXLibrary();
void ExitREXLibrary();

// The accepted version range, from the library file's version: 1.1.1 and later 1.x.
int32_t CheckREXLibraryVersion(uint32_t Major, uint32_t Minor, uint32_t Release);

int32_t CallREXCreate(TREXHandle& Handle, const char* Buffer, int32_t Size);
int32_t CallREXGetInfo(TREXHandle Handle, TREXInfo& Info);
int32_t CallREXGetCreatorInfo(TREXHandle Handle, TREXCreatorInfo& Info);
int32_t CallREXGetSliceInfo(TREXHandle Handle, int32_t Slice, TREXSliceInfo& Info);
int32_t CallREXRenderSlice(TREXHandle Handle, int32_t Slice, int32_t Frames, float* Buffers[2]);
int32_t CallREXDelete(TREXHandle& Handle);

static_assert(sizeof(TREXInfo) == 36 && sizeof(TREXCreatorInfo) == 1280 && sizeof(TREXSliceInfo) == 8);
