// Disk keeping (moving to memory, dropping the mapping) and the display peak cache.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"
#include "Units/base/Rounding.h"
#include "platform/win/FileMapping.h"

namespace {

// Only widens the range, so Peak must come in holding a peak or the inverted start INT16_MAX,
// INT16_MIN.
void MergePeak(T16IDPeak& Peak, int16_t Min, int16_t Max) {
    Peak.Min = std::min(Peak.Min, Min);
    Peak.Max = std::max(Peak.Max, Max);
}

// Full scale 1.0 becomes 16384, in step with the halved 16-bit peaks, which leaves room for larger
// floats: 1.5 gives 24576, and values from 2.0 up stop at 32767.
int16_t FloatToDisplay(float v) {
    return int16_t(std::clamp<int64_t>(Round(double(v) * 16384), -32768, 32767));
}

// Frames read through one lock while the mipmap is built: whole blocks at a time, so that
// the per-block cost is the kernel alone.
constexpr int32_t MipMapPieceFrames = 65536;

// How a channel selection reads interleaved frames: all values as one channel for mono or
// ChanSel -1, else one channel of NumChans.
struct TPeakScan {
    // Chans stays declared first: members are initialised in this order, and Chan and Scale are
    // worked out from it.
    int Chans, Chan;
    int64_t Scale; // values per scanned unit
    // Stereo with ChanSel -1 gives Chans 1 and Scale 2, so 100 frames are scanned as 200 values;
    // ChanSel 1 gives Chans 2, Chan 1 and Scale 1.
    TPeakScan(int32_t NumChans, TWAVChanSel ChanSel)
        : Chans(NumChans == 1 || ChanSel < 0 ? 1 : NumChans), Chan(Chans == 1 ? 0 : ChanSel),
          Scale(Chans == 1 ? NumChans : 1) {}
};

// The half-scale peak of Frames frames at Data.
T16IDPeak PeakOfFrames(const void* Data, int64_t Frames, int32_t NumChans, TWAVFormat Format, TWAVChanSel ChanSel) {
    const TPeakScan Scan(NumChans, ChanSel);
    if (Format == WF_16I) {
        int16_t Min, Max;
        MinMaxInt16Chan(static_cast<const int16_t*>(Data), Frames * Scan.Scale, Scan.Chans, Scan.Chan, Min, Max);
        return {int16_t(Min >> 1), int16_t(Max >> 1)};
    }
    float Min, Max;
    MinMaxFloatChan(static_cast<const float*>(Data), Frames * Scan.Scale, Scan.Chans, Scan.Chan, Min, Max);
    return {FloatToDisplay(Min), FloatToDisplay(Max)};
}

// The half-scale peaks of each BlockSize frames of Frames at Data, into Min and Max.
void PeaksOfBlocks(const void* Data, int64_t Frames, int32_t BlockSize, int32_t NumChans, TWAVFormat Format,
                   TWAVChanSel ChanSel, int16_t* Min, int16_t* Max) {
    const TPeakScan Scan(NumChans, ChanSel);
    const int64_t Blocks = (Frames + BlockSize - 1) / BlockSize;
    if (Format == WF_16I) {
        // The block length is scaled like the count: 256 stereo frames read as one channel are 512
        // values, so the number of blocks still equals Blocks.
        MinMaxInt16ChanBlocks(static_cast<const int16_t*>(Data), Frames * Scan.Scale, Scan.Chans, Scan.Chan,
                              BlockSize * Scan.Scale, Min, Max);
        for (int64_t b = 0; b < Blocks; ++b) {
            Min[b] = int16_t(Min[b] >> 1);
            Max[b] = int16_t(Max[b] >> 1);
        }
        return;
    }
    std::vector<float> FMin(static_cast<size_t>(Blocks)), FMax(FMin.size());
    MinMaxFloatChanBlocks(static_cast<const float*>(Data), Frames * Scan.Scale, Scan.Chans, Scan.Chan,
                          BlockSize * Scan.Scale, FMin.data(), FMax.data());
    for (int64_t b = 0; b < Blocks; ++b) {
        Min[b] = FloatToDisplay(FMin[size_t(b)]);
        Max[b] = FloatToDisplay(FMax[size_t(b)]);
    }
}

} // namespace

// Copies a disk-kept sample into one block, piece by piece through a lock of its own. If the
// allocation, a lock or a read fails, the partial block is freed and FreeWAVP is called instead.
void TWAVSample::MoveToRAM() {
    if (IsInRAM())
        return;
    const int64_t Size = GetSize();
    // malloc(0) may return null, which would pass for a failure, so an empty sample asks for one
    // byte.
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
    // The view goes before the mapping, and the mapping before WAVP is set below, because
    // FreeDiskMapping clears WAVP.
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

// After an append the mipmaps stay, as GetMipMap extends them when Length differs. Other edits
// must pass false: a change that keeps Length would go unnoticed there.
void TWAVSample::Invalidate(bool Appended) {
    if (!Appended)
        FreeMipMap();
    DisplayLockData.DeInit();
}

void TWAVSample::FreeMipMap() { MipMaps.clear(); }

// Finds or adds the mipmap and brings it up to Length. The reference ends when FreeMipMap clears
// the list.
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
    // Growing from 1000 to 1500 frames with blocks of 256, the old four blocks give First 3; the
    // new length is six, so blocks 3 to 5 are computed.
    M.SourceLength = Length;
    M.Length = int32_t((int64_t(Length) + SetBlockSize - 1) / SetBlockSize);
    M.Min.resize(size_t(M.Length));
    M.Max.resize(size_t(M.Length));
    // Blocks of 256 frames go 256 to a piece; a block longer than MipMapPieceFrames is a piece by
    // itself.
    const int32_t PieceBlocks = std::max(1, MipMapPieceFrames / SetBlockSize);
    for (int32_t i = First; i < M.Length; i += PieceBlocks) {
        const int64_t Start = int64_t(i) * SetBlockSize;
        const int64_t Frames = std::min<int64_t>(int64_t(PieceBlocks) * SetBlockSize, Length - Start);
        const auto* Data = static_cast<const uint8_t*>(
            DisplayLockData.LockDataFromTo(*this, int32_t(Start), int32_t(Start + Frames - 1)));
        if (Data) {
            PeaksOfBlocks(Data, Frames, SetBlockSize, FNumChans, FFormat, SetChanSel, &M.Min[size_t(i)],
                          &M.Max[size_t(i)]);
        } else { // a span that cannot be locked leaves its blocks at 0
            const int64_t Blocks = (Frames + SetBlockSize - 1) / SetBlockSize;
            std::fill_n(&M.Min[size_t(i)], Blocks, int16_t(0));
            std::fill_n(&M.Max[size_t(i)], Blocks, int16_t(0));
        }
    }
    return M;
}

// Sets Peak instead of merging into it, and leaves it alone when the position is outside the
// sample or the lock fails; MergeExact depends on that.
void TWAVSample::GetDisplayPeak(int32_t Position, int32_t BlockLength, TWAVChanSel ChanSel,
                                T16IDPeak& Peak) {
    if (BlockLength <= 0 || Position < 0 || Position >= Length)
        return;
    // Summed in 64 bits, since Position + BlockLength may exceed int32_t.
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
        // Starts inverted: if GetDisplayPeak writes nothing, Min stays above Max and nothing is
        // merged.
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
        // Takes whole blocks touching the span, so the peak may cover frames outside it: frames
        // 100 to 1099 with blocks of 256 use blocks 0 to 4, frames 0 to 1279.
        a = Position / B;
        b = std::min(n, (e + B - 1) / B);
    } else {
        // The same span takes blocks 1 to 3 from the mipmap and reads frames 100 to 255 and 1024
        // to 1099 exactly. A span strictly inside one block gives a above b: both calls then read
        // all of it, and merging it twice changes nothing.
        a = (Position + B - 1) / B;
        b = std::min(n, e / B);
        MergeExact(Position, std::min(e, a * B));
        MergeExact(std::max<int64_t>(Position, b * B), e);
    }
    // Over no blocks std::min_element would return the end of its range, which must not be
    // dereferenced.
    if (a >= b)
        return;
    const int16_t Min = *std::min_element(MipMap->Min.begin() + a, MipMap->Min.begin() + b);
    const int16_t Max = *std::max_element(MipMap->Max.begin() + a, MipMap->Max.begin() + b);
    MergePeak(Peak, Min, Max);
}
