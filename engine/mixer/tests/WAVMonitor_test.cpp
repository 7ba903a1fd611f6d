/*
 * Feeds frames that carry their own position into the monitor and reads those numbers back from
 * the output. Input gathers frames and returns true once the current goal is reached; GetOutput
 * then lays out as many blocks as fit, one overlap length apart.
 */
#include "engine/mixer/WAVMonitor.h"
#include "engine/mixer/tests/MonitorFrames.h"

#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the numbering running across feeds. One feed may hold at most the buffer's 8192 frames,
// and only Input runs inside the audio-thread scope.
struct TFeeder {
    TWAVMonitor& Monitor;
    int64_t Next = 0;
    std::vector<float> Buffer = std::vector<float>(2 * 8192);
    bool Feed(int32_t Frames)
    {
        FillNumberedFrames(Buffer.data(), Next, Frames);
        Next += Frames;
        vntest::AudioThreadScope Audio;
        return Monitor.Input(Buffer.data(), Frames);
    }
};

const float* OutFrame(TWAVMonitor& M, int32_t I)
{
    return reinterpret_cast<const float*>(M.OutWAVSample().GetFrameAt(I));
}

} // namespace

TEST(WAVMonitor, HandsOutOverlappingBlocksAndAsksForTheNextHop)
{
    TWAVMonitor M;
    M.SetFormat(2, WF_32F);
    M.SetBlockLength(4096);
    M.SetOverlapLength(1024);
    EXPECT_EQ(M.RecBufferMaxLength, 2 * 1024 + 4096);
    TFeeder F{M};
    EXPECT_FALSE(F.Feed(4000));
    EXPECT_TRUE(F.Feed(2144));  // 6144 frames
    M.GetOutput();
    EXPECT_EQ(M.OutNumBlocks, 3);
    EXPECT_EQ(M.GetOutTotalLength(), 2 * 1024 + 4096);
    // The third block starts at 2048, so frames from 3072 on are kept. The fourth block has 3072
    // of its 4096 and needs 1024 more.
    EXPECT_EQ(M.RecBufferGoalLength, 1024);
    for (int32_t B = 0; B < 3; ++B)
        EXPECT_EQ(FrameNumber(OutFrame(M, B * 1024)), B * 1024);
    // The three blocks handed out are dropped at the next collection; the fourth block starts
    // one hop after the third.
    EXPECT_FALSE(F.Feed(1000));
    EXPECT_TRUE(F.Feed(24));
    M.GetOutput();
    EXPECT_EQ(M.OutNumBlocks, 1);
    EXPECT_EQ(FrameNumber(OutFrame(M, 0)), 3 * 1024);
    EXPECT_TRUE(IsContiguousRun(OutFrame(M, 0), 4096));
}

TEST(WAVMonitor, AnOverflowDiscardsWhatWaitedAndStartsOver)
{
    TWAVMonitor M;
    M.SetFormat(2, WF_32F);
    M.SetBlockLength(4096);
    M.SetOverlapLength(1024);
    TFeeder F{M};
    F.Feed(5000);
    M.GetOutput();
    // A second block would need 5120 frames.
    ASSERT_EQ(M.OutNumBlocks, 1);
    // The GUI falls behind: 9000 frames exceed the 6144 kept.
    for (int I = 0; I < 3; ++I)
        F.Feed(3000);
    EXPECT_TRUE(M.Overflow);
    EXPECT_EQ(M.RecBufferLength, M.RecBufferMaxLength);
    EXPECT_EQ(M.RecBufferGoalLength, 4096);
    M.GetOutput();
    EXPECT_FALSE(M.Overflow);
    // The leftover of the first collection is gone; output is the newest 6144 frames.
    EXPECT_EQ(M.OutNumBlocks, 3);
    EXPECT_EQ(M.OutWAVSample().Length, 6144);
    // 5000 + 9000 = 14000 frames were fed, so the output starts at frame 7856.
    EXPECT_EQ(FrameNumber(OutFrame(M, 0)), F.Next - 6144);
    EXPECT_TRUE(IsContiguousRun(OutFrame(M, 0), 6144));
}

TEST(WAVMonitor, ASingleInputLongerThanTheKeptLengthKeepsItsNewestFrames)
{
    TWAVMonitor M;
    M.SetFormat(2, WF_32F);
    M.SetBlockLength(1000);
    M.SetOverlapLength(500);
    TFeeder F{M};
    F.Feed(3000);
    EXPECT_TRUE(M.Overflow);
    M.GetOutput();
    EXPECT_EQ(M.OutNumBlocks, 3);
    // 2 * 500 + 1000 = 2000 frames are kept, so the first 1000 are lost.
    EXPECT_EQ(FrameNumber(OutFrame(M, 0)), 3000 - 2000);
}

TEST(WAVMonitor, OverlapIsClampedToTheBlockLength)
{
    TWAVMonitor M;
    M.SetBlockLength(2048);
    M.SetOverlapLength(5000);
    EXPECT_EQ(M.OverlapLength(), 2048);
    EXPECT_EQ(M.RecBufferMaxLength, 3 * 2048);
}
