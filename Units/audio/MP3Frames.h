#pragma once
// MPEG audio frame headers: the three-sync frame search and the simpler fallback scan with its
// Xing frame count, and the Layer-3 source format they give the decoder.
#include <cstdint>
#include <string>
#include <vector>

struct TMP3FrameHeader {
    uint8_t Version = 0; // 1 MPEG 1, 2 MPEG 2, 3 MPEG 2.5, 0 reserved
    uint8_t Layer = 0;
    bool Protected = false;
    int32_t BitRate = 0;
    int32_t SampleRate = 0;
    uint8_t Padding = 0;
    uint8_t Mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    uint8_t ModeExtension = 0;
    bool Copyright = false;
    bool Original = false;
    uint8_t Emphasis = 0;
    uint16_t FrameLength = 0;
    bool Valid = false;
};

struct TMPEGData {
    uint16_t Duration = 0; // seconds
    int32_t FileLength = 0;
    uint8_t Version = 0;
    uint8_t Layer = 0;
    int32_t SampleRate = 0;
    int32_t BitRate = 0;
    uint8_t Mode = 0;
    bool Copyright = false, Original = false, ErrorProtection = false, Padding = false;
    uint16_t FrameLength = 0;
    uint16_t CRC = 0;
    std::string encoder;
};

// kbit/s for a bit-rate index (1..14) by version and layer; 0 for index 0 or 15.
int32_t MPEGBitRate(uint8_t Version, uint8_t Layer, uint32_t Index);
int32_t GetMP3FrameLength(const TMP3FrameHeader& Header);
// The four bytes at Buffer + Position.
TMP3FrameHeader DecodeMP3FrameHeader(const uint8_t* Buffer, size_t Position);
// Position of the first frame whose next frame and the sync after that are valid, or -1.
int64_t FindMP3Frame(const uint8_t* Data, size_t Size, TMP3FrameHeader& Header);

bool DecodeMPEGHeader(uint32_t h, TMPEGData& Data);
bool ReadMPEGInfo(const uint8_t* Data, size_t Size, TMPEGData& Info);

// The 30-byte MPEG Layer-3 wave format record handed to the decoder.
std::vector<uint8_t> MP3SourceFormat(int32_t Channels, int32_t SampleRate, int32_t BitRate,
                                     int32_t BlockSize);
