#pragma once
// A thin binding of the WavPack library, loaded at run time by its entry point names.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/vcl/SysUtils.h"

class EWavpackException : public Exception {
public:
    using Exception::Exception;
};

using TwvOpenFlags = uint32_t;
enum : TwvOpenFlags {
    wvofWVC = 1u << 0, wvofTags = 1u << 1, wvofWrapper = 1u << 2, wvof2chMax = 1u << 3,
    wvofNormalize = 1u << 4, wvofStreaming = 1u << 5
};
using TwvModeFlags = uint32_t;
enum : TwvModeFlags {
    wvmfWVC = 1u << 0, wvmfLossless = 1u << 1, wvmfHybrid = 1u << 2, wvmfFloat = 1u << 3,
    wvmfValidTag = 1u << 4, wvmfHigh = 1u << 5, wvmfFast = 1u << 6, wvmfExtra = 1u << 7,
    wvmfAPETag = 1u << 8, wvmfSFX = 1u << 9, wvmfVeryHigh = 1u << 10, wvmfMD5 = 1u << 11
};
using TwvConfigFlags = uint32_t;
enum : TwvConfigFlags {
    wvcfHybridFlag = 1u << 3, wvcfJointStereo = 1u << 4, wvcfHybridShape = 1u << 6,
    wvcfFastFlag = 1u << 9, wvcfHighFlag = 1u << 11, wvcfVeryHighFlag = 1u << 12,
    wvcfBitrateKbps = 1u << 13, wvcfShapeOverride = 1u << 15, wvcfJointOverride = 1u << 16,
    wvcfCreateEXE = 1u << 18, wvcfCreateWVC = 1u << 19, wvcfOptimizeWVC = 1u << 20,
    wvcfCalcNoise = 1u << 23, wvcfExtraMode = 1u << 25, wvcfSkipWVX = 1u << 26,
    wvcfMD5CheckSum = 1u << 27, wvcfOptimizeMono = 1u << 31
};

// The library's configuration record, in the library's own (naturally aligned) layout.
struct TWavpackConfig {
    float bitrate = 0, shaping_weight = 0;
    int32_t bits_per_sample = 0, bytes_per_sample = 0;
    int32_t qmode = 0;
    TwvConfigFlags flags = 0;
    int32_t xmode = 0, num_channels = 0, float_norm_exp = 0;
    int32_t block_samples = 0, extra_flags = 0, sample_rate = 0, channel_mask = 0;
    uint8_t md5_checksum[16] = {};
    uint8_t md5_read = 0;
    int32_t num_tag_strings = 0;
    char** tag_strings = nullptr;
};

// Loads the library once; false when it is missing.
bool LoadWavpackLibrary();
void UnloadWavpackLibrary();
extern const char* WavpackLibraryName;

// The streams the library reads and writes: a C file.
class TWavpackDecoder {
public:
    // Raises EWavpackException without a stream or when the library cannot open it.
    TWavpackDecoder(FILE* AStream, FILE* ACorrectionsStream, TwvOpenFlags Flags, int32_t NormOffset);
    ~TWavpackDecoder();
    TWavpackDecoder(const TWavpackDecoder&) = delete;
    TWavpackDecoder& operator=(const TWavpackDecoder&) = delete;

    TwvModeFlags GetMode();
    int32_t GetNumChannels();
    int32_t GetReducedChannels();
    uint32_t GetSampleRate();
    int32_t GetBitsPerSample();
    int32_t GetBytesPerSample();
    uint32_t GetNumSamples();
    // Blocks whose checksum did not match so far.
    int32_t GetNumErrors();
    std::string GetLastError();
    // Frames unpacked into Buffer (reduced channels of 32-bit values per frame).
    uint32_t UnpackSamples(int32_t* Buffer, uint32_t Count);
    // With Trailer on, seeks to the trailing wrapper first.
    uint32_t GetWrapperData(const uint8_t*& Data, bool Trailer);
    void FreeWrapperData();

private:
    FILE* FStream;
    FILE* FCorrectionsStream;
    void* FContext = nullptr;
};

class TWavpackEncoder {
public:
    TWavpackEncoder(FILE* AStream, FILE* ACorrectionsStream);
    ~TWavpackEncoder();
    TWavpackEncoder(const TWavpackEncoder&) = delete;
    TWavpackEncoder& operator=(const TWavpackEncoder&) = delete;

    TWavpackConfig FConfig;
    bool Init(uint32_t TotalFrames);
    bool PackSamples(int32_t* Buffer, uint32_t Count);
    bool FlushSamples();
    bool SetWrapperData(const void* Data, uint32_t Size);
    std::string GetLastError();
    // False once a block could not be written.
    bool WriteFailed() const { return FWriteFailed; }

private:
    static int32_t BlockOutput(void* ID, void* Data, int32_t Count);
    FILE* FStream;
    FILE* FCorrectionsStream;
    void* FContext = nullptr;
    bool FWriteFailed = false;
};
