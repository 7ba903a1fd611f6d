// Conversion of a WAV file's audio data into a sample's format: a copy of 16-bit data, direct
// paths for 24-, 32- and 64-bit data, and the compression manager for everything else.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "platform/acm/ACM.h"
#include "platform/win/ByteOrder.h"

namespace {

TGUID GetGUID(const uint8_t* p) {
    TGUID G;
    G.D1 = GetLE32(p);
    G.D2 = GetLE16(p + 4);
    G.D3 = GetLE16(p + 6);
    std::memcpy(G.D4, p + 8, 8);
    return G;
}

enum class TSampleKind { Integer, Float, Float16Scale, Other };

// A format can name its coding directly in the tag or, when the tag is WAVE_FORMAT_EXTENSIBLE, in
// the subformat GUID; both spellings count as the same coding.
bool IsTag(const TWaveFormatExtensible& F, uint16_t Tag, const TGUID& Sub) {
    return F.WaveFormatEx.wFormatTag == Tag ||
           (F.WaveFormatEx.wFormatTag == WAVE_FORMAT_EXTENSIBLE && F.SubFormat == Sub);
}
bool IsPCM(const TWaveFormatExtensible& F) { return IsTag(F, WAVE_FORMAT_PCM, KSDATAFORMAT_SUBTYPE_PCM); }
bool IsFloat(const TWaveFormatExtensible& F) {
    return IsTag(F, WAVE_FORMAT_IEEE_FLOAT, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
}

// What 32-bit values are: the tag says so, else values that are plausible only as integers.
TSampleKind KindOf32Bit(const TWaveFormatExtensible& S, const uint8_t* Data, uint32_t ScanValues) {
    if (S.WaveFormatEx.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (S.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
            return TSampleKind::Float;
        return S.SubFormat == KSDATAFORMAT_SUBTYPE_PCM ? TSampleKind::Integer : TSampleKind::Float16Scale;
    }
    if (S.WaveFormatEx.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return TSampleKind::Float;
    // Integers of any real loudness look like huge floats: 0x50000000 read as a float is 2 to the
    // power 33, far above the limit of 131072, which is four times the 16-bit full scale. One such
    // value settles the question for the whole block.
    for (uint32_t i = 0; i < ScanValues; ++i)
        if (std::fabs(GetLEF32(Data + 4 * i)) > 131072.0f)
            return TSampleKind::Integer;
    return TSampleKind::Float16Scale;
}

// Rounding comes first and in 64 bits, so 32767.6 becomes 32768 and is then held at 32767 instead
// of wrapping to a negative value.
int16_t Clamp16(double v) { return int16_t(std::clamp<int64_t>(Round(v), -32768, 32767)); }

// For 44100 Hz stereo this gives 4 bytes per frame and 176400 bytes per second. The extension size
// of 0 makes WaveFormatToBytes produce exactly 18 bytes, the length ConvertData compares.
TWaveFormatExtensible PCM16Format(uint32_t Rate, uint16_t Chans) {
    TWaveFormatExtensible F;
    F.WaveFormatEx = {WAVE_FORMAT_PCM, Chans, Rate, Rate * Chans * 2u, uint16_t(Chans * 2), 16, 0};
    return F;
}

} // namespace

TWaveFormatBytes WaveFormatToBytes(const TWaveFormatExtensible& Format) {
    const TWaveFormatEx& W = Format.WaveFormatEx;
    // The length follows cbSize: 18 bytes for 0, 40 for 22. Extension bytes past the 22 that the
    // record can hold come out as zeros.
    TWaveFormatBytes b(18 + W.cbSize, 0);
    PutLE16(&b[0], W.wFormatTag);
    PutLE16(&b[2], W.nChannels);
    PutLE32(&b[4], W.nSamplesPerSec);
    PutLE32(&b[8], W.nAvgBytesPerSec);
    PutLE16(&b[12], W.nBlockAlign);
    PutLE16(&b[14], W.wBitsPerSample);
    PutLE16(&b[16], W.cbSize);
    // The record holds the first 22 bytes of any extension (a codec's samples per block too).
    uint8_t Tail[22];
    PutLE16(&Tail[0], Format.wValidBitsPerSample);
    PutLE32(&Tail[2], Format.dwChannelMask);
    const TGUID& G = Format.SubFormat;
    PutLE32(&Tail[6], G.D1);
    PutLE16(&Tail[10], G.D2);
    PutLE16(&Tail[12], G.D3);
    std::memcpy(&Tail[14], G.D4, 8);
    std::memcpy(&b[18], Tail, std::min<size_t>(W.cbSize, 22));
    return b;
}

TWaveFormatExtensible WaveFormatFromBytes(const uint8_t* Bytes, size_t Size) {
    // Missing bytes read as zero, so a 16-byte PCM header yields an extension size of 0. Bytes
    // after the first 40 are dropped although cbSize still counts them.
    uint8_t b[40] = {};
    std::memcpy(b, Bytes, std::min<size_t>(Size, 40));
    TWaveFormatExtensible F;
    F.WaveFormatEx = {GetLE16(b), GetLE16(b + 2), GetLE32(b + 4), GetLE32(b + 8), GetLE16(b + 12), GetLE16(b + 14), GetLE16(b + 16)};
    F.wValidBitsPerSample = GetLE16(b + 18);
    F.dwChannelMask = GetLE32(b + 20);
    F.SubFormat = GetGUID(b + 24);
    return F;
}

namespace {

// One direct path: Values values, each as a float (ToFloat) for a float target, else as a 16-bit
// value (To16) into Made16 for the steps after. True when the float target is finished.
template <class TToFloat, class TTo16>
bool DirectPath(uint32_t Values, bool FloatTarget, TToFloat ToFloat, TTo16 To16, uint8_t*& Dest,
                uint32_t& DestBytes, int16_t*& Made16) {
    if (FloatTarget) {
        // The extra byte keeps the request above zero, so a null result means lack of memory even
        // when there are no values.
        auto* Out = static_cast<float*>(std::malloc(size_t(Values) * 4 + 1));
        if (!Out)
            throw std::bad_alloc();
        for (uint32_t i = 0; i < Values; ++i)
            Out[i] = ToFloat(i);
        Dest = reinterpret_cast<uint8_t*>(Out);
        DestBytes = Values * 4;
        return true;
    }
    // This buffer belongs to the caller, and Dest stays untouched, because the 16-bit data may
    // still need a change of rate, channels or coding.
    Made16 = static_cast<int16_t*>(std::malloc(size_t(Values) * 2 + 1));
    if (!Made16)
        throw std::bad_alloc();
    for (uint32_t i = 0; i < Values; ++i)
        Made16[i] = To16(i);
    return false;
}

bool IsPCMTag(const TWaveFormatBytes& F) {
    return F.size() >= 2 && IsPCM(WaveFormatFromBytes(F.data(), F.size()));
}

// Through the compression manager; when it has no direct codec, through 16-bit PCM of the
// non-PCM side's rate and channels.
int32_t ConvertByCodecs(const uint8_t* Source, uint32_t SourceBytes, uint8_t*& Dest, uint32_t& DestBytes,
                        const TWaveFormatBytes& S, const TWaveFormatBytes& D, TWAVSample* Sample, HACMDRIVER Driver) {
    int32_t Result = ACMConvert(Source, SourceBytes, Dest, DestBytes, S, D, Sample, Driver);
    if (Result == 0)
        return 0;
    // Only the tag is filled in; the flag tells acmFormatSuggest to keep it and to choose the
    // remaining fields to suit the non-PCM side.
    TACMFormatBytes Suggested(18, 0);
    PutLE16(Suggested.data(), WAVE_FORMAT_PCM);
    const TWaveFormatBytes& NonPCM = IsPCMTag(S) ? D : S;
    // Without a suggestion there is no second route, so the error of the direct attempt is what
    // the caller gets.
    if (acmFormatSuggest(Driver, NonPCM, Suggested, ACM_FORMATSUGGESTF_WFORMATTAG) != MMSYSERR_NOERROR)
        return Result;
    uint8_t* Between = nullptr;
    uint32_t BetweenBytes = 0;
    // The detour takes two conversions, source to PCM and PCM to target. The second runs only if
    // the first succeeded, and the intermediate buffer is released after either outcome.
    Result = ACMConvert(Source, SourceBytes, Between, BetweenBytes, S, Suggested, Sample, Driver);
    if (Result == 0)
        Result = ACMConvert(Between, BetweenBytes, Dest, DestBytes, Suggested, D, Sample, Driver);
    std::free(Between);
    return Result;
}

int32_t ConvertData(const uint8_t* Source, uint8_t*& Dest, uint32_t SourceBytes, uint32_t& DestBytes,
                    const TWaveFormatBytes& Sb, const TWaveFormatBytes& Db, TWAVSample* Sample, HACMDRIVER Driver) {
    const TWaveFormatExtensible S = WaveFormatFromBytes(Sb.data(), Sb.size());
    const TWaveFormatExtensible D = WaveFormatFromBytes(Db.data(), Db.size());
    const TWaveFormatEx& Sw = S.WaveFormatEx;
    const uint32_t Chans = Sw.nChannels;
    // A float target is recognised by its layout: 32 bits, the source's channel count and 4 bytes
    // per channel. Such a target lets the direct paths write the final data at once.
    const bool FloatTarget = D.WaveFormatEx.wBitsPerSample == 32 && D.WaveFormatEx.nChannels == Chans &&
                             D.WaveFormatEx.nBlockAlign == Chans * 4;
    // On entry DestBytes is not a result size but a limit on how much source KindOf32Bit may
    // examine. It must be read here, before DirectPath or a later step overwrites it.
    const uint32_t ScanBytes = std::min(DestBytes, SourceBytes);
    // Mono passes this test as well; the direct paths treat channels as one run of interleaved
    // values, so one or two make no difference to them.
    const bool Stereo = Chans >= 1 && Chans <= 2;

    // Data that reaches the codec steps: the source, or 16-bit PCM made from it here.
    int16_t* Made16 = nullptr;
    uint32_t Values = 0;
    bool Finished = false;
    if (Sw.wBitsPerSample == 32 && Stereo && Sw.nBlockAlign == Chans * 4) {
        // Dividing before multiplying drops an incomplete last frame: 1003 bytes of 32-bit stereo
        // give 125 frames, hence 250 values.
        Values = SourceBytes / Sw.nBlockAlign * Chans;
        const TSampleKind Kind = KindOf32Bit(S, Source, ScanBytes / 4);
        auto At = [Source](uint32_t i) { return Source + 4 * size_t(i); };
        Finished = DirectPath(Values, FloatTarget,
            [&](uint32_t i) {
                // Dividing by 2 to the power 31 maps the integer range onto -1 to just under 1, so
                // 0x40000000 becomes 0.5.
                if (Kind == TSampleKind::Integer)
                    return float(GetLEI32(At(i))) * (1.0f / 2147483648.0f);
                // Float16Scale values are floats whose full scale is 32768 rather than 1, so
                // 16384.0 becomes 0.5.
                return Kind == TSampleKind::Float ? GetLEF32(At(i)) : GetLEF32(At(i)) * (1.0f / 32768);
            },
            [&](uint32_t i) {
                // Keeping the upper half truncates instead of rounding, which cannot overflow:
                // 0x12345678 gives 0x1234.
                if (Kind == TSampleKind::Integer)
                    return int16_t(GetLE32(At(i)) >> 16);
                // Normalised floats are scaled up first, 1.0 giving 32767, while values already on
                // the 16-bit scale only need rounding and clamping.
                return Clamp16(Kind == TSampleKind::Float ? GetLEF32(At(i)) * 32767.0 : GetLEF32(At(i)));
            },
            Dest, DestBytes, Made16);
    } else if (IsFloat(S) && Sw.wBitsPerSample == 64 && Stereo && Sw.nBlockAlign == Chans * 8) {
        Values = SourceBytes / Sw.nBlockAlign * Chans;
        auto Value = [Source](uint32_t i) {
            // Joining two little-endian halves works for any host byte order and alignment; memcpy
            // then reinterprets the bits without an aliasing violation.
            const uint64_t Bits = uint64_t(GetLE32(Source + 8 * size_t(i))) | uint64_t(GetLE32(Source + 8 * size_t(i) + 4)) << 32;
            double v;
            std::memcpy(&v, &Bits, 8);
            return v;
        };
        // A float target keeps values beyond full scale, whereas the 16-bit route limits them to
        // -1 and 1 first, so -1.5 ends as -32767.
        Finished = DirectPath(Values, FloatTarget, [&](uint32_t i) { return float(Value(i)); },
                              [&](uint32_t i) { return Clamp16(std::clamp(Value(i), -1.0, 1.0) * 32767.0); },
                              Dest, DestBytes, Made16);
    } else if (IsPCM(S) && (Sw.wBitsPerSample == 20 || Sw.wBitsPerSample == 24) && Stereo &&
               Sw.nBlockAlign == Chans * 3) {
        Values = SourceBytes / Sw.nBlockAlign * Chans;
        // Three-byte samples are signed with full scale at 2 to the power 23, so 0x400000 becomes
        // 0.5. The 16-bit route reads from the second byte on and so drops the lowest: bytes 56 34
        // 12 give 0x1234.
        Finished = DirectPath(Values, FloatTarget,
            [&](uint32_t i) {
                return float(GetLE24S(Source + 3 * size_t(i))) * 0x1p-23f;
            },
            [&](uint32_t i) { return GetLEI16(Source + 3 * size_t(i) + 1); },
            Dest, DestBytes, Made16);
    }
    if (Finished)
        return 0;
    // From here on the 16-bit buffer is freed on every way out, including an exception from the
    // steps below.
    const std::unique_ptr<int16_t, void (*)(void*)> Owned(Made16, std::free);
    // The original bytes are carried along rather than rebuilt from the parsed record, which would
    // lose a codec extension longer than 22 bytes.
    TWaveFormatBytes CurrentFormat = Sb;
    const uint8_t* Current = Source;
    uint32_t CurrentBytes = SourceBytes;
    if (Made16) {
        CurrentFormat = WaveFormatToBytes(PCM16Format(Sw.nSamplesPerSec, uint16_t(Chans)));
        Current = reinterpret_cast<const uint8_t*>(Made16);
        CurrentBytes = Values * 2;
    }

    const TWaveFormatExtensible C = WaveFormatFromBytes(CurrentFormat.data(), CurrentFormat.size());
    int32_t Result = 0;
    // A plain copy needs equality in all 18 header bytes, rate and extension size included. The
    // size checks keep memcmp within both buffers, so a 16-byte target header goes to the codecs
    // instead.
    if (C.WaveFormatEx.wFormatTag == WAVE_FORMAT_PCM && C.WaveFormatEx.wBitsPerSample == 16 &&
        C.WaveFormatEx.nBlockAlign == C.WaveFormatEx.nChannels * 2 && C.WaveFormatEx.nChannels > 0 &&
        CurrentFormat.size() >= 18 && Db.size() >= 18 &&
        std::memcmp(CurrentFormat.data(), Db.data(), 18) == 0) {
        const uint32_t Bytes = CurrentBytes / C.WaveFormatEx.nBlockAlign * C.WaveFormatEx.nBlockAlign;
        Dest = static_cast<uint8_t*>(std::malloc(size_t(Bytes) + 1));
        if (!Dest)
            throw std::bad_alloc();
        std::memcpy(Dest, Current, Bytes);
        DestBytes = Bytes;
    } else {
        // DestBytes may still hold the scan limit from the caller, so it is cleared before the
        // codecs report a size of their own.
        Dest = nullptr;
        DestBytes = 0;
        Result = ConvertByCodecs(Current, CurrentBytes, Dest, DestBytes, CurrentFormat, Db, Sample, Driver);
    }
    return Result;
}

} // namespace

int32_t ConvertWaveData(const uint8_t* Source, uint8_t*& Dest, uint32_t SourceBytes,
                        uint32_t& DestBytes, const TWaveFormatBytes& S, const TWaveFormatBytes& D,
                        TWAVSample* Sample, HACMDRIVER Driver) {
    // Empty input counts as success and leaves Dest and DestBytes as they were, so callers must
    // initialise both.
    if (SourceBytes < 1)
        return 0;
    // Codecs may leave the x87 state changed; the program's own state holds on both sides.
    ResetFPU();
    int32_t Result;
    try {
        Result = ConvertData(Source, Dest, SourceBytes, DestBytes, S, D, Sample, Driver);
    } catch (...) { // out of memory on the way
        // This frees whatever Dest holds, including a value from before the call, so it has to be
        // null or a malloc block on entry.
        std::free(Dest);
        Dest = nullptr;
        DestBytes = 0;
        Result = 5;
    }
    ResetFPU();
    return Result;
}

int32_t ConvertWaveDataToSample(const uint8_t* Source, uint32_t SourceBytes, TWAVSample& Sample,
                                const TWaveFormatBytes& S, const TWaveFormatBytes& D, HACMDRIVER Driver) {
    // Plain data gives one frame per source frame: convert no more than the sample can hold.
    const TWaveFormatExtensible F = WaveFormatFromBytes(S.data(), S.size());
    // The product is formed in 64 bits because the longest sample times the frame size may exceed
    // 32. Compressed data has no fixed bytes per frame here, so it is limited only after
    // conversion.
    if ((IsPCM(F) || IsFloat(F)) && F.WaveFormatEx.nBlockAlign > 0)
        SourceBytes = uint32_t(std::min<uint64_t>(SourceBytes, uint64_t(Sample.MaxLength()) * F.WaveFormatEx.nBlockAlign));
    uint8_t* Dest = nullptr;
    uint32_t DestBytes = SourceBytes;
    const int32_t Result = ConvertWaveData(Source, Dest, SourceBytes, DestBytes, S, D, nullptr, Driver);
    if (Result != 0) {
        std::free(Dest);
        return Result;
    }
    // Bytes become frames through the sample's own shift, 1000 bytes at 4 per frame being 250, so
    // D must describe the format the sample already has. The buffer is handed to the sample and
    // not freed here.
    Sample.SetWAVP(Dest, int32_t(std::min<uint64_t>(DestBytes >> Sample.FFrameShift, uint64_t(Sample.MaxLength()))));
    return 0;
}
