/*
 * Checks that the running sample positions move down together by MixPosWrapShift once the mix
 * position reaches MixPosWrap. One test sets the positions by hand around the limit and looks at
 * each after the wrap. The other renders a song across the limit twice, with and without the wrap,
 * and demands identical samples.
 */
#include "engine/mixer/tests/OutputRig.h"

#include <gtest/gtest.h>

namespace {

// Every position of the mix state at Pos, as if the output had played up to there.
void WrapStartAt(TOutputRig& Rig, int32_t Pos)
{
    // The routine, its voices and the output keep separate positions; one left behind would start
    // the run with a gap between them.
    TMixRoutine& R = Rig.Routine;
    R.MixPos = R.SliceStart = R.NextTickPos = Pos;
    R.TickPos = R.PrevTickPos = Pos;
    R.Voices.MixPos = R.Voices.NextTickPos = Pos;
    Rig.Output.OutputPos = Pos;
}

// Buffers of Frames as the output paths run them, with or without the wrap.
std::vector<float> WrapRender(TOutputRig& Rig, int32_t Frames, int32_t Buffers, bool Wrap)
{
    std::vector<float> Out;
    float* Master = Rig.Mix().MixBlock.BlockStart();
    for (int32_t B = 0; B < Buffers; ++B) {
        TPICriticalSectionLock Lock(Rig.Mix().MixLock);
        Rig.Output.OutputPos += Frames;
        // The wrap goes between advancing OutputPos and reading it as the target. It moves MixPos
        // by the same amount, so the render still covers Frames frames.
        if (Wrap)
            Rig.Output.WrapMixPositions();
        Rig.Routine.RenderMixToPos(Rig.Output.OutputPos);
        Out.insert(Out.end(), Master, Master + 2 * Frames);
        std::fill(Master, Master + 2 * Frames, 0.0f);
    }
    return Out;
}

} // namespace

TEST(OutputWrap, CrossingTheLimitMovesEveryPositionTogether)
{
    TOutputRig Rig;
    TMixRoutine& R = Rig.Routine;
    TAudioOutput& O = Rig.Output;
    TSongState& Song = Rig.Song();
    // A state as in mid-play: the slice began 512 frames back, the next tick is 101 ahead and the
    // output target 512 ahead.
    R.MixPos = MixPosWrap - 1;
    R.SliceStart = MixPosWrap - 513;
    R.NextTickPos = MixPosWrap + 100;
    R.TickPos = MixPosWrap + 99.625;
    R.PrevTickPos = R.TickPos - 196.875;
    O.OutputPos = MixPosWrap + 511;
    // The stamp holds the output position in its low 32 bits, so it is taken after OutputPos is
    // set.
    O.StampOutput();
    Song.ClearPositionChanges();
    Song.AddPositionChange(MixPosWrap - 300, MixPosWrap - 5000);
    Song.HeardBase = MixPosWrap - 5000;

    O.WrapMixPositions();
    EXPECT_EQ(R.MixPos, MixPosWrap - 1) << "below the limit nothing moves";

    R.MixPos = MixPosWrap;
    O.WrapMixPositions();
    const int32_t W = MixPosWrapShift;
    EXPECT_EQ(R.MixPos, MixPosWrap - W);
    EXPECT_EQ(R.SliceStart, MixPosWrap - 513 - W);
    EXPECT_EQ(R.NextTickPos, MixPosWrap + 100 - W);
    EXPECT_EQ(R.TickPos, MixPosWrap + 99.625 - W);
    EXPECT_EQ(R.TickPos - R.PrevTickPos, 196.875);
    EXPECT_EQ(O.OutputPos, MixPosWrap + 511 - W);
    EXPECT_EQ(int32_t(uint32_t(O.OutputTimeStamp.load())), MixPosWrap + 511 - W);
    ASSERT_EQ(Song.PositionChangeCount(), 1);
    EXPECT_EQ(Song.PositionChange(0).OutputSample, MixPosWrap - 300 - W);
    EXPECT_EQ(Song.PositionChange(0).Tick0Sample, MixPosWrap - 5000 - W);
    EXPECT_EQ(Song.HeardBase, MixPosWrap - 5000 - W);
    // A multiple of 16 keeps each position's remainder modulo 16.
    EXPECT_EQ(W % 16, 0);
    EXPECT_LE(MixPosWrap - W, 16);
}

TEST(OutputWrap, OutputAroundTheWrapEqualsAnUnwrappedRun)
{
    constexpr int32_t Frames = 1024, Buffers = 48;
    // After 20 buffers the mix position is 5 past the limit, so the wrap comes in the 21st of 48
    // buffers, off the exact limit.
    const int32_t Start = MixPosWrap - 20 * Frames + 5;
    TOutputRig Wrapped, Reference;
    WrapStartAt(Wrapped, Start);
    WrapStartAt(Reference, Start);
    const std::vector<float> A = WrapRender(Wrapped, Frames, Buffers, true);
    const std::vector<float> B = WrapRender(Reference, Frames, Buffers, false);
    EXPECT_LT(Wrapped.Routine.MixPos, Start) << "the run crossed the limit";
    EXPECT_GT(Reference.Routine.MixPos, MixPosWrap);
    EXPECT_EQ(Wrapped.Engine.MixTick, Reference.Engine.MixTick);
    ASSERT_EQ(A.size(), B.size());
    EXPECT_TRUE(A == B);
    float Peak = 0;
    for (float X : A)
        Peak = std::max(Peak, std::fabs(X));
    EXPECT_GT(Peak, 0.1f) << "the song sounds";
}
