#include "VoiceRig.h"
#include "engine/channels/RecEvents.h"

#include <gtest/gtest.h>

namespace {

struct TriggerQueueTest : ::testing::Test {
    TVoiceRig Rig;
    TPublicChannel& C = Rig.AddSampler();

    void QueueAt(int32_t Start, int32_t SourceID)
    {
        TVoiceTrigger T = Rig.Note(C, 60, Start);
        T.SourceID = SourceID;
        QueueVoiceTrigger(Rig.Engine, T);
    }
    std::vector<int32_t> DrainOrder()
    {
        std::vector<int32_t> Order;
        for (int32_t I = Rig.Queue().Count() - 1; I >= 0; --I)
            Order.push_back(Rig.Queued(I).SourceID);
        return Order;
    }
};

TEST_F(TriggerQueueTest, EarliestFirstAndEqualStartsNewestFirst)
{
    QueueAt(5, 1);
    QueueAt(3, 2);
    QueueAt(5, 3);
    QueueAt(9, 4);
    QueueAt(3, 5);
    EXPECT_EQ(DrainOrder(), (std::vector<int32_t>{5, 2, 3, 1, 4}));
}

TEST_F(TriggerQueueTest, DroppedWithNoOutputOpen)
{
    Rig.Engine.Mix.OutputOpen = false;
    QueueAt(5, 1);
    EXPECT_EQ(Rig.Queue().Count(), 0);
}

// An echo queued while its note starts lands in front of the entry being drained: the index
// must follow it, or the later trigger would be deleted instead of the started one.
TEST_F(TriggerQueueTest, DrainIndexFollowsInsertions)
{
    C.DelayFeed = 6400;
    C.DelayNum = 2;
    C.DelayTime = 48;  // one step
    QueueAt(0, 1);
    QueueAt(5, 2);
    DrainTriggerQueue(Rig.Engine);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 1);
    EXPECT_EQ(Rig.Engine.Voice(0)->SourceID, 1);
    EXPECT_EQ(DrainOrder(), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(Rig.Queued(0).Start, 48);
    EXPECT_EQ(Rig.Queued(1).Start, 24);
    EXPECT_EQ(Rig.Engine.TriggerQueueIndex, -1);

    // Late triggers start at the next drain, with the echo B queues meanwhile for tick 29.
    Rig.Engine.MixTick = 30;
    DrainTriggerQueue(Rig.Engine);
    EXPECT_EQ(Rig.Engine.ActiveVoiceCount(), 4);
    EXPECT_EQ(DrainOrder(), (std::vector<int32_t>{1, 2}));
}

TEST(VoiceTriggerTest, LevelsFromANote)
{
    TNoteEvent N{};
    N.NoteNum = 64;
    N.PitchOfs = 125;
    N.Release = 32;
    N.SpecialFlags = NF_Porta | 3;
    N.Levels = {96, 127, 0, 192};
    TVoiceTrigger T;
    InitVoiceTrigger(T, nullptr);
    SetTriggerFromNote(T, N);
    EXPECT_FLOAT_EQ(T.Levels.Pan, 0.5f);
    EXPECT_NEAR(T.Levels.Vol, 2.0017f, 1e-4f);  // the curve's value, not the 2.09 once quoted
    EXPECT_FLOAT_EQ(T.Levels.Pitch, 6400);
    EXPECT_FLOAT_EQ(T.Levels.FCut, -1);
    EXPECT_FLOAT_EQ(T.Levels.FRes, 0.5f);
    EXPECT_EQ(T.FinePitch, 50);
    EXPECT_FLOAT_EQ(T.ReleaseVelocity, 0.25f);
    EXPECT_EQ(T.Flags, uint32_t(NF_Porta | 3));
    EXPECT_EQ(T.SourceID, -1);
    EXPECT_EQ(T.ArpStep, -1);
    N.Levels.Velocity = 100;
    SetTriggerFromNote(T, N);
    EXPECT_EQ(T.Levels.Vol, 1.0f);
}

} // namespace
