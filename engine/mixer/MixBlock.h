#pragma once
// The mix buffers of all mixer tracks in one aligned block, so that processing a slice touches
// no allocator: per track its Buffer then its SumBuffer, track 0 (the master) first, whose
// Buffer spans the whole output buffer and is advanced through it during a buffer.
#include "engine/mixer/AlignedBlock.h"

#include <cstdint>

inline constexpr int32_t FXTrackCount = 105;
// A track number stepped past either end comes round from the other.
inline int32_t WrappedFXTrack(int64_t Track) { return int32_t((Track % FXTrackCount + FXTrackCount) % FXTrackCount); }
// Frames a slice buffer holds beyond the slice length asked for.
inline constexpr int32_t SliceCapacityMargin = 32;

struct TTrackMixBuffers {
    float* Buffer = nullptr;
    float* SumBuffer = nullptr;
};

class TMixBlock {
public:
    // Makes room for slices up to MaxSliceLength frames next to a master area of
    // MixBufferBytes, so that any Alloc within that only re-lays pointers.
    void Reserve(int32_t MaxSliceLength, int32_t MixBufferBytes);
    // Lays the block out for a slice capacity of SliceLength + 32 frames. Without
    // ResetMasterPos the master keeps its write offset (and what it wrote before it); the rest
    // of the block is zeroed.
    void Alloc(int32_t SliceLength, bool ResetMasterPos, int32_t MixBufferBytes);
    // The master's Buffer back to the start of its area, at the end of an output buffer.
    void ResetMasterPos() { Tracks[0].Buffer = BlockStart(); }
    void Free();

    float* BlockStart() const { return reinterpret_cast<float*>(FBlock.Data()); }
    size_t BlockBytes() const { return FBlockBytes; }
    int32_t SliceCapacity() const { return FSliceCapacity; }

    TTrackMixBuffers Tracks[FXTrackCount];

private:
    static size_t BlockBytesFor(int32_t SliceCapacity, int32_t MixBufferBytes);
    TAlignedBlock FBlock;
    size_t FBlockBytes = 0;
    int32_t FSliceCapacity = 0;
};
