// Conversion of a WAV file's audio data into a sample's format: direct paths for 16-, 24- and
// 32-bit data, a plain PCM converter, and the codec layer for everything else.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/RIFFBytes.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"

int32_t (*ACMConvertHook)(const uint8_t* Source, uint32_t Count, uint8_t*& Output,
                          uint32_t& OutputSize, const TWaveFormatBytes& SourceFormat,
                          const TWaveFormatBytes& DestFormat, TWAVSample* Sample) = nullptr;

namespace {


TGUID GetGUID(const uint8_t* p) {
    TGUID G;
    G.D1 = Get32(p);
    G.D2 = Get16(p + 4);
    G.D3 = Get16(p + 6);
    std::memcpy(G.D4, p + 8, 8);
    return G;
}

enum class TSampleKind { Integer, Float, Float16Scale, Other };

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
    for (uint32_t i = 0; i < ScanValues; ++i)
        if (std::fabs(GetFloat(Data + 4 * i)) > 131072.0f)
            return TSampleKind::Integer;
    return TSampleKind::Float16Scale;
}

int16_t Clamp16(double v) { return int16_t(std::clamp<int64_t>(Round(v), -32768, 32767)); }

TWaveFormatExtensible PCM16Format(uint32_t Rate, uint16_t Chans) {
    TWaveFormatExtensible F;
    F.WaveFormatEx = {WAVE_FORMAT_PCM, Chans, Rate, Rate * Chans * 2u, uint16_t(Chans * 2), 16, 0};
    return F;
}

// The plain PCM converter: 8-, 16-, 24- and 32-bit integer or 32-bit float frames of any
// channel count to 16-bit frames of D's channels (the first ones; a single one is doubled).
bool ConvertPlainTo16(const TWaveFormatExtensible& S, const TWaveFormatExtensible& D,
                      const uint8_t* Source, uint32_t SourceBytes, uint8_t*& Dest, uint32_t& DestBytes) {
    const TWaveFormatEx& Sw = S.WaveFormatEx;
    const TWaveFormatEx& Dw = D.WaveFormatEx;
    const uint32_t Bytes = Sw.wBitsPerSample / 8;
    const bool Float = IsFloat(S) && Sw.wBitsPerSample == 32;
    const bool Integer = IsPCM(S) && Sw.wBitsPerSample % 8 == 0 && Bytes >= 1 && Bytes <= 4;
    if (!(Float || Integer) || Sw.nChannels == 0 || Sw.nBlockAlign != Sw.nChannels * Bytes ||
        Dw.wFormatTag != WAVE_FORMAT_PCM || Dw.wBitsPerSample != 16 || Dw.nChannels == 0 ||
        Dw.nBlockAlign != Dw.nChannels * 2 || Dw.nSamplesPerSec != Sw.nSamplesPerSec)
        return false;
    const uint32_t Frames = SourceBytes / Sw.nBlockAlign;
    auto* Out = static_cast<int16_t*>(std::malloc(size_t(Frames) * Dw.nChannels * 2 + 1));
    if (!Out)
        return false;
    for (uint32_t f = 0; f < Frames; ++f)
        for (uint32_t c = 0; c < Dw.nChannels; ++c) {
            const uint8_t* v = Source + size_t(f) * Sw.nBlockAlign + std::min<uint32_t>(c, Sw.nChannels - 1) * Bytes;
            int16_t Value;
            if (Float)
                Value = Clamp16(std::clamp(GetFloat(v), -1.0f, 1.0f) * 32767.0);
            else if (Bytes == 1)
                Value = int16_t((v[0] - 128) * 256);
            else
                Value = int16_t(v[Bytes - 2] | v[Bytes - 1] << 8); // the top 16 bits
            Out[size_t(f) * Dw.nChannels + c] = Value;
        }
    Dest = reinterpret_cast<uint8_t*>(Out);
    DestBytes = Frames * Dw.nChannels * 2;
    return true;
}

} // namespace

TWaveFormatBytes WaveFormatToBytes(const TWaveFormatExtensible& Format) {
    const TWaveFormatEx& W = Format.WaveFormatEx;
    TWaveFormatBytes b(18 + W.cbSize, 0);
    Put16(&b[0], W.wFormatTag);
    Put16(&b[2], W.nChannels);
    Put32(&b[4], W.nSamplesPerSec);
    Put32(&b[8], W.nAvgBytesPerSec);
    Put16(&b[12], W.nBlockAlign);
    Put16(&b[14], W.wBitsPerSample);
    Put16(&b[16], W.cbSize);
    if (W.cbSize >= 22) {
        Put16(&b[18], Format.wValidBitsPerSample);
        Put32(&b[20], Format.dwChannelMask);
        const TGUID& G = Format.SubFormat;
        Put32(&b[24], G.D1);
        Put16(&b[28], G.D2);
        Put16(&b[30], G.D3);
        std::memcpy(&b[32], G.D4, 8);
    }
    return b;
}

TWaveFormatExtensible WaveFormatFromBytes(const uint8_t* Bytes, size_t Size) {
    uint8_t b[40] = {};
    std::memcpy(b, Bytes, std::min<size_t>(Size, 40));
    TWaveFormatExtensible F;
    F.WaveFormatEx = {Get16(b), Get16(b + 2), Get32(b + 4), Get32(b + 8), Get16(b + 12), Get16(b + 14), Get16(b + 16)};
    F.wValidBitsPerSample = Get16(b + 18);
    F.dwChannelMask = Get32(b + 20);
    F.SubFormat = GetGUID(b + 24);
    return F;
}

namespace {

int32_t ConvertData(const uint8_t* Source, uint8_t*& Dest, uint32_t SourceBytes, uint32_t& DestBytes,
                    const TWaveFormatBytes& Sb, const TWaveFormatBytes& Db, TWAVSample* Sample) {
    const TWaveFormatExtensible S = WaveFormatFromBytes(Sb.data(), Sb.size());
    const TWaveFormatExtensible D = WaveFormatFromBytes(Db.data(), Db.size());
    const TWaveFormatEx& Sw = S.WaveFormatEx;
    const uint32_t Chans = Sw.nChannels;
    const bool FloatTarget = D.WaveFormatEx.wBitsPerSample == 32 && D.WaveFormatEx.nChannels == Chans &&
                             D.WaveFormatEx.nBlockAlign == Chans * 4;
    const uint32_t ScanBytes = std::min(DestBytes, SourceBytes);

    // Data that reaches the codec steps: the source, or 16-bit PCM made from it here.
    TWaveFormatBytes CurrentFormat = Sb;
    const uint8_t* Current = Source;
    uint32_t CurrentBytes = SourceBytes;
    int16_t* Made16 = nullptr;

    if (Sw.wBitsPerSample == 32 && Chans >= 1 && Chans <= 2 && Sw.nBlockAlign == Chans * 4) {
        const uint32_t Values = SourceBytes / Sw.nBlockAlign * Chans;
        const TSampleKind Kind = KindOf32Bit(S, Source, ScanBytes / 4);
        if (FloatTarget) {
            auto* Out = static_cast<float*>(std::malloc(size_t(Values) * 4 + 1));
            if (!Out)
                return 5;
            for (uint32_t i = 0; i < Values; ++i) {
                const uint8_t* v = Source + 4 * size_t(i);
                if (Kind == TSampleKind::Integer)
                    Out[i] = float(GetInt32(v)) * (1.0f / 2147483648.0f);
                else
                    Out[i] = Kind == TSampleKind::Float ? GetFloat(v) : GetFloat(v) * (1.0f / 32768);
            }
            Dest = reinterpret_cast<uint8_t*>(Out);
            DestBytes = Values * 4;
            return 0;
        }
        Made16 = static_cast<int16_t*>(std::malloc(size_t(Values) * 2 + 1));
        if (!Made16)
            return 5;
        for (uint32_t i = 0; i < Values; ++i) {
            const uint8_t* v = Source + 4 * size_t(i);
            if (Kind == TSampleKind::Integer)
                Made16[i] = int16_t(Get32(v) >> 16);
            else
                Made16[i] = Clamp16(Kind == TSampleKind::Float ? GetFloat(v) * 32767.0 : GetFloat(v));
        }
        CurrentBytes = Values * 2;
    } else if (IsFloat(S) && Sw.wBitsPerSample == 64 && Chans >= 1 && Chans <= 2 &&
               Sw.nBlockAlign == Chans * 8) {
        const uint32_t Values = SourceBytes / Sw.nBlockAlign * Chans;
        auto Value = [Source](uint32_t i) {
            const uint64_t Bits = uint64_t(Get32(Source + 8 * size_t(i))) | uint64_t(Get32(Source + 8 * size_t(i) + 4)) << 32;
            double v;
            std::memcpy(&v, &Bits, 8);
            return v;
        };
        if (FloatTarget) {
            auto* Out = static_cast<float*>(std::malloc(size_t(Values) * 4 + 1));
            if (!Out)
                return 5;
            for (uint32_t i = 0; i < Values; ++i)
                Out[i] = float(Value(i));
            Dest = reinterpret_cast<uint8_t*>(Out);
            DestBytes = Values * 4;
            return 0;
        }
        Made16 = static_cast<int16_t*>(std::malloc(size_t(Values) * 2 + 1));
        if (!Made16)
            return 5;
        for (uint32_t i = 0; i < Values; ++i)
            Made16[i] = Clamp16(std::clamp(Value(i), -1.0, 1.0) * 32767.0);
        CurrentBytes = Values * 2;
    } else if (IsPCM(S) && (Sw.wBitsPerSample == 20 || Sw.wBitsPerSample == 24) && Chans >= 1 &&
               Chans <= 2 && Sw.nBlockAlign == Chans * 3) {
        const uint32_t Values = SourceBytes / Sw.nBlockAlign * Chans;
        if (FloatTarget) {
            auto* Out = static_cast<float*>(std::malloc(size_t(Values) * 4 + 1));
            if (!Out)
                return 5;
            for (uint32_t i = 0; i < Values; ++i) {
                const uint8_t* v = Source + 3 * size_t(i);
                const int32_t x = int32_t(uint32_t(v[0]) << 8 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 24);
                Out[i] = float(x) * (1.0f / 2147483648.0f);
            }
            Dest = reinterpret_cast<uint8_t*>(Out);
            DestBytes = Values * 4;
            return 0;
        }
        Made16 = static_cast<int16_t*>(std::malloc(size_t(Values) * 2 + 1));
        if (!Made16)
            return 5;
        for (uint32_t i = 0; i < Values; ++i)
            Made16[i] = int16_t(Source[3 * size_t(i) + 1] | Source[3 * size_t(i) + 2] << 8);
        CurrentBytes = Values * 2;
    }
    if (Made16) {
        CurrentFormat = WaveFormatToBytes(PCM16Format(Sw.nSamplesPerSec, uint16_t(Chans)));
        Current = reinterpret_cast<const uint8_t*>(Made16);
    }

    const TWaveFormatExtensible C = WaveFormatFromBytes(CurrentFormat.data(), CurrentFormat.size());
    int32_t Result = 0;
    if (C.WaveFormatEx.wFormatTag == WAVE_FORMAT_PCM && C.WaveFormatEx.wBitsPerSample == 16 &&
        C.WaveFormatEx.nBlockAlign == C.WaveFormatEx.nChannels * 2 && C.WaveFormatEx.nChannels > 0 &&
        CurrentFormat.size() >= 18 && Db.size() >= 18 &&
        std::memcmp(CurrentFormat.data(), Db.data(), 18) == 0) {
        const uint32_t Bytes = CurrentBytes / C.WaveFormatEx.nBlockAlign * C.WaveFormatEx.nBlockAlign;
        Dest = static_cast<uint8_t*>(std::malloc(size_t(Bytes) + 1));
        if (Dest) {
            std::memcpy(Dest, Current, Bytes);
            DestBytes = Bytes;
        } else {
            Result = 5;
        }
    } else if (!ConvertPlainTo16(C, D, Current, CurrentBytes, Dest, DestBytes)) {
        Dest = nullptr;
        DestBytes = 0;
        Result = ACMConvertHook ? ACMConvertHook(Current, CurrentBytes, Dest, DestBytes, CurrentFormat, Db, Sample)
                                : 1;
    }
    std::free(Made16);
    return Result;
}

} // namespace

int32_t ConvertWaveData(const uint8_t* Source, uint8_t*& Dest, uint32_t SourceBytes,
                        uint32_t& DestBytes, const TWaveFormatBytes& S, const TWaveFormatBytes& D,
                        TWAVSample* Sample) {
    if (SourceBytes < 1)
        return 0;
    // Codecs may leave the x87 state changed; the program's own state holds on both sides.
    ResetFPU();
    const int32_t Result = ConvertData(Source, Dest, SourceBytes, DestBytes, S, D, Sample);
    ResetFPU();
    return Result;
}

int32_t ConvertWaveDataToSample(const uint8_t* Source, uint32_t SourceBytes, TWAVSample& Sample,
                                const TWaveFormatBytes& S, const TWaveFormatBytes& D) {
    // Plain data gives one frame per source frame: convert no more than the sample can hold.
    const TWaveFormatExtensible F = WaveFormatFromBytes(S.data(), S.size());
    if ((IsPCM(F) || IsFloat(F)) && F.WaveFormatEx.nBlockAlign > 0)
        SourceBytes = uint32_t(std::min<uint64_t>(SourceBytes, uint64_t(Sample.MaxLength()) * F.WaveFormatEx.nBlockAlign));
    uint8_t* Dest = nullptr;
    uint32_t DestBytes = SourceBytes;
    const int32_t Result = ConvertWaveData(Source, Dest, SourceBytes, DestBytes, S, D, &Sample);
    if (Result != 0) {
        std::free(Dest);
        return Result;
    }
    Sample.SetWAVP(Dest, int32_t(std::min<uint64_t>(DestBytes >> Sample.FFrameShift, uint64_t(Sample.MaxLength()))));
    return 0;
}
