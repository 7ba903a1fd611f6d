/*
 * Plays the part of the audio thread on a set of mixing resources: it cuts buffers into slices of
 * random length and, in each slice, grows scratch memory if needed, fills buffers, starts and
 * stops voices and queues triggers. The test changes the buffer length between runs, outside the
 * real-time scope, and then lets 1000 slices run inside it. Results are kept in plain fields and
 * checked at the end.
 */
#include "engine/mixer/tests/MixTestRig.h"

#include "testing/RealtimeTrap.h"
#include "engine/mixer/VoiceTrigger.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TSliceRun {
    TMixResources& Mix;
    // A fixed seed gives the same run of lengths and voice choices each time, so a failure can be
    // repeated.
    std::mt19937 Random{7};
    std::vector<TDeclickerMem> VoiceMem = std::vector<TDeclickerMem>(64);
    int32_t Slices = 0;
    bool MasterKept = true;  // checked after the run: a failing gtest check allocates

    int32_t NextLength(int32_t Left)
    {
        // About one slice in eight may take up to the whole remainder; the others stay within 200
        // samples. Left must be at least 1, as it is a divisor here.
        return std::min(Left, Random() % 8 == 0 ? 1 + int32_t(Random() % uint32_t(Left)) : 1 + int32_t(Random() % 200));
    }

    // What the mix routine does with these resources in a slice.
    void Slice(int32_t Len)
    {
        if (Len > Mix.SliceCapacity()) {
            float* const Start = Mix.MixBlock.BlockStart();
            // Earlier slices have moved the master position, so growing must keep both the block's
            // address and the distance already written.
            const ptrdiff_t Offset = Mix.MixBlock.Tracks[0].Buffer - Start;
            Mix.FitSlice(Len);
            MasterKept = MasterKept && Mix.MixBlock.BlockStart() == Start &&
                         Mix.MixBlock.Tracks[0].Buffer - Start == Offset;
        }
        for (int32_t T = 1; T < FXTrackCount; T += 13)
            std::fill_n(Mix.MixBlock.Tracks[T].SumBuffer, 2 * Len, 0.25f);
        for (float* B : Mix.MainRenderer.TempMixBuffer)
            std::fill_n(B, 2 * Len, 0.5f);
        for (auto& R : Mix.Renderers)
            std::fill_n(R->TempMixBuffer[4], 2 * Len, 0.5f);
        Mix.MainRenderer.TempGrowBuffer.GetBuffer(ResamplerScratchBytes(Len));
        if (Mix.Voices->Activate())
            Mix.Declickers[Slices % DeclickerPresetCount]->Reset(VoiceMem[size_t(Mix.Voices->Count() - 1)], true);
        if (Slices % 3 == 0 && Mix.TriggerQueue->Count() < 512)
            static_cast<TVoiceTrigger*>(Mix.TriggerQueue->InsertOne(0))->Start = Slices;
        // Keeps the voice count near 40, so the index into the 64 entries of VoiceMem stays in
        // range.
        if (Mix.Voices->Count() > 40)
            Mix.Voices->Deactivate(int32_t(Random() % uint32_t(Mix.Voices->Count())));
        for (int32_t I = 0; I < Mix.Voices->Count(); ++I)
            Mix.Declickers[1]->Process_32FS(VoiceMem[size_t(I)], Mix.MainRenderer.TempMixBuffer[4], Len);
        std::fill_n(Mix.MixBlock.Tracks[0].Buffer, 2 * Len, 1.0f);
        Mix.MixBlock.Tracks[0].Buffer += 2 * Len;
        ++Slices;
    }

    void Buffers(int32_t SliceCount)
    {
        vntest::AudioThreadScope Audio;
        const int32_t End = Slices + SliceCount;
        while (Slices < End) {
            TPICriticalSectionLock Lock(Mix.MixLock);
            for (int32_t Pos = 0; Pos < Mix.MixBufferLength && Slices < End;) {
                const int32_t Len = NextLength(Mix.MixBufferLength - Pos);
                Slice(Len);
                Pos += Len;
            }
            // Each slice moved the master position on by two floats per sample; without this reset
            // the next buffer would write on past the last one.
            Mix.MixBlock.ResetMasterPos();
            Mix.TriggerQueue->SetCount(0);
        }
    }
};

} // namespace

// On a real-time thread nothing here may allocate or lock a mutex. Each length change sets
// the capacity back to 160, so growth recurs.
TEST(MixSlices, TenThousandSlicesOfAnyLengthAllocateNothing)
{
    TMixTestRig Rig(44100, 2048);
    TSliceRun Run{Rig.Mix};
    int32_t Grown = 0;
    for (int32_t Length : {512, 4096, 2048, 4096, 256, 1024, 4096, 128, 3000, 4096}) {
        Rig.Mix.SetMixBufferLength(Length, false, false);
        // Cleared after the length change, so that only growth during the slices is counted. A
        // length of 128 adds none, since its slices fit the capacity of 160.
        Rig.Links.HostTempBufferCalls = 0;
        Run.Buffers(1000);
        Grown += Rig.Links.HostTempBufferCalls;
    }
    EXPECT_EQ(Run.Slices, 10000);
    EXPECT_TRUE(Run.MasterKept);
    EXPECT_GE(Grown, 20);
}
