/*
 * Checks how a control's value glides to its target, tick by tick. A test adds a glide with
 * AddSmoothedControl, runs ticks through the rig and reads back the writes recorded in
 * PlaybackLinks.Values, one per tick. A glide has landed once Routine.Glides is empty, which is
 * what TicksToLand waits for. Glides and recordings outlast a loop pass, so tests that add glides
 * in a loop clear them between passes.
 */
#include "engine/channels/SetEventValue.h"
#include "engine/mixer/tests/MixRoutineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SmoothedControls : public ::testing::Test, public TMixRoutineRig {
protected:
    static constexpr int32_t ID = 0x40000010;
    // Ticks until the glide of ID lands, or -1 after Limit ticks.
    int32_t TicksToLand(int32_t Limit)
    {
        for (int32_t T = 1; T <= Limit; ++T) {
            Ticks(1);
            if (Routine.Glides.Empty())
                return T;
        }
        return -1;
    }
    double Milliseconds(double Ticks) const { return Ticks * 60000 / (Rack.SongRig.Song.MixTempo * Rack.SongRig.Song.PPQ); }
};

TEST_F(SmoothedControls, SpeedsGiveTheirTimesAtAnyTempo)
{
    for (double Tempo : {120.0, 140.0}) {
        Song().MixTempo = Tempo;
        const struct {
            int32_t Speed;
            double MS;
        } Cases[] = {{0, 0}, {469, 200}, {-469, 200}, {1024, 1000}, {-1024, 1000}};
        // The tolerance is half a percent, so 200 ms may be off by 1 ms; the extra 1e-9 leaves
        // room for rounding at speed 0.
        for (const auto& C : Cases)
            EXPECT_NEAR(Milliseconds(Routine.Glides.SmoothingTicks(C.Speed)), C.MS, C.MS * 0.005 + 1e-9)
                << Tempo << " BPM, speed " << C.Speed;
    }
}

TEST_F(SmoothedControls, NoSmoothingLandsAtTheNextTick)
{
    Routine.Glides.AddSmoothedControl(ID, 65536, 0, EV_Write);
    EXPECT_EQ(TicksToLand(3), 1);
    EXPECT_EQ(PlaybackLinks.Values[0].Value, 65536);
}

TEST_F(SmoothedControls, ThreePolesStartSlowerThanOne)
{
    // The one-pole glide moves most in its first ticks; the three-pole one eases in.
    std::vector<int32_t> Early;
    for (int32_t Speed : {469, -469}) {
        // Record afresh, so that Values[2] below is the third tick of this pass's glide.
        PlaybackLinks.Values.Count = 0;
        Routine.Glides.AddSmoothedControl(ID, 65536, Speed, EV_Write);
        Ticks(3);
        Early.push_back(PlaybackLinks.Values[2].Value);
        // Run the glide to its end, or the next pass would retarget it instead of starting a new
        // one.
        ASSERT_GT(TicksToLand(1000), 0);
    }
    EXPECT_LT(Early[0], Early[1]);
}

TEST_F(SmoothedControls, ASecondCallRetargetsTheGlide)
{
    // Half of the full 65536: the glide sets out from 32768, so two ticks upwards must exceed
    // that.
    PlaybackLinks.CurrentValue = 0.5;
    Routine.Glides.AddSmoothedControl(ID, 65536, -469, EV_Write);
    Ticks(2);
    const int32_t Reached = PlaybackLinks.Values[1].Value;
    EXPECT_GT(Reached, 32768);
    Routine.Glides.AddSmoothedControl(ID, 0, 469, EV_Write | EV_ShowHint);
    ASSERT_EQ(Routine.Glides.Glides().size(), 1u);
    ASSERT_GT(TicksToLand(900), 0);
    const auto& Last = PlaybackLinks.Values[PlaybackLinks.Values.Count - 1];
    EXPECT_EQ(Last.Value, 0);
    EXPECT_EQ(Last.Flags, EV_Write | EV_Normalised | EV_KeepGlide);
    EXPECT_LT(PlaybackLinks.Values[2].Value, Reached) << "the glide turned from where it was";
}

TEST_F(SmoothedControls, ANewGlideTouchesItsTargetWhileTheFlagIsOn)
{
    EXPECT_TRUE(Routine.Glides.TouchGlideTargets) << "on by default";
    for (bool On : {true, false}) {
        Routine.Glides.TouchGlideTargets = On;
        PlaybackLinks.TouchedControls.Count = 0;
        Routine.Glides.AddSmoothedControl(ID, 65536, 469, EV_Write);
        Routine.Glides.AddSmoothedControl(ID, 0, 469, EV_Write);  // a retarget is no new glide
        ASSERT_EQ(PlaybackLinks.TouchedControls.Count, On ? 1 : 0) << "flag " << On;
        if (On)
            EXPECT_EQ(PlaybackLinks.TouchedControls[0], ID);
        // Without this the second pass would find a live glide and only retarget it.
        Routine.Glides.RemoveGlides(ID);
    }
}

} // namespace
