/*
 * Lays the mix buffers of the mixer tracks out in one block of memory. Reserve sizes the block
 * ahead of time; Alloc then places the pointers in it and zeroes it from the master's write
 * position on. A track pointer taken before an Alloc may be stale after it.
 */
#include "engine/mixer/MixBlock.h"

#include <cstring>

size_t TMixBlock::BlockBytesFor(int32_t SliceCapacity, int32_t MixBufferBytes)
{
    // A stereo frame of floats takes 8 bytes, so 160 frames need 1280 before rounding.
    const size_t S = RoundUpToAlignment(int64_t(SliceCapacity) * 8);
    const size_t M = RoundUpToAlignment(MixBufferBytes);
    return M + S + size_t(FXTrackCount - 1) * 2 * S;
}

void TMixBlock::Reserve(int32_t MaxSliceLength, int32_t MixBufferBytes)
{
    const size_t Bytes = BlockBytesFor(MaxSliceLength + SliceCapacityMargin, MixBufferBytes);
    if (Bytes <= FBlock.Capacity())
        return;
    // Growing loses the contents: keep the layout's pointers on the new block.
    const int32_t SliceLength = FSliceCapacity - SliceCapacityMargin;
    const bool HadLayout = FBlockBytes > 0;
    FBlock.Reserve(Bytes);
    FBlockBytes = 0;
    // Alloc adds the margin again, so it gets the length without it.
    if (HadLayout)
        Alloc(SliceLength, true, MixBufferBytes);
}

void TMixBlock::Alloc(int32_t SliceLength, bool ResetMasterPos, int32_t MixBufferBytes)
{
    FSliceCapacity = SliceLength + SliceCapacityMargin;
    // Worked out before FBlock.Reserve, which may move the block and leave the old pointer
    // meaningless.
    const size_t MasterOffset =
        ResetMasterPos || !Tracks[0].Buffer ? 0
                                            : size_t(reinterpret_cast<uint8_t*>(Tracks[0].Buffer) - FBlock.Data());
    const size_t S = RoundUpToAlignment(int64_t(FSliceCapacity) * 8);
    const size_t M = RoundUpToAlignment(MixBufferBytes);
    FBlockBytes = BlockBytesFor(FSliceCapacity, MixBufferBytes);
    FBlock.Reserve(FBlockBytes);
    uint8_t* P = FBlock.Data();
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        Tracks[T].Buffer = reinterpret_cast<float*>(P);
        P += T == 0 ? M : S;
        Tracks[T].SumBuffer = reinterpret_cast<float*>(P);
        P += S;
    }
    Tracks[0].Buffer = reinterpret_cast<float*>(FBlock.Data() + MasterOffset);
    std::memset(Tracks[0].Buffer, 0, FBlockBytes - MasterOffset);
}

void TMixBlock::Free()
{
    FBlock.Free();
    FBlockBytes = 0;
    FSliceCapacity = 0;
    for (TTrackMixBuffers& T : Tracks)
        T = {};
}
