#pragma once
// The Ogg Vorbis and FLAC codec library: whole-file decoding to float channels and streamed
// encoding from interleaved float frames, on libvorbis/libvorbisfile/libvorbisenc and libFLAC.
// The records are the library's calling records (packed, fixed offsets), not file formats.
#include <cstdint>

#pragma pack(push, 1)
struct TOggioLoadInfo {
    int32_t SampleRate;
    int32_t NumChannels;
    int32_t NumFrames;
    float** Channels;     // NumChannels arrays of NumFrames values
    char* Title;          // zero-terminated 8-bit text, or null
    char* Comment;
    float MaxLoadSeconds; // 0: the whole file
    uint8_t Reserved[128];
};
struct TOggioSaveParams {
    int32_t SampleRate;
    int32_t NumChannels;
    // Vorbis: -0.1 .. 1 a base quality, above 1 a nominal bit rate in kbps (managed mode).
    // FLAC: 0 .. 1 the compression level / 8, above 1 the level itself (up to 8).
    float Quality;
    // Zero-terminated 8-bit texts, or null; stored as comments, the software as the encoder.
    const char* Software;
    const char* Title;
    const char* Comment;
    const char* Genre;
    const char* Artist;
    const char* URL;
    int32_t Flags;
    int32_t Container;    // 0 Ogg Vorbis, 1 FLAC
    int32_t FLACBits;     // 16 or 24; other values give 24
    uint8_t Reserved[120];
};
#pragma pack(pop)
static_assert(sizeof(TOggioLoadInfo) == 168 && sizeof(TOggioSaveParams) == 192);

// Results of the library besides 0.
enum : int32_t { OGGIO_CannotOpen = 2, OGGIO_DecodeError = 6, OGGIO_OutOfMemory = 7 };

using TOggioProgress = void (*)(void* User, int64_t Position, int64_t Total);
using TOggioHandle = void*;

extern "C" {
int32_t OggioLoadFileW(const char16_t* FileName, TOggioLoadInfo* Info, TOggioProgress Progress,
                       void* User);
int32_t OggioLoadFile(const char* FileName, TOggioLoadInfo* Info, TOggioProgress Progress,
                      void* User);
void OggioFreeInfo(TOggioLoadInfo* Info);
int32_t OggioSaveInitW(const char16_t* FileName, const TOggioSaveParams* Params,
                       TOggioHandle* Handle);
int32_t OggioSaveInit(const char* FileName, const TOggioSaveParams* Params, TOggioHandle* Handle);
int32_t OggioSaveEncode(TOggioHandle Handle, const float* Frames, int32_t Count);
// Ends the stream and frees the handle.
int32_t OggioSaveFinish(TOggioHandle Handle);
}
