#pragma once
// A render context: the scratch buffers and rate constants of one rendering thread, so that
// voices, generators and mixer tracks render in parallel without sharing temporary memory.
#include "Units/audio/AudioRenderer.h"
#include "engine/mixer/AlignedBlock.h"

#include <array>
#include <cstdint>

inline constexpr int32_t TempMixBufferCount = 5;

class TLocalRenderer : public TAudioRenderer {
public:
    // Takes the source's rate (44100 without one) and lays out buffers of SliceCapacity frames.
    TLocalRenderer(const TAudioRenderer* SourceRenderer, int32_t SliceCapacity);
    ~TLocalRenderer() override;

    // Makes room for slices of up to MaxSliceCapacity frames (and the resampler's scratch for
    // them), so that a later AllocTempMixBuffer within it allocates nothing.
    void ReserveTempMixBuffer(int32_t MaxSliceCapacity);
    // Lays out the five buffers for SetLength frames each.
    void AllocTempMixBuffer(int32_t SetLength);
    int32_t TempMixBufferBytes() const { return FBufferBytes; }

    // Stereo float buffers, one block: [3] the resampler's output, [4] filtered and plugin
    // output, effect wet output and converted recordings; [0..3] the plugin host's scratch.
    float* TempMixBuffer[TempMixBufferCount] = {};
    TGrowBuffer TempGrowBuffer;  // lent to the resampler of the voice being rendered
    // Planar views on the first two buffers: left half, right half.
    std::array<float*, 2> VSTSlice[2] = {};

private:
    void LayOut();
    TAlignedBlock FBlock;
    int32_t FBufferBytes = 0;
};

// Bytes the resampler asks of its grow buffer for a read of Frames frames.
int32_t ResamplerScratchBytes(int32_t Frames);
