// Setting the song position through the engine's graph: the count-in of a negative position,
// the tick the mix routine plays next, the tick counters' re-seeding, and what each flag skips.
#include "engine/app/EngineObjects.h"
#include "engine/app/EventSeek.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/app/tests/PlainMIDIOutput.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Records the calls that the transport makes to its displays. GoalArrow keeps -2 until a first
// arrow is set.
struct TPositionLinks final : TTransportLinks {
    int32_t StepLEDResets = 0, GoalArrow = -2;
    void ResetStepLEDs() override { ++StepLEDResets; }
    void SetGoalArrow(int32_t Tick) override { GoalArrow = Tick; }
};

struct TPositionRig {
    // Pattern 1 gets 4 * 384 = 1536 ticks and playback is started. Links is cleared after that and
    // the MIDI output joins last, so what they count comes from the test's own calls. Assigning to
    // Links keeps its address, which the transport already holds.
    TPositionRig()
    {
        T().InstallLinks(&Links);
        E.Song().PatternTable[1].PatLength = 4 * 384;
        T().SetTransportPlaying(Transport_Play, 0);
        Links = TPositionLinks{};
        MIDI.Join(E);
    }
    // Links is declared after E and so is destroyed before it; the transport must let go of the
    // pointer while both still exist.
    ~TPositionRig()
    {
        MIDI.Leave(E);
        T().InstallLinks(nullptr);
    }
    TTransport& T() { return E.Transport(); }

    TPlainMIDIOutput MIDI;
    TEngineObjects E;
    TPositionLinks Links;
};

TEST(SongPosition, SetSongPosAsATable)
{
    struct TCase {
        const char* Name;
        double Ticks;
        int32_t Flags;
        std::function<void(TPositionRig&)> Check;
    };
    // Each case gets a fresh rig and one SetSongPos call. Position 1546 in the pattern of 1536
    // ticks wraps to 10, which is stored as 9. Flag 1 also holds when flag 2 is set with it: no
    // All Notes Off is heard for 3.
    const TCase Cases[] = {
        {"a beat of count-in", -96, 0,
         [](TPositionRig& F) {
             // The negative position becomes a count of 96 ticks still to run, or one beat of
             // pre-roll, while the song position itself waits at 0.
             EXPECT_EQ(F.T().PrecountTicks, 96);
             EXPECT_EQ(F.T().PreRoll, -1.0);
             EXPECT_EQ(F.T().SongPosTicks(), 0);
             EXPECT_EQ(F.E.Song().PlayState, PlayState_Precount);
             EXPECT_EQ(F.E.Routine().PrecountTicksLeft, 96);
         }},
        {"a whole tick plays next", 500, 0,
         [](TPositionRig& F) {
             // SongPos holds the tick before the one to play, so 500 is stored as 499 and tick 500
             // is due at the current mix position.
             EXPECT_EQ(F.E.Song().SongPos, 499);
             EXPECT_EQ(F.E.Routine().NextTickPos, F.E.Routine().MixPos) << "at once";
             EXPECT_EQ(F.MIDI.AllNotesOffHeard(), 16) << "All Notes Off on every channel of the plain port";
             EXPECT_EQ(F.Links.StepLEDResets, 1);
         }},
        {"a fraction re-seeds the tick counters", 500.25, 0,
         [](TPositionRig& F) {
             const TMixRoutine& R = F.E.Routine();
             // At 500.25 tick 500 has already begun, so it is the stored one, and the next is
             // three quarters of a tick away, rounded to whole samples.
             EXPECT_EQ(F.E.Song().SongPos, 500);
             EXPECT_EQ(R.NextTickPos - R.MixPos, std::lround(0.75 * F.E.Song().SamplesPerTick));
             EXPECT_EQ(F.T().SongPosTicks(), 500.25);
         }},
        {"past the pattern wraps into it", 4 * 384 + 10, 0,
         [](TPositionRig& F) { EXPECT_EQ(F.E.Song().SongPos, 9); }},
        {"flag 1 keeps the voices", 200, 1, [](TPositionRig& F) { EXPECT_EQ(F.MIDI.AllNotesOffHeard(), 0); }},
        {"flag 2 still silences", 200, 2, [](TPositionRig& F) { EXPECT_EQ(F.MIDI.AllNotesOffHeard(), 16); }},
        {"flags 1 and 2", 200, 3, [](TPositionRig& F) { EXPECT_EQ(F.MIDI.AllNotesOffHeard(), 0); }},
        {"flag 4 leaves the displays", 200, 4,
         [](TPositionRig& F) {
             EXPECT_EQ(F.Links.StepLEDResets, 0);
             EXPECT_EQ(F.E.Song().SongPos, 199);
         }},
        {"flag 8 outside a performance song is a plain jump", 200, 8,
         [](TPositionRig& F) {
             EXPECT_EQ(F.E.Song().SongPos, 199);
             // -1 means that no jump is waiting: the position was changed at once.
             EXPECT_EQ(F.E.Routine().PendingJump, -1);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TPositionRig F;
        F.T().SetSongPos(C.Ticks, C.Flags);
        C.Check(F);
    }
}

TEST(SongPosition, InAPerformanceSongFlag8OnlySchedulesTheGoal)
{
    TPositionRig F;
    F.T().PerformanceMode = true;
    F.T().SetSongMode(1, 0);
    F.T().SetTransportPlaying(Transport_Play, 0);
    // The mode change and the restart may have used the links and the MIDI output, so the links
    // are cleared and the note-off count is taken as a base to compare with.
    F.Links = TPositionLinks{};
    const int32_t Before = F.E.Song().SongPos, NotesOff = F.MIDI.AllNotesOffHeard();
    F.T().SetSongPos(1000, 8);
    EXPECT_EQ(F.E.Song().SongPos, Before);
    EXPECT_EQ(F.E.Routine().PendingJump, 1000);
    EXPECT_EQ(F.Links.GoalArrow, 1000);
    EXPECT_EQ(F.MIDI.AllNotesOffHeard(), NotesOff);
}

TEST(SongPosition, TheBassSynthPhaseAgreesWithAnIndependentComputation)
{
    // Python's integers do not overflow, so the product is exact before it is reduced to 32 bits.
    // At rate 50 the factor is 1 and the step 97392; 196875 samples give 19174050000, less 4 *
    // 2^32 that is 1994180816. The script stands in single quotes on the command line and so must
    // not contain one.
    const char* Script =
        "import math\n"
        "for s, r in ((0, 50), (196875, 50), (123456789, 0), (98765, 100), (4000000000, 77)):\n"
        "    print((s * round(math.exp((r - 50) * 0.07) * 97391.54866213152)) % 2**32)\n";
    FILE* Python = popen(("python3 -c '" + std::string(Script) + "'").c_str(), "r");
    ASSERT_NE(Python, nullptr);
    // The same pairs in the same order as in the script, because its lines are read one by one.
    // The last sample count does not fit a signed 32-bit integer.
    const std::pair<int64_t, int32_t> Inputs[] = {{0, 50}, {196875, 50}, {123456789, 0}, {98765, 100}, {4000000000, 77}};
    for (const auto& [Samples, Rate] : Inputs) {
        unsigned long long Expected = 0;
        ASSERT_EQ(fscanf(Python, "%llu", &Expected), 1);
        EXPECT_EQ(BassSynthLFOPhaseAt(Samples, Rate), uint32_t(Expected)) << Samples << " " << Rate;
    }
    EXPECT_EQ(pclose(Python), 0);
}

} // namespace
