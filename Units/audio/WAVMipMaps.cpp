// Disk keeping (moving to memory, dropping the mapping) and the display peak cache.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"
#include "Units/base/Rounding.h"
#include "platform/win/FileMapping.h"

namespace {

void MergePeak(T16IDPeak& Peak, int16_t Min, int16_t Max) {
    Peak.Min = std::min(Peak.Min, Min);
    Peak.Max = std::max(Peak.Max, Max);
}

int16_t FloatToDisplay(float v) {
    return int16_t(std::clamp<int64_t>(Round(double(v) * 16384), -32768, 32767));
}

// Frames read through one lock while the mipmap is built: whole blocks at a time, so that
// the per-block cost is the kernel alone.
constexpr int32_t MipMapPieceFrames = 65536;

// The half-scale peak of Frames frames at Data: of one channel, or of all values for mono or
// ChanSel -1.
T16IDPeak PeakOfFrames(const void* Data, int64_t Frames, int32_t NumChans, TWAVFormat Format, TWAVChanSel ChanSel) {
    const bool AllValues = NumChans == 1 || ChanSel < 0;
    const int Chans = AllValues ? 1 : NumChans;
    const int64_t Count = AllValues ? Frames * NumChans : Frames;
    const int Chan = AllValues ? 0 : ChanSel;
    if (Format == WF_16I) {
        int16_t Min, Max;
        MinMaxInt16Chan(static_cast<const int16_t*>(Data), Count, Chans, Chan, Min, Max);
        return {int16_t(Min >> 1), int16_t(Max >> 1)};
    }
    float Min, Max;
    MinMaxFloatChan(static_cast<const float*>(Data), Count, Chans, Chan, Min, Max);
    return {FloatToDisplay(Min), FloatToDisplay(Max)};
}

} // namespace

void TWAVSample::MoveToRAM() {
    if (IsInRAM())
        return;
    const int64_t Size = GetSize();
    auto* Block = static_cast<uint8_t*>(std::malloc(size_t(Size ? Size : 1)));
    bool Ok = Block != nullptr;
    TWAVLockData Lock;
    for (int32_t x = 0; Ok && x < Length; x += 65536) {
        const int32_t Count = std::min(65536, Length - x);
        const void* Piece = Lock.LockDataFromTo(*this, x, x + Count - 1);
        Ok = Piece != nullptr;
        if (Ok) {
            std::memcpy(Block + (size_t(x) << FFrameShift), Piece, size_t(Count) << FFrameShift);
            Ok = !Lock.ViewFaulted(); // the file shrank: what was copied is not the sample
        }
    }
    Lock.DeInit();
    FreeDiskMapping();
    if (!Ok) {
        std::free(Block);
        FreeWAVP(true);
        return;
    }
    WAVP = Block;
}

void TWAVSample::FreeDiskMapping() {
    if (!hMapping)
        return;
    Streaming_Disconnect();
    hMapping.reset();
    WAVP = nullptr;
    DisplayLockData.DeInit();
}

void TWAVSample::Invalidate(bool Appended) {
    if (!Appended)
        FreeMipMap();
    DisplayLockData.DeInit();
}

void TWAVSample::FreeMipMap() { MipMaps.clear(); }

TWAVMipMap& TWAVSample::GetMipMap(int32_t SetBlockSize, TWAVChanSel SetChanSel) {
    auto Found = std::find_if(MipMaps.begin(), MipMaps.end(), [&](const TWAVMipMap& M) {
        return M.BlockSize == SetBlockSize && M.ChanSel == SetChanSel;
    });
    if (Found == MipMaps.end()) {
        MipMaps.emplace_back();
        MipMaps.back().BlockSize = SetBlockSize;
        MipMaps.back().ChanSel = SetChanSel;
        Found = MipMaps.end() - 1;
    }
    TWAVMipMap& M = *Found;
    if (M.SourceLength == Length || SetBlockSize <= 0)
        return M;
    // The last, possibly partial, block is redone; earlier ones stay.
    const int32_t First = std::max(0, M.Length - 1);
    M.SourceLength = Length;
    M.Length = int32_t((int64_t(Length) + SetBlockSize - 1) / SetBlockSize);
    M.Min.resize(size_t(M.Length));
    M.Max.resize(size_t(M.Length));
    const int32_t PieceBlocks = std::max(1, MipMapPieceFrames / SetBlockSize);
    for (int32_t i = First; i < M.Length; i += PieceBlocks) {
        const int64_t Start = int64_t(i) * SetBlockSize;
        const int64_t Frames = std::min<int64_t>(int64_t(PieceBlocks) * SetBlockSize, Length - Start);
        const auto* Data = static_cast<const uint8_t*>(
            DisplayLockData.LockDataFromTo(*this, int32_t(Start), int32_t(Start + Frames - 1)));
        for (int32_t k = 0; k < PieceBlocks && i + k < M.Length; ++k) {
            const int64_t Offset = int64_t(k) * SetBlockSize;
            // A span that cannot be locked leaves its blocks at 0.
            const T16IDPeak Peak = Data ? PeakOfFrames(Data + (Offset << FFrameShift),
                                                       std::min<int64_t>(SetBlockSize, Frames - Offset), FNumChans,
                                                       FFormat, SetChanSel)
                                        : T16IDPeak();
            M.Min[size_t(i + k)] = Peak.Min;
            M.Max[size_t(i + k)] = Peak.Max;
        }
    }
    return M;
}

void TWAVSample::GetDisplayPeak(int32_t Position, int32_t BlockLength, TWAVChanSel ChanSel,
                                T16IDPeak& Peak) {
    if (BlockLength <= 0 || Position < 0 || Position >= Length)
        return;
    int32_t x1 = Position, x2 = int32_t(std::min<int64_t>(int64_t(Position) + BlockLength - 1, Length - 1));
    const void* Data = DisplayLockData.LockDataFromTo(*this, x1, x2);
    if (!Data)
        return;
    Peak = PeakOfFrames(Data, x2 - x1 + 1, FNumChans, FFormat, ChanSel);
}

void TWAVSample::GetDisplayPeak_MipMap(int32_t Position, int32_t BlockLength, TWAVChanSel ChanSel,
                                       T16IDPeak& Peak, const TWAVMipMap* MipMap, bool MipMapOnly) {
    const int64_t e = std::min<int64_t>(int64_t(Position) + BlockLength, Length);
    if (Position < 0 || e <= Position)
        return;
    auto MergeExact = [&](int64_t From, int64_t To) { // frames From..To - 1
        if (To <= From)
            return;
        T16IDPeak Exact{INT16_MAX, INT16_MIN};
        GetDisplayPeak(int32_t(From), int32_t(To - From), ChanSel, Exact);
        if (Exact.Min <= Exact.Max)
            MergePeak(Peak, Exact.Min, Exact.Max);
    };
    if (!MipMap || MipMap->BlockSize <= 0) {
        MergeExact(Position, e);
        return;
    }
    const int64_t B = MipMap->BlockSize, n = MipMap->Length;
    int64_t a, b;
    if (MipMapOnly) {
        a = Position / B;
        b = std::min(n, (e + B - 1) / B);
    } else {
        a = (Position + B - 1) / B;
        b = std::min(n, e / B);
        MergeExact(Position, std::min(e, a * B));
        MergeExact(std::max<int64_t>(Position, b * B), e);
    }
    if (a >= b)
        return;
    const int16_t Min = *std::min_element(MipMap->Min.begin() + a, MipMap->Min.begin() + b);
    const int16_t Max = *std::max_element(MipMap->Max.begin() + a, MipMap->Max.begin() + b);
    MergePeak(Peak, Min, Max);
}
