/*
 * Turns the first sample of an XI file into stereo 16-bit frames at 44100 Hz. LoadXIFile maps the
 * file and hands the view to Decode, which checks the sizes the file declares, stores the name and
 * type byte in the two globals and then fills the sample by summing deltas. The globals are plain
 * variables without a lock, and a later load that passes the checks overwrites them. After a
 * successful decode the view is asked about read faults while it is still mapped.
 */
#include "Units/audio/SmpLoader_XI.h"

#include <algorithm>
#include <cstring>

#include "Units/audio/WAV.h"
#include "Units/base/AllTools_Text.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileMapping.h"

std::string XIInstrumentName;
int32_t XISampleTypeFlags = 0;

namespace {

constexpr char XIHeaderText[] = "Extended Instrument:";
constexpr uint64_t SampleCountOffset = 296;
constexpr uint64_t SampleHeadersOffset = 298;
constexpr uint64_t SampleHeaderSize = 40;
constexpr int32_t XISixteenBit = 0x10;
constexpr int32_t XILoopBits = 0x03;

// Unmaps the view on every return path of LoadXIFile. There it is declared after Mapping, so it is
// destroyed first and the view goes before the mapping object does.
struct TXIView {
    const uint8_t* Bytes = nullptr;
    ~TXIView() { if (Bytes) TFileMapping::UnmapView(Bytes); }
};

int32_t Decode(const uint8_t* Bytes, uint64_t Size, const std::string& FileName, TWAVSample& Sample) {
    // The size test must come first: it covers both the 20 compared characters and the two count
    // bytes at 296 and 297.
    if (Size < SampleHeadersOffset || std::memcmp(Bytes, XIHeaderText, 20) != 0)
        return XI_NotXI;
    const uint32_t Count = GetLE16(Bytes + SampleCountOffset);
    // The headers of all samples stand before the data, so the first sample's data starts after
    // the last header: with 3 samples at 298 + 3 x 40 = 418.
    const uint64_t DataOffset = SampleHeadersOffset + SampleHeaderSize * Count;
    if (Count < 1 || DataOffset > Size)
        return XI_NotXI;
    const uint8_t* Header = Bytes + SampleHeadersOffset;
    const int32_t ByteLength = GetLEI32(Header);
    const int32_t LoopStart = GetLEI32(Header + 4);
    const int32_t LoopLength = GetLEI32(Header + 8);
    const int32_t Type = Header[14];
    const bool SixteenBit = Type & XISixteenBit;
    // An odd byte count in 16-bit data loses its last byte: 101 bytes give 50 frames.
    const int64_t Frames = SixteenBit ? ByteLength / 2 : ByteLength;
    // A file that announces more data than it holds is refused, not read past its end.
    if (ByteLength < 0 || uint64_t(Frames) * (SixteenBit ? 2 : 1) > Size - DataOffset)
        return XI_NotXI;

    std::string Name = BufferToAnsiStr(Header + 18, 22);
    while (!Name.empty() && (Name.back() == ' ' || Name.back() == '\0'))
        Name.pop_back();
    XIInstrumentName = Name;
    XISampleTypeFlags = Type;

    Sample.Default(false);
    Sample.SetFormat(2, WF_16I);
    if (!Sample.AllocWAVP(int32_t(std::min<int64_t>(Frames, Sample.MaxLength())), false))
        return XI_CannotMap;
    const uint8_t* Data = Bytes + DataOffset;
    auto* Out = Sample.Frames16I();
    uint16_t Sum = 0; // wraps like the 16-bit sum it stands for
    for (int32_t i = 0; i < Sample.Length; ++i) {
        // Each stored value is the difference from the one before: 16-bit deltas 100, 50, -30 give
        // 100, 150, 120. An 8-bit delta is moved to the high byte, so the sum wraps just where an
        // 8-bit one would: 127 + 1 becomes 0x8000, which is -32768.
        Sum = uint16_t(Sum + (SixteenBit ? uint16_t(GetLEI16(Data + 2 * size_t(i)))
                                         : uint16_t(int8_t(Data[i]) * 256)));
        Out[2 * size_t(i)] = Out[2 * size_t(i) + 1] = int16_t(Sum);
    }
    Sample.SetSmpRate(44100, IP_None);
    Sample.SampleFileName = AnsiToUnicode(FileName);

    if (LoopLength > 0) {
        const int64_t Start = std::max(LoopStart, 0);
        // Both terms come from the file and may add up to more than 32 bits hold, hence the 64-bit
        // sum before the cap at the last frame.
        const int64_t End = std::min<int64_t>(int64_t(LoopStart) + LoopLength - 1, int64_t(Sample.Length) - 1);
        if (Start < End)
            Sample.SetLoopPoints(int32_t(Start), int32_t(End));
        else
            XISampleTypeFlags &= ~XILoopBits;
    }
    return 0;
}

} // namespace

int32_t LoadXIFile(const std::string& FileName, TWAVSample& Sample) {
    const auto Mapping = TFileMapping::OpenForReading(AnsiToUnicode(FileName));
    if (!Mapping)
        return XI_CannotOpen;
    TXIView View;
    View.Bytes = Mapping->MapView(0, Mapping->Size());
    if (!View.Bytes)
        return XI_CannotMap;
    const int32_t Result = Decode(View.Bytes, Mapping->Size(), FileName, Sample);
    // A file cut short while it was read gave zeros past its end: not a sound to keep.
    if (Result == 0 && TFileMapping::ViewFaulted(View.Bytes)) {
        // Drops the frames already decoded, so the caller does not get a sound that is partly
        // zeros.
        Sample.Default(false);
        return XI_CannotMap;
    }
    return Result;
}
