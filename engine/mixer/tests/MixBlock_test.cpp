/*
 * Checks how the mixer's working memory is laid out: the temporary buffers of a renderer and the
 * per-track buffers of the mix block, each set cut from one aligned allocation. The tests compare
 * pointer distances with sizes worked out from the slice length, at 8 bytes per stereo frame. They
 * also check what survives when the block grows in the middle of a buffer.
 */
#include "engine/mixer/LocalRenderer.h"
#include "engine/mixer/MixBlock.h"

#include <gtest/gtest.h>

TEST(LocalRenderer, TempBuffersAreRoundedUpTo32BytesInOneBlock)
{
    // 160 frames take 1280 bytes, already a multiple of 32; 161 take 1288, rounded up to 1312.
    struct {
        int32_t Length, Bytes;
    } Cases[] = {{160, 1280}, {161, 1312}, {0, 0}, {1, 32}};
    TLocalRenderer R(nullptr, 160);
    R.ReserveTempMixBuffer(4128);
    for (auto C : Cases) {
        R.AllocTempMixBuffer(C.Length);
        EXPECT_EQ(R.TempMixBufferBytes(), C.Bytes) << C.Length;
        for (int I = 0; I < TempMixBufferCount; ++I)
            EXPECT_EQ(reinterpret_cast<uint8_t*>(R.TempMixBuffer[I]) - reinterpret_cast<uint8_t*>(R.TempMixBuffer[0]),
                      I * C.Bytes);
        // Each slice splits one temporary buffer into two halves, so both share its memory and
        // writing to one overwrites the other.
        for (int I = 0; I < 2; ++I) {
            EXPECT_EQ(R.VSTSlice[I][0], R.TempMixBuffer[I]);
            EXPECT_EQ(reinterpret_cast<uint8_t*>(R.VSTSlice[I][1]) - reinterpret_cast<uint8_t*>(R.VSTSlice[I][0]),
                      C.Bytes / 2);
        }
    }
}

TEST(LocalRenderer, TakesTheSourceRateOr44100)
{
    TLocalRenderer Main(nullptr, 160);
    EXPECT_EQ(Main.SmpRate(), 44100);
    Main.SetSmpRate(96000);
    TLocalRenderer Worker(&Main, 160);
    EXPECT_EQ(Worker.SmpRate(), 96000);
    EXPECT_FLOAT_EQ(Worker.Ramp_Res_Norm, Main.Ramp_Res_Norm);
}

TEST(MixBlock, LaysOutEveryTrackBufferThenSumBufferAligned)
{
    TMixBlock Block;
    Block.Reserve(4096, 4096 * 8);
    for (int32_t Slice : {128, 129, 1000, 4096}) {
        Block.Alloc(Slice, true, 4096 * 8);
        // Every slice gets 32 spare frames: 128 becomes 160 frames or 1280 bytes, and 129 becomes
        // 161 frames or 1312 bytes after rounding.
        const size_t S = RoundUpToAlignment(int64_t(Slice + 32) * 8);
        ASSERT_EQ(Block.SliceCapacity(), Slice + 32);
        uint8_t* Start = reinterpret_cast<uint8_t*>(Block.BlockStart());
        size_t Expected = 0;
        for (int T = 0; T < FXTrackCount; ++T) {
            auto* Buffer = reinterpret_cast<uint8_t*>(Block.Tracks[T].Buffer);
            auto* Sum = reinterpret_cast<uint8_t*>(Block.Tracks[T].SumBuffer);
            EXPECT_EQ(size_t(Buffer - Start), Expected) << T;
            // Track 0's Buffer holds the whole mix buffer, the other buffers just one slice.
            Expected += T == 0 ? 4096 * 8 : S;
            EXPECT_EQ(size_t(Sum - Start), Expected) << T;
            Expected += S;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(Buffer) % 32, 0u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(Sum) % 32, 0u);
        }
        EXPECT_EQ(Block.BlockBytes(), Expected);
    }
}

TEST(MixBlock, GrowingInsideABufferKeepsWhatTheMasterWrote)
{
    TMixBlock Block;
    Block.Reserve(4096, 4096 * 8);
    Block.Alloc(128, true, 4096 * 8);
    float* Start = Block.BlockStart();
    for (int I = 0; I < 600; ++I)
        Start[I] = float(I + 1);
    Block.Tracks[0].Buffer += 600;  // 300 frames written
    Block.Tracks[5].SumBuffer[0] = 7;
    // With false, the written part and the write position must survive, while everything behind
    // that position is cleared.
    Block.Alloc(2000, false, 4096 * 8);
    EXPECT_EQ(Block.BlockStart(), Start);
    EXPECT_EQ(Block.Tracks[0].Buffer, Start + 600);
    EXPECT_EQ(Start[599], 600.0f);
    for (size_t I = 600; I < Block.BlockBytes() / 4; I += 97)
        ASSERT_EQ(Start[I], 0.0f) << I;
    Block.ResetMasterPos();
    EXPECT_EQ(Block.Tracks[0].Buffer, Start);
}
