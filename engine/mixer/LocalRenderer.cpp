/*
 * Divides one aligned block into five equal scratch buffers and points the planar views into the
 * first two. Pointers taken earlier may go stale whenever the block is reserved again.
 */
#include "engine/mixer/LocalRenderer.h"

TLocalRenderer::TLocalRenderer(const TAudioRenderer* SourceRenderer, int32_t SliceCapacity)
    : TAudioRenderer(SourceRenderer)
{
    AllocTempMixBuffer(SliceCapacity);
}

TLocalRenderer::~TLocalRenderer()
{
    TempGrowBuffer.FreeBuffer();
    FBlock.Free();
}

int32_t ResamplerScratchBytes(int32_t Frames)
{
    // TResampler::PrepareTempBuffers: 80 bytes per frame, frames rounded up to 4.
    return 80 * ((Frames + 3) & ~3);
}

void TLocalRenderer::ReserveTempMixBuffer(int32_t MaxSliceCapacity)
{
    const size_t Bytes = size_t(TempMixBufferCount) * RoundUpToAlignment(int64_t(MaxSliceCapacity) * 8);
    if (Bytes > FBlock.Capacity()) {
        FBlock.Reserve(Bytes);
        // Growing may move the block, so the pointers are set again, still at the current buffer
        // size.
        LayOut();
    }
    TempGrowBuffer.GetBuffer(ResamplerScratchBytes(MaxSliceCapacity));
}

void TLocalRenderer::AllocTempMixBuffer(int32_t SetLength)
{
    // A stereo float frame is 8 bytes.
    FBufferBytes = RoundUpToAlignment(int64_t(SetLength) * 8);
    FBlock.Reserve(size_t(TempMixBufferCount) * FBufferBytes);
    LayOut();
}

void TLocalRenderer::LayOut()
{
    for (int32_t I = 0; I < TempMixBufferCount; ++I)
        TempMixBuffer[I] = reinterpret_cast<float*>(FBlock.Data() + size_t(I) * FBufferBytes);
    // Half a buffer is FBufferBytes / 8 floats, which is where the right channel begins.
    for (int32_t I = 0; I < 2; ++I)
        VSTSlice[I] = {TempMixBuffer[I], TempMixBuffer[I] + FBufferBytes / 8};
}
