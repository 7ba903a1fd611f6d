/*
 * Decodes the four-byte headers of MPEG audio frames and uses them to locate audio in a memory
 * block. FindMP3Frame hops from header to header by computed frame length, while ReadMPEGInfo
 * slides a 32-bit window over the data and takes the first header whose frame fits, refining it
 * from a Xing block. Both draw on the same version and rate tables, where 0 marks an unusable
 * entry. MP3SourceFormat stands apart and packs stream figures into a byte record. Nothing is kept
 * between calls.
 */
#include "Units/audio/MP3Frames.h"

#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {

// The row is Layer - 1 and the column the header's 4-bit index: index 9 in layer 3 gives 128 here
// and 80 in BitRatesV2.
const int32_t BitRatesV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}};
const int32_t BitRatesV2[3][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
// The row is the decoded Version, so the reserved version 0 reads a rate of 0 instead of leaving
// the table.
const int32_t SampleRates[4][3] = {
    {0, 0, 0}, {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

uint8_t VersionOf(uint32_t Bits) {
    static const uint8_t Versions[4] = {3, 0, 2, 1};
    return Versions[Bits & 3];
}

void PutLE(std::vector<uint8_t>& Out, uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i) Out.push_back(uint8_t(Value >> (8 * i)));
}

bool IsSync(const uint8_t* P) { return P[0] == 0xFF && P[1] >= 0xE0; }

} // namespace

int32_t MPEGBitRate(uint8_t Version, uint8_t Layer, uint32_t Index) {
    if (Version < 1 || Version > 3 || Layer < 1 || Layer > 3 || Index > 15) return 0;
    return Version == 1 ? BitRatesV1[Layer - 1][Index] : BitRatesV2[Layer - 1][Index];
}

// Layer 3 at 128 kbit/s and 44100 Hz gives 18432000 / 44100 = 417 bytes, or 418 with padding.
// Layer 1 counts in 4-byte slots, so its padding adds four bytes.
int32_t GetMP3FrameLength(const TMP3FrameHeader& H) {
    if (H.SampleRate <= 0) return 0;
    switch (H.Layer) {
    case 1: return (12000 * H.BitRate / H.SampleRate + H.Padding) * 4;
    case 2: return 144000 * H.BitRate / H.SampleRate + H.Padding;
    case 3: return (H.Version == 1 ? 144000 : 72000) * H.BitRate / H.SampleRate + H.Padding;
    default: return 0;
    }
}

// The caller must guarantee four readable bytes. FF FB 90 00 decodes to MPEG 1, layer 3, index 9 =
// 128 kbit/s, 44100 Hz and a length of 417. Fields are filled even for a rejected header, so test
// Valid first.
TMP3FrameHeader DecodeMP3FrameHeader(const uint8_t* Buffer, size_t Position) {
    const uint8_t* b = Buffer + Position;
    TMP3FrameHeader H;
    H.Version = VersionOf(b[1] >> 3);
    uint32_t LayerBits = (b[1] >> 1) & 3;
    H.Layer = uint8_t(4 - LayerBits);
    H.Protected = (b[1] & 1) == 0;
    uint32_t BitRateIndex = b[2] >> 4, RateIndex = (b[2] >> 2) & 3;
    H.BitRate = MPEGBitRate(H.Version, H.Layer, BitRateIndex);
    H.SampleRate = RateIndex < 3 ? SampleRates[H.Version][RateIndex] : 0;
    H.Padding = (b[2] >> 1) & 1;
    H.Mode = b[3] >> 6;
    H.ModeExtension = (b[3] >> 4) & 3;
    H.Copyright = (b[3] >> 3) & 1;
    H.Original = (b[3] >> 2) & 1;
    H.Emphasis = b[3] & 3;
    bool Ok = IsSync(b) && H.Version != 0 && LayerBits != 0 && BitRateIndex != 15 && RateIndex != 3;
    // Layer 2 ties some bit rates to the channel mode: the low ones here pass for single channel
    // alone, the high ones for the other modes.
    if (Ok && H.Layer == 2) {
        bool Mono = H.Mode == 3;
        switch (H.BitRate) {
        case 32: case 48: case 56: case 80: Ok = Mono; break;
        case 224: case 256: case 320: case 384: Ok = !Mono; break;
        default: break;
        }
    }
    int32_t Length = Ok ? GetMP3FrameLength(H) : 0;
    H.FrameLength = uint16_t(Length);
    H.Valid = Ok && Length != 0;
    return H;
}

// Sync bits turn up by chance in other data, so a candidate counts when its length leads to a
// second valid header and that one's length to a third sync. Two lone frames therefore give -1.
int64_t FindMP3Frame(const uint8_t* Data, size_t Size, TMP3FrameHeader& Header) {
    // The data are in memory, so the candidate frames are read from it directly.
    for (size_t p = 0; p + 3 < Size; ++p) {
        if (!IsSync(Data + p)) continue;
        TMP3FrameHeader First = DecodeMP3FrameHeader(Data, p);
        if (!First.Valid) continue;
        size_t q = p + First.FrameLength;
        if (q + 3 >= Size) continue;
        TMP3FrameHeader Second = DecodeMP3FrameHeader(Data, q);
        if (!Second.Valid) continue;
        size_t r = q + Second.FrameLength;
        if (r + 1 >= Size || !IsSync(Data + r)) continue;
        Header = First;
        return int64_t(p);
    }
    return -1;
}

// h holds the header with its first byte on top. FileLength must be set beforehand because
// Duration derives from it: 1000000 bytes at 128 kbit/s give 62 seconds.
bool DecodeMPEGHeader(uint32_t h, TMPEGData& D) {
    if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
    D.Version = VersionOf(h >> 19);
    D.Layer = uint8_t(4 - ((h >> 17) & 3));
    if (D.Layer > 3) D.Layer = 0;
    D.ErrorProtection = (h >> 16) & 1;
    D.Copyright = (h >> 3) & 1;
    D.Original = (h >> 2) & 1;
    D.Mode = uint8_t((h >> 6) & 3);
    D.Padding = (h >> 9) & 1;
    uint32_t RateIndex = (h >> 10) & 3;
    D.SampleRate = D.Version != 0 && RateIndex < 3 ? SampleRates[D.Version][RateIndex] : 0;
    D.BitRate = D.Version != 0 && D.Layer != 0 ? MPEGBitRate(D.Version, D.Layer, (h >> 12) & 15) : 0;
    D.Duration = D.BitRate != 0 ? uint16_t(int64_t(D.FileLength) * 8 / (int64_t(D.BitRate) * 1000)) : 0;
    D.FrameLength = D.SampleRate != 0
                        ? uint16_t(int64_t(D.BitRate) * 144000 / D.SampleRate + D.Padding)
                        : 0;
    return D.Version != 0 && D.Layer != 0 && D.BitRate != 0 && D.SampleRate != 0;
}

// Pos is always one past the window h, so the header starts at Pos - 4. Each pass of the outer
// loop either returns or takes in one more byte, which bounds the scan.
bool ReadMPEGInfo(const uint8_t* Data, size_t Size, TMPEGData& Info) {
    Info = TMPEGData();
    Info.FileLength = int32_t(Size);
    if (Size <= 5) return false;
    uint32_t h = GetBE32(Data);
    size_t Pos = 4;
    for (;;) {
        while (!DecodeMPEGHeader(h, Info) && Pos < Size) h = (h << 8) | Data[Pos++];
        if (DecodeMPEGHeader(h, Info)) {
            int64_t s = int64_t(Pos) - 4;
            if (int64_t(Size) - s - Info.FrameLength + 2 * int64_t(Info.ErrorProtection) > 0) {
                // 36 is the 4-byte header plus the 32 bytes of side information of an MPEG 1
                // stereo Layer-3 frame. The flags byte must be 15, so all four optional fields are
                // present and the frame count comes first.
                const size_t x = size_t(s) + 36;
                if (x + 12 <= Size && std::memcmp(Data + x, "Xing", 4) == 0 && Data[x + 7] == 15) {
                    uint32_t Frames = GetBE32(Data + x + 8);
                    if (Frames != 0) {
                        // Replaces the first frame's figures with averages: 4180000 bytes in 10000
                        // frames give 418 bytes, which at 44100 Hz is 128 kbit/s before the
                        // padding is taken off.
                        Info.FrameLength = uint16_t(uint32_t(Info.FileLength) / Frames);
                        Info.BitRate = int32_t(int64_t(Info.FrameLength) * Info.SampleRate / 144000) -
                                       Info.Padding;
                    }
                }
                return true;
            }
            // The frame would run past the data: its fields are dropped, but FileLength stays for
            // the next header's Duration.
            int32_t Length = Info.FileLength;
            Info = TMPEGData();
            Info.FileLength = Length;
        }
        if (Pos >= Size) return false;
        h = (h << 8) | Data[Pos++];
    }
}

// Fields are written byte by byte, so no compiler padding can enter the record: 18 bytes up to the
// extension size, then the 12 it announces.
std::vector<uint8_t> MP3SourceFormat(int32_t Channels, int32_t SampleRate, int32_t BitRate,
                                     int32_t BlockSize) {
    std::vector<uint8_t> F;
    PutLE(F, 85, 2);                       // MPEG Layer-3
    PutLE(F, uint32_t(Channels), 2);
    PutLE(F, uint32_t(SampleRate), 4);
    PutLE(F, uint32_t(BitRate * 1000 / 8), 4);
    PutLE(F, 1, 2);                        // block align
    PutLE(F, 0, 2);                        // bits per sample
    PutLE(F, 12, 2);                       // extension size
    PutLE(F, 1, 2);                        // MPEG
    PutLE(F, 2, 4);                        // padding off
    PutLE(F, uint32_t(BlockSize), 2);
    PutLE(F, 1, 2);                        // frames per block
    PutLE(F, 1393, 2);                     // codec delay
    return F;
}
