// MPEG audio frame headers, the three-sync search and the fallback scan.
#include <cstring>

#include <gtest/gtest.h>

#include "Units/audio/MP3Frames.h"

namespace {

// b1: sync bits, version and layer bits, no CRC; b2: bit-rate and rate index, padding.
std::vector<uint8_t> Header(uint8_t VersionBits, uint8_t LayerBits, uint8_t BitRateIndex,
                            uint8_t RateIndex, bool Padding, uint8_t Mode) {
    return {0xFF, uint8_t(0xE0 | VersionBits << 3 | LayerBits << 1 | 1),
            uint8_t(BitRateIndex << 4 | RateIndex << 2 | (Padding ? 2 : 0)), uint8_t(Mode << 6)};
}

// Frames of an MPEG 1 Layer III 128 kbit/s 44100 Hz stream (417 bytes each).
std::vector<uint8_t> Stream(int Frames) {
    std::vector<uint8_t> Data;
    for (int i = 0; i < Frames; ++i) {
        auto H = Header(3, 1, 9, 0, false, 1);
        H.resize(417, 0);
        Data.insert(Data.end(), H.begin(), H.end());
    }
    return Data;
}

} // namespace

TEST(MP3Frames, HeaderDecodingTable) {
    struct Case { uint8_t V, L, B, R; bool Pad; uint8_t Mode; bool Valid; int Length; int BitRate; };
    const Case Cases[] = {
        {3, 1, 9, 0, false, 1, true, 417, 128},  // MPEG 1 Layer III
        {3, 1, 9, 0, true, 1, true, 418, 128},
        {2, 1, 8, 0, false, 0, true, 208, 64},   // MPEG 2 Layer III 22050 Hz
        {0, 1, 8, 2, false, 3, true, 576, 64},   // MPEG 2.5, 8000 Hz
        {3, 3, 1, 0, false, 0, true, 32, 32},    // Layer I: (12000*32/44100)*4
        {3, 2, 1, 0, false, 0, false, 0, 32},    // Layer II 32 kbit/s stereo
        {3, 2, 1, 0, false, 3, true, 104, 32},   // ... single channel
        {3, 2, 11, 0, false, 3, false, 0, 224},  // Layer II 224 kbit/s single channel
        {1, 1, 9, 0, false, 0, false, 0, 0},     // reserved version
        {3, 0, 9, 0, false, 0, false, 0, 0},     // layer field 00
        {3, 1, 15, 0, false, 0, false, 0, 0},    // bit-rate index 15
        {3, 1, 9, 3, false, 0, false, 0, 128},   // rate index 3
        {3, 1, 0, 0, false, 0, false, 0, 0},     // free format
    };
    for (const Case& c : Cases) {
        auto H = Header(c.V, c.L, c.B, c.R, c.Pad, c.Mode);
        TMP3FrameHeader F = DecodeMP3FrameHeader(H.data(), 0);
        EXPECT_EQ(F.Valid, c.Valid) << int(c.V) << int(c.L) << " " << int(c.B);
        if (c.Valid) {
            EXPECT_EQ(F.FrameLength, c.Length) << int(c.V) << int(c.L) << " " << int(c.B);
        }
        EXPECT_EQ(F.BitRate, c.BitRate) << int(c.B);
    }
    auto Bad = Header(3, 1, 9, 0, false, 0);
    Bad[1] = 0xDB;
    EXPECT_FALSE(DecodeMP3FrameHeader(Bad.data(), 0).Valid);
}

TEST(MP3Frames, SearchSkipsJunkAndLoneHeaders) {
    std::vector<uint8_t> Data = {1, 2, 0xFF, 0xFB, 0x90, 0x00, 9, 9}; // a lone header
    auto Frames = Stream(3);
    Data.insert(Data.end(), Frames.begin(), Frames.end());
    TMP3FrameHeader H;
    EXPECT_EQ(FindMP3Frame(Data.data(), Data.size(), H), 8);
    EXPECT_EQ(H.SampleRate, 44100);
    EXPECT_EQ(H.FrameLength, 417);
    // Two frames and the start of a third: the third sync must lie inside the data.
    auto Two = Stream(2);
    EXPECT_EQ(FindMP3Frame(Two.data(), Two.size(), H), -1);
    Two.push_back(0xFF);
    Two.push_back(0xFB);
    EXPECT_EQ(FindMP3Frame(Two.data(), Two.size(), H), 0);
}

TEST(MP3Frames, FallbackScanAndXingCount) {
    // One header followed by data that are not a header: the search fails, the scan accepts it.
    std::vector<uint8_t> Data = {7, 7};
    auto One = Stream(1);
    Data.insert(Data.end(), One.begin(), One.end());
    Data.resize(Data.size() + 100, 0x11);
    TMP3FrameHeader H;
    EXPECT_EQ(FindMP3Frame(Data.data(), Data.size(), H), -1);
    TMPEGData Info;
    ASSERT_TRUE(ReadMPEGInfo(Data.data(), Data.size(), Info));
    EXPECT_EQ(Info.Version, 1);
    EXPECT_EQ(Info.Layer, 3);
    EXPECT_EQ(Info.SampleRate, 44100);
    EXPECT_EQ(Info.BitRate, 128);
    EXPECT_EQ(Info.FrameLength, 417);

    // A frame that does not fit the data is passed over.
    std::vector<uint8_t> Short(One.begin(), One.begin() + 300);
    EXPECT_FALSE(ReadMPEGInfo(Short.data(), Short.size(), Info));
    EXPECT_FALSE(ReadMPEGInfo(Data.data(), 5, Info));

    // Xing with all fields: frames replace the header's values.
    auto X = Stream(4);
    std::memcpy(&X[36], "Xing\0\0\0\x0F\0\0\0\x04", 12);
    ASSERT_TRUE(ReadMPEGInfo(X.data(), X.size(), Info));
    EXPECT_EQ(Info.FrameLength, 417);
    EXPECT_EQ(Info.BitRate, 127); // 417 * 44100 / 144000, truncated
    std::memcpy(&X[36], "Xing\0\0\0\x0F\0\0\0\x00", 12);
    ASSERT_TRUE(ReadMPEGInfo(X.data(), X.size(), Info));
    EXPECT_EQ(Info.BitRate, 128);
}

TEST(MP3Frames, SourceFormatRecord) {
    auto F = MP3SourceFormat(2, 44100, 128, 417);
    ASSERT_EQ(F.size(), 30u);
    auto U16 = [&](size_t p) { return F[p] | F[p + 1] << 8; };
    auto U32 = [&](size_t p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; };
    EXPECT_EQ(U16(0), 85);
    EXPECT_EQ(U16(2), 2);
    EXPECT_EQ(U32(4), 44100u);
    EXPECT_EQ(U32(8), 16000u);
    EXPECT_EQ(U16(16), 12);
    EXPECT_EQ(U16(18), 1);
    EXPECT_EQ(U32(20), 2u);
    EXPECT_EQ(U16(24), 417);
    EXPECT_EQ(U16(28), 1393);
}
