/*
 * Drives a song's tempo, time base and position, and checks the tick sizes, unit conversions,
 * display fields and outgoing calls that follow. A test sets fields of Song and flags of the
 * recording Links, calls a method, then reads the song's fields and the strings gathered in
 * Links.Calls. gtest builds the fixture anew for each test, so a test starts at 96 ticks per beat
 * and 24 per step with nothing recorded. Within one test the recordings add up, so an exact
 * comparison of calls has to allow for what earlier calls left there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Units/audio/SongTiming.h"
#include "engine/channels/tests/SongStateFixture.h"

namespace {

class SongTime : public ::testing::Test, protected TSongFixture {};

TEST_F(SongTime, TempoIsClampedAndDrivesTheTickSize)
{
    struct TCase {
        int32_t StepsPerBeat;
        double BPM;
        float PlayTempo;
        double MixTempo, SamplesPerTick;
    };
    // The tick size is 44100 * 15 / (MixTempo * 24): 15 / tempo is the time of a quarter beat in
    // seconds, spread over 24 ticks. For 140 that is 661500 / 3360 = 196.875. Tempos 5 and 600 are
    // pulled to the limits 10 and 522. With three steps per beat the mix runs at 120 * 3 / 4 = 90
    // while PlayTempo stays 120.
    const TCase Cases[] = {
        {4, 140, 140, 140, 196.875},
        {4, 5, 10, 10, 44100 * 15.0 / (10 * 24)},
        {4, 600, 522, 522, 44100 * 15.0 / (522 * 24)},
        {3, 120, 120, 90, 44100 * 15.0 / (90 * 24)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.BPM);
        Song.StepsPerBeat = C.StepsPerBeat;
        Song.SetProjectTempo(C.BPM, false);
        EXPECT_EQ(Song.PlayTempo, C.PlayTempo);
        EXPECT_DOUBLE_EQ(Song.MixTempo, C.MixTempo);
        EXPECT_DOUBLE_EQ(Song.SamplesPerTick, C.SamplesPerTick);
        EXPECT_DOUBLE_EQ(Song.TickOffsetSamples, C.SamplesPerTick / 2);
    }
}

TEST_F(SongTime, ConversionsAtTheDefaultTimeBase)
{
    Song.SetProjectTempo(140, false);
    EXPECT_DOUBLE_EQ(Song.SamplesPerTick, 196.875);
    EXPECT_EQ(Song.TicksToSamples(96), 18900);
    // Half a tick, 98.4375 samples, is taken off before the division: (2067.1875 - 98.4375) /
    // 196.875 = 10. Dropping TickOffsetSamples from the conversion would give 10.5 here.
    EXPECT_DOUBLE_EQ(Song.SamplesToTicks(196.875 * 10 + 98.4375), 10);
    EXPECT_DOUBLE_EQ(Song.TicksToMS(96), 60000.0 / 140);
    EXPECT_NEAR(Song.MSToTicks(Song.TicksToMS(1234)), 1234, 1e-9);
    // The argument counts 48ths of a step, so 24 is half a step, 12 of its 24 ticks.
    EXPECT_EQ(Song.ScaleTicksFrom48(24), 12);
    EXPECT_EQ(TSongState::GetTempoText(140), u"140.000 BPM");
    EXPECT_EQ(TSongState::GetTempoText(93.0005), u"93.001 BPM");
}

TEST_F(SongTime, TempoMultipliersAndImposedTempo)
{
    Song.TempoNudge = 1.5;
    Links.TwiceSlower = true;
    Song.SetProjectTempo(120, false);
    // The nudge and the half speed multiply: 1.5 * 0.5 = 0.75, and 120 * 0.75 = 90.
    EXPECT_DOUBLE_EQ(Song.TempoMul, 0.75);
    EXPECT_EQ(Song.PlayTempo, 90.0f);

    Links.TwiceSlower = false;
    Song.TempoNudge = 1;
    Links.TempoImposed = true;
    Song.HostTempo = 100;
    Song.SetProjectTempo(130, false);
    // The 90 is left over from the first half of the test, which is how a refused tempo shows.
    // Only a tempo equal to HostTempo gets through while one is imposed.
    EXPECT_EQ(Song.PlayTempo, 90.0f) << "a tempo other than the host's is ignored";
    Song.SetProjectTempo(100, false);
    EXPECT_EQ(Song.PlayTempo, 100.0f);
    // TempoImposed is still set here; following lifts the restriction, so 130 is accepted although
    // the host's tempo is 100.
    Links.TempoFollow = true;
    Song.SetProjectTempo(130, false);
    EXPECT_EQ(Song.PlayTempo, 130.0f);
}

TEST_F(SongTime, TempoChangeTellsPluginsEditorsAndTheCapture)
{
    Links.Capturing = true;
    Links.CaptureTime = -5;
    Song.SetProjectTempo(140.4, true);
    // The whole list is compared, so the order of the calls and the absence of others are part of
    // the check. The wheels receive 140 for a tempo of 140.4.
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"SetEditorTempoWheels 140", "PostVisualUpdate 12",
                                                     "UpdateTempoAllPlugins", "UpdateChannelEnvelopes"}));
    // 60000000 / 140.4 = 427350.43 -> 0x068556
    const TRecordingSongTimeLinks::TMetaEvent Tempo{0, 0x51, {0x06, 0x85, 0x56}};
    // The capture time is -5 but the event is expected at time 0: a negative time is raised to the
    // start of the capture.
    ASSERT_EQ(Links.CaptureEvents.size(), 1u);
    EXPECT_EQ(Links.CaptureEvents[0].Data, Tempo.Data);
    EXPECT_EQ(Links.CaptureEvents[0], Tempo);
    EXPECT_FALSE(Mix.MixLock.IsHeldByCurrentThread());
}

TEST_F(SongTime, EnvelopesReadTheSongTiming)
{
    ASSERT_TRUE(Song.SetProjectPPQ(192));
    Song.SetProjectTempo(120, false);
    InstallSongTiming(&Song);
    EXPECT_EQ(GetSongTiming().TicksPerStep, 48);
    EXPECT_EQ(GetSongTiming().Tempo, 120);
    // Passing null brings back 24 ticks per step. Doing so before the test ends keeps this song's
    // timing from carrying over into later tests of the same process.
    InstallSongTiming(nullptr);
    EXPECT_EQ(GetSongTiming().TicksPerStep, 24);
}

TEST_F(SongTime, PPQBelowFourIsRefusedAndChangesNothing)
{
    // A step is a quarter of the PPQ, so 3 would leave it 0 ticks long. The refusal has to come
    // before any field is written or any link is called.
    for (int32_t Bad : {0, 3, -96}) {
        EXPECT_FALSE(Song.SetProjectPPQ(Bad));
        EXPECT_EQ(Song.PPQ, 96);
        EXPECT_EQ(Song.TicksPerStep, 24);
    }
    EXPECT_TRUE(Links.Calls.empty());
}

TEST_F(SongTime, PPQChangeDerivesTheTimeBase)
{
    Song.SetSwing(128);
    // The stored tempo is in thousandths, so 150000 is 150 BPM. It is written directly, without a
    // tempo change, to show that the PPQ change itself applies it.
    Song.ProjectTempo = 150000;
    ASSERT_TRUE(Song.SetProjectPPQ(192));
    EXPECT_EQ(Song.TicksPerStep, 48);
    EXPECT_EQ(Song.TicksPerBeat, 192);
    EXPECT_EQ(Song.TicksPerBar, 768);
    EXPECT_EQ(Song.PatTicksPerBar, 768);
    EXPECT_EQ(Song.PlayTicksPerBar, 768);
    // Swing 128 is half a step: 24 of 48 ticks. A swing left at its old tick count would be 12.
    EXPECT_EQ(Song.SwingTicks, 24);
    EXPECT_EQ(Song.MinNoteLength, 8);
    EXPECT_EQ(Song.PPQScale, 0.25f);
    EXPECT_EQ(Song.PlayTempo, 150.0f) << "the stored tempo is applied again";
    EXPECT_DOUBLE_EQ(Song.SamplesPerTick, 44100 * 15.0 / (150 * 48));
    const auto Has = [&](const std::string& Call) {
        return std::find(Links.Calls.begin(), Links.Calls.end(), Call) != Links.Calls.end();
    };
    for (const char* Call : {"UpdateTimeSigAllPlugins", "UpdateChannelPitchLevels", "FilterPianoRollClipboard",
                             "SelectPPQInChooser 192", "StopPlayback", "ReapplyEditorZooms", "EditorLengthsChanged"})
        EXPECT_TRUE(Has(Call)) << Call;

    ASSERT_TRUE(Song.SetProjectPPQ(8));
    EXPECT_EQ(Song.TicksPerStep, 2);
    // The length stops at 1. Keeping the proportion of 8 to 48 ticks would round to 0 for a step
    // of 2 ticks.
    EXPECT_EQ(Song.MinNoteLength, 1);
}

TEST_F(SongTime, SamePPQChangesNothing)
{
    ASSERT_TRUE(Song.SetProjectPPQ(96));
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"RemeasureTempoDisplay"}));
}

TEST_F(SongTime, SplitTimeForDisplay)
{
    struct TCase {
        int32_t Time, TicksPerBar;
        bool CountBeats, StepsOnly;
        TSplitTime Expected;
    };
    // Bars are floored, so the rest is never negative: -1 is bar -1 with 383 left, which is step
    // 15, tick 23. With beats counted the same 383 gives beat 3, tick 95, unless StepsOnly
    // overrides it. A bar of 96 ticks has four steps, so one digit is enough for the step.
    const TCase Cases[] = {
        {-1, 384, false, false, {-1, 15, 23, 2, 2}},
        {0, 384, false, false, {0, 0, 0, 2, 2}},
        {2 * 384 + 25, 384, false, false, {2, 1, 1, 2, 2}},
        {-385, 384, false, false, {-2, 15, 23, 2, 2}},
        {-1, 384, true, false, {-1, 3, 95, 1, 2}},
        {-1, 384, true, true, {-1, 15, 23, 2, 2}},
        {100, 96, false, false, {1, 0, 4, 1, 2}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Time);
        Links.CountingBeats = C.CountBeats;
        const TSplitTime S = Song.SplitTimeForDisplay(C.Time, C.TicksPerBar, C.StepsOnly);
        EXPECT_EQ(S.Bar, C.Expected.Bar);
        EXPECT_EQ(S.Step, C.Expected.Step);
        EXPECT_EQ(S.Tick, C.Expected.Tick);
        EXPECT_EQ(S.StepDigits, C.Expected.StepDigits);
        EXPECT_EQ(S.TickDigits, C.Expected.TickDigits);
    }
}

TEST_F(SongTime, TimeDisplayValues)
{
    // Bars and steps count from 1; in song mode from the song start.
    Song.StoppedPos = 384 + 24 * 3 + 5;
    Song.SongMode = true;
    // The stopped position is 461; less the song start of 384 it is 77 = 3 * 24 + 5, shown as bar
    // 1, step 4, tick 5. Ticks count from 0.
    Song.SongStartTime = 384;
    Song.UpdateSongTimeCounter();
    Song.UpdateTimeDisplayValues();
    EXPECT_EQ(Song.DisplayTick, 24 * 3 + 5);
    EXPECT_EQ(Song.DisplayValues.Values[0], 1);
    EXPECT_EQ(Song.DisplayValues.Values[1], 4);
    EXPECT_EQ(Song.DisplayValues.Values[2], 5);

    // Minutes while playing run on from the base; a negative time shows the minutes' complement.
    Links.MinutesDisplay = true;
    Song.PlayState = 1;
    Song.SongMode = false;
    Song.SongPos = 0;
    Song.LastSetPos = 0;
    Clock.Now = 100000;
    // This call takes the clock's 100000 as the base, so it must come before the clock moves.
    // 61234 ms later the panel shows 1 minute, 1 second and 23 hundredths.
    Song.UpdateSongTimeCounter();
    Clock.Now += 61234;
    Song.UpdateTimeDisplayValues();
    EXPECT_EQ(Song.DisplayValues.Values[0], 1);
    EXPECT_EQ(Song.DisplayValues.Values[1], 1);
    EXPECT_EQ(Song.DisplayValues.Values[2], 23);

    Song.PlayState = 0;
    Song.DisplayMS = -61234;
    Song.UpdateTimeDisplayValues();
    EXPECT_EQ(Song.DisplayValues.Values[0], -2);
    EXPECT_EQ(Song.DisplayValues.Values[1], 1);
    EXPECT_EQ(Song.DisplayValues.Values[2], 23);
    EXPECT_EQ(Links.Calls.back(), "RepaintTimePanel");
}

TEST_F(SongTime, PositionDisplaysFollowTheSongPosition)
{
    Song.StoppedPos = 96;
    Song.UpdatePositionDisplays();
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"MoveMainPositionArrow 96", "SetSongPosWheel 96 wrap",
                                                     "RepaintTimePanel", "MoveEditorPositionArrows 96",
                                                     "SetStepSeqPosition 96"}));
    // Without this the second exact comparison would also see the first update's calls. A dragged
    // wheel is not moved under the user's hand, and song mode gives the step sequencer -1 for no
    // position.
    Links.Calls.clear();
    Links.WheelDragged = true;
    Song.SongMode = true;
    Song.UpdatePositionDisplays();
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"MoveMainPositionArrow 96", "RepaintTimePanel",
                                                     "MoveEditorPositionArrows 96", "SetStepSeqPosition -1"}));
}

TEST_F(SongTime, MIDISongPositionPointer)
{
    // The message carries 14 bits of sixteenth notes, low seven bits first. Step 20000 wraps to
    // 20000 - 16384 = 3616 = 28 * 128 + 32, hence the bytes 0x20 and 0x1C.
    Song.SongPos = 20000 * 24;
    Song.SendMIDISongPos();
    EXPECT_TRUE(Links.SentMIDI.empty()) << "no output sends song position";
    Links.SongPosOutputs = true;
    Song.SendMIDISongPos();
    ASSERT_EQ(Links.SentMIDI.size(), 1u);
    EXPECT_EQ(Links.SentMIDI[0], (std::array<uint8_t, 3>{0xF2, 0x20, 0x1C}));
}

} // namespace
