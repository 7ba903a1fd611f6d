/*
 * Checks how controller movements turn into event values, first as pure arithmetic and then as
 * writes through the service. SetEventValueFromController takes a current value, a number of
 * detents and a speed and returns the new value without storing it. ProcessControllerValue applies
 * an absolute or relative movement to a target, and either writes it at once or hands a goal to
 * the glide list when smoothing is given. The rig supplies three channels and a fake glide list
 * whose stored goals feed the next relative movement.
 */
#include "EventValuesRig.h"
#include "engine/channels/ControllerValues.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t LinkFlags = 0x1B1;  // write, control update, normalised, modified, recorded list

int32_t ChanItem(int32_t Chan, int32_t Item) { return (Chan << 16) + Item; }

// A link whose formula turns the movement around.
class TInvertingLink : public TControllerLink {
public:
    // Swaps the ends of the 0..1 span: 0 gives 1 and 1 gives 0.
    double ApplyFormula(double X) override { return 1 - X; }
};

TEST(ControllerValues, RelativeMovesAndToggles)
{
    TEventValuesRig R;
    struct TCase {
        const char* What;
        int32_t ID, Current, Delta;
        float Speed;
        int32_t Expected;
    };
    const int32_t FilterType = ChanItem(0, CI_FType);     // 8 positions, 0..7
    const int32_t Enabled = ChanItem(0, CI_Enabled);      // 0..1
    const int32_t Vol = ChanItem(0, CI_Vol);              // 0..12800
    const int32_t Repeat = ChanItem(0, CI_ArpRepeat);     // 1..6
    // Delta 0 asks for a toggle, any other Delta is a count of detents. On the volume range a
    // speed of 0.01 makes a detent 128 of 12800, so 6400 plus two detents is 6656, and 12700 plus
    // four would be 13212 and stops at 12800. Selectors wrap instead of stopping.
    const TCase Cases[] = {
        {"selector up at its end wraps", FilterType, 7, 1, 0, 0},
        {"selector down at its start wraps", FilterType, 0, -1, 0, 7},
        {"selector moves one position per detent", FilterType, 3, 2, 0, 5},
        {"selector not starting at 0 wraps too", Repeat, 6, 1, 0, 1},
        {"tempo 0.1 BPM per detent", GlobalTempo, 140000, 3, 0.5f, 140300},
        {"tempo down", GlobalTempo, 140000, -1, 0, 139900},
        {"large range by speed", Vol, 6400, 2, 0.01f, 6656},
        {"large range clamps", Vol, 12700, 4, 0.01f, 12800},
        {"tiny speed still moves by one", Vol, 100, -1, 0.00001f, 99},
        {"Boolean toggles on", Enabled, 0, 0, 0, 1},
        {"Boolean toggles off", Enabled, 1, 0, 0, 0},
        {"volume high toggles to 0", Vol, 9000, 0, 0, 0},
        {"volume low toggles to full", Vol, 3000, 0, 0, 12800},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(SetEventValueFromController(R.Values, K.ID, K.Delta, K.Speed, nullptr, K.Current), K.Expected) << K.What;

    // The current value is read when not given; nothing is set.
    R.Chan(0).FType = 2;
    // NoEventID in the place of the current value asks the function to read it, here 2.
    EXPECT_EQ(SetEventValueFromController(R.Values, FilterType, 1, 0, nullptr, NoEventID), 3);
    EXPECT_EQ(R.Chan(0).FType, 2);

    // A link's formula: a toggle goes to the end of the formula farther away, a step turns round.
    TInvertingLink Link;
    EXPECT_EQ(SetEventValueFromController(R.Values, Vol, 0, 0, &Link, 3000), 12800);
    // The result is the top of the range, not 6272, which is what mirroring the stepped value 6528
    // would give.
    EXPECT_EQ(SetEventValueFromController(R.Values, Vol, 1, 0.01f, &Link, 6400), 12800);
}

TEST(ControllerValues, AbsoluteRelativeAndSpecialTargets)
{
    TEventValuesRig R;
    // The rig connects a fake glide list, so it is taken away here to check direct writes without
    // one.
    R.Values.Links.Glides = nullptr;
    TPublicChannel& C = R.Chan(1);
    // The controller spans the channel's own pitch range, 2 semitones or 200 cents each way, not
    // the item's full -4800..4800.
    C.PitchRange = 2;
    const int32_t Pitch = ChanItem(1, CI_Pitch);
    EXPECT_EQ(ProcessControllerValue(R.Values, Pitch, 65536, LinkFlags, 0, 0, 0, nullptr), 200);
    EXPECT_EQ(ProcessControllerValue(R.Values, Pitch, 0, LinkFlags, 0, 0, 0, nullptr), -200);
    EXPECT_EQ(C.IntLevels.Pitch, -200);

    // Relative: detents, not normalised.
    C.FType = 0;
    EXPECT_EQ(ProcessControllerValue(R.Values, ChanItem(1, CI_FType), -1, LinkFlags, 0, 1, 0, nullptr), 7);
    EXPECT_EQ(C.FType, 7);

    // -32 with nothing tweaked does nothing; then it follows the last tweak without becoming it.
    EXPECT_EQ(ProcessControllerValue(R.Values, LastTweakedTarget, 65536, LinkFlags, 0, 0, 0, nullptr), NoEventID);
    R.Values.MakeLastTweaked(ChanItem(0, CI_Vol));
    R.Values.MakeLastTweaked(ChanItem(2, CI_Vol));
    // The flags include EV_Tweak, which would normally make the target the last tweaked ID. The
    // previous one is channel 0, so its volume moves while LastTweakedID stays on channel 2.
    ProcessControllerValue(R.Values, PrevTweakedTarget, 65536, LinkFlags | EV_Tweak, 0, 0, 0, nullptr);
    EXPECT_EQ(R.Chan(0).IntLevels.Vol, 12800);
    EXPECT_EQ(R.Values.LastTweakedID, ChanItem(2, CI_Vol));
}

TEST(ControllerValues, SmoothingHandsTheGoalToTheGlideList)
{
    TEventValuesRig R;
    const int32_t Vol = ChanItem(0, CI_Vol);
    const int32_t Before = R.Chan(0).IntLevels.Vol;
    ProcessControllerValue(R.Values, Vol, 40000, LinkFlags, 50, 0, 0, nullptr);
    ASSERT_EQ(R.Glides.Added.size(), 1u);
    EXPECT_EQ(R.Glides.Added[0].Target, 40000);
    EXPECT_EQ(R.Glides.Added[0].Smoothing, 50);
    EXPECT_EQ(R.Glides.Added[0].Flags, LinkFlags);
    // With smoothing the level itself must stay put, since moving it is left to the glide list.
    EXPECT_EQ(R.Chan(0).IntLevels.Vol, Before);

    // Relative from the goal in progress: 40000 of 65536 is 7812 of 12800 (rounded to even), plus 128 per detent.
    ProcessControllerValue(R.Values, Vol, 1, LinkFlags, 50, 1, 0.01f, nullptr);
    ASSERT_EQ(R.Glides.Added.size(), 2u);
    EXPECT_EQ(R.Glides.Added[1].Target, R.Values.GetEventValue65536(Vol, 7812 + 128));
}

} // namespace
