/*
 * Feeds numbered frames through the block delay and a single impulse through the per-frame one,
 * and checks that they come out at exactly the set distance. TBasicDelay_32FS works in place on
 * interleaved stereo: Process_Normal overwrites the caller's buffer with what went in
 * GetBufferLength frames earlier, so the input has to be rebuilt for the comparison. TDelayLine is
 * read through LastOutput and then advanced by Tick, in that order.
 */
#include "Units/audio/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/RealtimeTrap.h"

namespace {

// Stereo frames numbered 1, 2, 3...: left = n, right = -n.
std::vector<float> RampFrames(int32_t Frames)
{
    std::vector<float> V(2 * Frames);
    for (int32_t I = 0; I < Frames; ++I) {
        V[2 * I] = float(I + 1);
        V[2 * I + 1] = -float(I + 1);
    }
    return V;
}

} // namespace

TEST(BasicDelay, LengthZeroLeavesBuffersUntouched)
{
    TBasicDelay_32FS Line;
    Line.SetBufferLength(0);
    EXPECT_EQ(Line.GetBufferLength(), 0);
    std::vector<float> V = RampFrames(5);
    Line.Process_Normal(V.data(), 5);
    EXPECT_EQ(V, RampFrames(5));
}

TEST(BasicDelay, DelaysByExactlyItsLengthAcrossCallsOfAnySize)
{
    // A chunk of 64 takes the 50 frames in one call, while chunks of 1 or 2 make a length of 10
    // span several calls.
    for (int32_t Chunk : {1, 2, 3, 7, 64}) {
        for (int32_t Length : {1, 3, 10}) {
            TBasicDelay_32FS Line;
            Line.SetBufferLength(Length);
            ASSERT_EQ(Line.GetBufferLength(), Length);
            const int32_t Frames = 50;
            std::vector<float> V = RampFrames(Frames);
            {
                vntest::AudioThreadScope Rt;
                for (int32_t At = 0; At < Frames; At += Chunk)
                    Line.Process_Normal(V.data() + 2 * At, std::min(Chunk, Frames - At));
            }
            const std::vector<float> In = RampFrames(Frames);
            for (int32_t I = 0; I < Frames; ++I) {
                const float L = I < Length ? 0.0f : In[2 * (I - Length)];
                const float R = I < Length ? 0.0f : In[2 * (I - Length) + 1];
                ASSERT_EQ(V[2 * I], L) << "chunk " << Chunk << " length " << Length << " frame " << I;
                ASSERT_EQ(V[2 * I + 1], R);
            }
        }
    }
}

TEST(BasicDelay, NewLengthClearsTheRing)
{
    TBasicDelay_32FS Line;
    Line.SetBufferLength(2);
    std::vector<float> V = RampFrames(2);
    Line.Process_Normal(V.data(), 2);
    // Setting the same length again still clears; otherwise the second pass would return frames 1
    // and 2 of the first.
    Line.SetBufferLength(2);
    V = RampFrames(2);
    Line.Process_Normal(V.data(), 2);
    EXPECT_EQ(V, std::vector<float>(4, 0.0f));
}

TEST(DelayLine, ValueComesBackAfterItsSetDelay)
{
    EXPECT_EQ(TDelayLine(1).Delay, 1);
    EXPECT_EQ(TDelayLine(2).Delay, 1);
    EXPECT_EQ(TDelayLine(0).Delay, 1);
    // The reverberators read LastOutput before they tick: a value fed at frame n is read at n + SetDelay.
    for (int32_t SetDelay : {2, 5, 43}) {
        TDelayLine Line(SetDelay);
        int32_t SeenAt = -1;
        for (int32_t Frame = 0; Frame < 100; ++Frame) {
            // Reading before the tick adds a frame, so a set delay of 2 is kept as a Delay of 1:
            // fed at frame 0, seen at frame 2.
            if (Line.LastOutput[0] == 1.0f && Line.LastOutput[1] == -1.0f)
                SeenAt = Frame;
            Line.Tick(Frame == 0 ? TStereoOut{1.0f, -1.0f} : TStereoOut{});
        }
        EXPECT_EQ(SeenAt, SetDelay);
    }
}
