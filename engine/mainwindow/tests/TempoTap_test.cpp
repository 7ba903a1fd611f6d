// Tapping the tempo: taps as time stamps (the MIDI message time, as a MIDI key's tap has),
// the tempo, restarts, the hint and the mix routine's mute and pull onto the taps.
#include "engine/mainwindow/TempoTap.h"

#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceTrigger.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Receives what a tap would show or set in the main window. Tempos keeps every value in order,
// with the sign turned negative for a release, so comparing with positive numbers also proves that
// no call was a release. The hint and the gauge keep only the latest call.
struct TRecordingTapLinks final : TTempoTapLinks {
    void SetMainTempo(double BPM, bool Release) override { Tempos.push_back(Release ? -BPM : BPM); }
    void ShowGaugeHint(const std::u16string& Text, int64_t Value, int64_t Max) override
    {
        Hint = Utf16ToUtf8(Text);
        GaugeValue = Value;
        GaugeMax = Max;
    }
    void TapDisplayChanged() override { ++Displays; }
    std::vector<double> Tempos;
    std::string Hint;
    int64_t GaugeValue = 0, GaugeMax = 0;
    int32_t Displays = 0;
};

// No output runs, so that the mix routine's state stays as the taps leave it.
class TempoTapTest : public ::testing::Test {
protected:
    TempoTapTest() { EngineObjects->CloseAudioOutput(); }

    // A tap at Time ms (the first a long pause after the last).
    double TapAt(uint32_t Time, int32_t Flags = GlobalTapFlags)
    {
        // RegisterTempoTap gets only flags; the time of the tap reaches it through this field, so
        // it must be set first.
        EngineObjects->Song().MIDIMessageTimeMS = Time;
        return Tap.RegisterTempoTap(Flags);
    }
    std::vector<double> TapEvery(uint32_t Start, uint32_t Interval, int32_t Count, int32_t Flags = GlobalTapFlags)
    {
        std::vector<double> Results;
        for (int32_t I = 0; I < Count; ++I)
            Results.push_back(TapAt(Start + uint32_t(I) * Interval, Flags));
        return Results;
    }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TRecordingTapLinks Links;
    // A tapper of the test's own beside the main window's, so that tempos and hints land in Links.
    // It needs the started engine and Links, and so is declared after both.
    TTempoTap Tap{*EngineObjects, Links};
    TSongState& Song = EngineObjects->Song();
    TMixRoutine& Routine = EngineObjects->Routine();
};

TEST_F(TempoTapTest, TapsHalfASecondApartGive120FromTheSecondAndSettleFromTheSixteenthInterval)
{
    const std::vector<double> Results = TapEvery(100000, 500, 18);
    // The first tap has no interval to measure. Eighteen taps therefore give seventeen intervals
    // and seventeen tempos, while the gauge value and the display updates count all eighteen.
    EXPECT_EQ(Results[0], -1.0);
    for (size_t I = 1; I < Results.size(); ++I)
        EXPECT_DOUBLE_EQ(Results[I], 120.0) << "tap " << I;
    EXPECT_EQ(Tap.TapCount, 17);
    EXPECT_EQ(Links.Hint, "^^120.000 ^Tapping... stabilized.");
    EXPECT_EQ(Links.GaugeValue, 18);
    EXPECT_EQ(Links.GaugeMax, TapGaugeMax);
    EXPECT_EQ(Links.Tempos, std::vector<double>(17, 120.0));
    EXPECT_EQ(Links.Displays, 18);
    EXPECT_DOUBLE_EQ(Tap.LastTempo, 120.0);
}

TEST_F(TempoTapTest, TheHintWaitsUntilTheSixteenthInterval)
{
    // Sixteen taps make only fifteen intervals; the tap at 108000 ms adds the sixteenth and
    // settles the tempo.
    TapEvery(100000, 500, 16);
    EXPECT_EQ(Tap.TapCount, 15);
    EXPECT_EQ(Links.Hint, "^^120.000 ^Tapping... waiting for more...");
    EXPECT_EQ(Links.GaugeValue, 16);
    TapAt(100000 + 16 * 500);
    EXPECT_EQ(Links.Hint, "^^120.000 ^Tapping... stabilized.");
    EXPECT_EQ(Links.GaugeValue, TapGaugeMax);
}

TEST_F(TempoTapTest, AnIrregularTapRestartsAndTheNextGivesTheTempoFromOneInterval)
{
    TapEvery(100000, 500, 6);
    // 1000 ms alone would be a valid 60 BPM, but after five intervals of 500 ms it breaks the
    // series. The tap becomes the first of a new one, with the count at 0 and no tempo in the
    // hint, and the next tap 500 ms later gives 120 again from that single interval.
    EXPECT_EQ(TapAt(100000 + 5 * 500 + 1000), -1.0);
    EXPECT_EQ(Tap.TapCount, 0);
    EXPECT_EQ(Links.Hint, "Tapping... waiting for more...");
    EXPECT_DOUBLE_EQ(TapAt(100000 + 5 * 500 + 1500), 120.0);
    EXPECT_EQ(Tap.TapCount, 1);
}

TEST_F(TempoTapTest, TapsFasterThan360OrSlowerThan30BPMNeverGiveATempo)
{
    // The limits lie at 60000 / 360 = 166.67 ms and 60000 / 30 = 2000 ms, so 166 and 2001 are the
    // nearest whole milliseconds outside them.
    for (const uint32_t Interval : {100u, 166u, 2001u, 3000u}) {
        SCOPED_TRACE(Interval);
        Tap.Restart();
        // Each interval gets a start time of its own; the largest, 3000000000, still fits in 32
        // unsigned bits.
        for (const double Result : TapEvery(1000000 * Interval, Interval, 8))
            EXPECT_EQ(Result, -1.0);
    }
    EXPECT_TRUE(Links.Tempos.empty());
}

TEST_F(TempoTapTest, TheTempoAppliedIsTheRoundedBPM)
{
    const std::vector<double> Results = TapEvery(100000, 497, 3);
    // 60000 / 497 = 120.724. The return value and the hint keep the fraction, while the tempo
    // passed on is rounded to 121.
    EXPECT_NEAR(Results[2], 120.724, 0.001);
    EXPECT_EQ(Links.Tempos, (std::vector<double>{121.0, 121.0}));
    EXPECT_EQ(Links.Hint, "^^120.724 ^Tapping... waiting for more...");
}

TEST_F(TempoTapTest, WithoutItsBitsATapOnlyCounts)
{
    TapEvery(100000, 500, 3, 0);
    EXPECT_TRUE(Links.Tempos.empty());
    EXPECT_TRUE(Links.Hint.empty());
    // The count goes on even with no flag set, so a later tap with flags can build on these
    // intervals.
    EXPECT_EQ(Tap.TapCount, 2);
}

TEST_F(TempoTapTest, StoppedAndNotWaitingThePullDoesNothing)
{
    // 66 is 30 ticks short of a beat, a place from which a pull would have something to correct.
    // Twenty taps also go past the settling point, which must not start playback unless the
    // transport waits for input.
    Song.SongPos = 66;
    TapEvery(100000, 500, 20);
    EXPECT_EQ(Routine.TempoFadeFlags, 0);
    EXPECT_EQ(Routine.SyncTempoCount, 0);
    EXPECT_EQ(Song.SongPos, 66);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
}

TEST_F(TempoTapTest, TheMuteStartsOnlyWhilePlayingAndForTheFirstFourTaps)
{
    // Even with true, which overrides the option further down, nothing is muted while the song is
    // stopped.
    Tap.StartTapMute(100, true);
    EXPECT_EQ(Routine.TempoFadeFlags, 0);
    Song.PlayState = PlayState_Playing;
    TapEvery(100000, 500, 2, Tap_SetTempo | Tap_Mute);
    EXPECT_EQ(Routine.TempoFadeFlags, TempoFade_Start);
    EXPECT_DOUBLE_EQ(Routine.FadeLevel, 1.0);
    // At the second tap the fade spans seven beats: 7 * 96 ticks give a step of 1/672.
    EXPECT_DOUBLE_EQ(Routine.FadeStep, 1.0 / (7 * Song.TicksPerBeat));
    TapEvery(100000 + 2 * 500, 500, 3, Tap_SetTempo | Tap_Mute);
    EXPECT_EQ(Tap.TapCount, 4);
    // The count stands at 4 and the next tap makes it 5. The flag is cleared in between, as a
    // leftover one would look like a new mute.
    Routine.TempoFadeFlags = 0;
    TapAt(100000 + 5 * 500, Tap_SetTempo | Tap_Mute);
    EXPECT_EQ(Routine.TempoFadeFlags, 0) << "the fifth tap mutes no more";
    // With the option off, false as the second argument mutes nothing and true mutes all the same,
    // over the 100 ticks given: a step of 0.01.
    Tap.TapMuteOption = false;
    Tap.StartTapMute(100, false);
    EXPECT_EQ(Routine.TempoFadeFlags, 0);
    Tap.StartTapMute(100, true);
    EXPECT_DOUBLE_EQ(Routine.FadeStep, 0.01);
    Song.PlayState = PlayState_Stopped;
}

TEST_F(TempoTapTest, WhilePlayingTheTapsPullPlaybackOntoTheBeat)
{
    Song.PlayState = PlayState_Playing;
    // The expected pull is worked out from the same play time, so this checks that the result
    // reaches the routine and the song, the tick count negated. The numbers themselves are covered
    // by the TapResyncAdjust test.
    Tap.ResyncToTap(Song.TicksPerBeat, 0);
    EXPECT_TRUE(Routine.TempoFadeFlags & TempoFade_SyncCountdown);
    const TTapResync Expected = TapResyncAdjust(Song.GetSongPlayTime(), Song.TicksPerBeat, Song.TicksPerBeat);
    EXPECT_EQ(Routine.SyncTempoCount, -Expected.Ticks);
    EXPECT_DOUBLE_EQ(Song.SyncTempoMul, Expected.SpeedFactor);
    Song.PlayState = PlayState_Stopped;
}

TEST_F(TempoTapTest, WaitingForInputTheFirstSettledTapStartsPlayback)
{
    TTransport& Transport = EngineObjects->Transport();
    Transport.WaitForInputActive = true;
    // Sixteen taps leave the tempo one interval short of settled, so the transport must still be
    // waiting.
    TapEvery(100000, 500, 16);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped) << "fifteen intervals are not settled";
    EXPECT_TRUE(Transport.WaitForInputActive);
    TapAt(100000 + 16 * 500);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_FALSE(Transport.WaitForInputActive);
    // Here the tap started the transport itself, so it is stopped through the transport and not by
    // setting PlayState.
    Transport.SetTransportPlaying(Transport_Stop, 0);
}

TEST_F(TempoTapTest, WhilePlayingARestartingTapPullsOntoTheBarAndALongPullMutes)
{
    // PPQ 96, bars of 384 ticks; two regular intervals come before the tap checked.
    struct TCase {
        const char* Name;
        uint32_t Interval;
        int32_t PlayTicks;
        int32_t Ticks;
        double SpeedFactor;
        bool Mutes;
    };
    const TCase Cases[] = {
        {"regular: onto the beat", 500, 300, 96, 96.0 / 108, false},
        {"irregular: onto the bar, over the bar", 1000, 300, 384, 384.0 / 300, true},
        {"irregular, near the bar: over a beat", 1000, 374, 96, 96.0 / 86, false},
    };
    Song.PlayState = PlayState_Playing;
    uint32_t Time = 100000;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A gap of 10000 ms is far beyond the slowest tempo, so the first tap restarts the count
        // whatever the last case left; the two at 500 ms bring it to 2.
        for (int32_t I = 0; I < 3; ++I)
            TapAt(Time += I == 0 ? 10000 : 500);
        ASSERT_EQ(Tap.TapCount, 2);
        // Placed after the lead-in taps, with the fade flags cleared next, so that what is checked
        // comes from the last tap alone.
        EngineObjects->Transport().SetSongPos(C.PlayTicks, 0);
        ASSERT_DOUBLE_EQ(Song.GetSongPlayTime(), C.PlayTicks);
        Routine.TempoFadeFlags = 0;
        // The mute follows the pull here: the pull over a whole bar fades by 1/384 a tick, while
        // those over one beat start no fade.
        TapAt(Time += C.Interval, Tap_Resync | Tap_Mute);
        EXPECT_EQ(Tap.TapCount, C.Interval == 500 ? 3 : 0);
        EXPECT_EQ(Routine.SyncTempoCount, -C.Ticks);
        EXPECT_DOUBLE_EQ(Song.SyncTempoMul, C.SpeedFactor);
        EXPECT_EQ((Routine.TempoFadeFlags & TempoFade_Start) != 0, C.Mutes);
        if (C.Mutes)
            EXPECT_DOUBLE_EQ(Routine.FadeStep, 1.0 / C.Ticks);
    }
    Song.PlayState = PlayState_Stopped;
}

TEST_F(TempoTapTest, ATickSoundsWithItsBitOrTheMetronomeAccentedOnEveryFourthCount)
{
    TVoiceEngine& Voices = EngineObjects->Voices();
    TBufList& Queue = *Voices.Mix.TriggerQueue;
    Voices.Mix.OutputOpen = true;  // the ticks queue; with no output nothing plays them
    constexpr int32_t NoTick = -1, Plain = 0, Accent = 1;
    // Successive taps 500 ms apart: the count is the tap's number.
    const struct {
        int32_t Flags;
        bool Metronome;
        int32_t Tick;
    } Taps[] = {{Tap_Tick, false, Accent}, {Tap_Tick, false, Plain}, {0, true, Plain},  {0, false, NoTick},
                {0, true, Accent},         {Tap_Tick, true, Plain}};
    // Counts 0 and 4 carry the accent, louder and higher than the others. The tap with neither the
    // bit nor the metronome queues nothing, and the last, with both, still queues just one tick.
    for (int32_t I = 0; I < int32_t(std::size(Taps)); ++I) {
        SCOPED_TRACE(I);
        // Nothing plays the queue, so it is emptied before each tap to leave only that tap's tick.
        Queue.SetCount(0);
        Routine.MetronomeOn = Taps[I].Metronome;
        TapAt(100000 + 500 * uint32_t(I), Taps[I].Flags);
        ASSERT_EQ(Tap.TapCount, I);
        if (Taps[I].Tick == NoTick) {
            EXPECT_EQ(Queue.Count(), 0);
            continue;
        }
        ASSERT_EQ(Queue.Count(), 1);
        const TVoiceTrigger& T = *static_cast<const TVoiceTrigger*>(Queue.Get(0));
        EXPECT_EQ(T.Channel, &EngineObjects->MetronomeChannel());
        EXPECT_FLOAT_EQ(T.Levels.Vol, Taps[I].Tick == Accent ? 2.4f : 1.6f);
        EXPECT_FLOAT_EQ(T.Levels.Pitch, Taps[I].Tick == Accent ? 6200 : 6000);
    }
    // Undoes the hand-made state before teardown: OutputOpen claimed an output that was not there.
    Routine.MetronomeOn = false;
    Queue.SetCount(0);
    Voices.Mix.OutputOpen = false;
}

TEST(TapResyncAdjust, ThePullLandsOnTheNearestMultipleOfTheGridOverAtLeastABeat)
{
    struct TCase {
        double PlayTicks;
        int32_t Grid;
        int32_t Ticks;
        double SpeedFactor;
    };
    const TCase Cases[] = {
        {66, 96, 96, 96.0 / 66},     // 30 ticks before a beat
        {100, 96, 96, 96.0 / 100},   // 4 ticks late: slower
        {96, 96, 96, 1.0},           // on the beat
        {300, 384, 384, 384.0 / 300}, // a bar: 84 ticks, over the whole bar
        {374, 384, 96, 96.0 / 86},   // 10 ticks before the bar: 80 ticks, at least a beat
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.PlayTicks);
        // The factor is Ticks / (Ticks + distance past the nearest multiple). From 66 with a grid
        // of 96 that is 96 / (96 - 30): playback covers 96 ticks in the time of 66 and reaches
        // 162, just where a beat that stood at 96 on the tap has got to, 96 + 66.
        const TTapResync R = TapResyncAdjust(C.PlayTicks, C.Grid, 96);
        EXPECT_EQ(R.Ticks, C.Ticks);
        EXPECT_DOUBLE_EQ(R.SpeedFactor, C.SpeedFactor);
    }
}

TEST(TempoTapProgram, TheGlobalCommandTapsAndSetsTheTempo)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    ASSERT_TRUE(Main.TempoTap);
    EngineObjects->CloseAudioOutput();
    // Two intervals of 400 ms give 60000 / 400 = 150 BPM, which must arrive both as the project
    // tempo and, in thousandths, on the tempo wheel.
    for (const uint32_t Time : {100000u, 100400u, 100800u}) {
        EngineObjects->Song().MIDIMessageTimeMS = Time;
        ExecuteGlobalCommand(106, 1, GetCommandFlags(), GC_All);
    }
    EXPECT_EQ(Main.TempoTap->TapCount, 2);
    EXPECT_DOUBLE_EQ(EngineObjects->Song().GetProjectTempo(), 150.0);
    EXPECT_EQ(Main.TempoSelect->Value(), 150000);
}

} // namespace
