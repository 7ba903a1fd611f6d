#pragma once
// The MP3 encoder's stream interface (the be… calls), on libmp3lame. The settings record is the
// 331-byte packed configuration the callers fill field by field (see BEConfig offsets below).
#include <cstdint>

constexpr uint32_t BE_CONFIG_SIZE = 331;
constexpr uint32_t BE_CONFIG_LAME = 256;
// Offsets of the fields of the LAME configuration.
enum : uint32_t {
    BEC_Config = 0, BEC_StructVersion = 4, BEC_StructSize = 8, BEC_SampleRate = 12,
    BEC_ReSampleRate = 16, BEC_Mode = 20, BEC_Bitrate = 24, BEC_MaxBitrate = 28, BEC_Preset = 32,
    BEC_MpegVersion = 36, BEC_Private = 48, BEC_CRC = 52, BEC_Copyright = 56, BEC_Original = 60,
    BEC_WriteVBRHeader = 64, BEC_EnableVBR = 68
};
constexpr uint32_t BE_MP3_MODE_JSTEREO = 1, BE_MP3_MODE_MONO = 3;
constexpr uint32_t BE_ERR_SUCCESSFUL = 0, BE_ERR_INVALID_FORMAT = 1,
                   BE_ERR_INVALID_FORMAT_PARAMETERS = 2, BE_ERR_NO_MORE_HANDLES = 3,
                   BE_ERR_INVALID_HANDLE = 4, BE_ERR_BUFFER_TOO_SMALL = 5;

struct TBEVersion {
    uint8_t DLLMajorVersion, DLLMinorVersion, MajorVersion, MinorVersion;
    char EngineVersion[32];
};

using HBE_STREAM = void*;

extern "C" {
// Samples: samples over all channels per chunk; BufferSize: bytes the output buffer must hold.
uint32_t beInitStream(const uint8_t* Config, uint32_t* Samples, uint32_t* BufferSize,
                      HBE_STREAM* Stream);
// Samples counts 16-bit values over all channels (interleaved for stereo).
uint32_t beEncodeChunk(HBE_STREAM Stream, uint32_t Samples, const int16_t* Input, uint8_t* Output,
                       uint32_t* Produced);
uint32_t beDeinitStream(HBE_STREAM Stream, uint8_t* Output, uint32_t* Produced);
uint32_t beCloseStream(HBE_STREAM Stream);
void beVersion(TBEVersion* Version);
}
