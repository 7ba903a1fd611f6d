// The transport through the engine's graph, with a recording double for the window and the
// controllers, and a plain MIDI output.
#include "engine/app/Transport.h"

#include "Units/gui/DIBmp.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/TransportLinks.h"
#include "engine/app/VisualUpdates.h"
#include "engine/app/tests/PlainMIDIOutput.h"
#include "engine/channels/SongState.h"
#include "engine/commands/HintMessages.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <string>
#include <thread>

namespace {

// Stands in for the window and the controllers. Button, glyph and step edit states are kept in
// fields, while the calls that matter as events go into Calls, so comparing that one string checks
// their order and that no other logged call came.
struct TRecordingTransportLinks final : TTransportLinks {
    std::string Calls;
    bool RecDown = false, StepEdit = false;
    bool ButtonDown = false;
    char16_t Glyph = 0;

    // Names are joined by single spaces with none in front, so one call compares equal to its bare
    // name and an empty string means no logged call.
    void Call(const char* Name) { Calls += std::string(Calls.empty() ? "" : " ") + Name; }
    bool RecordButtonDown() override { return RecDown; }
    void SetRecordButton(bool Down, bool) override { RecDown = Down; }
    void ShowPlayButton(bool Down, char16_t SetGlyph, uint32_t) override
    {
        ButtonDown = Down;
        Glyph = SetGlyph;
    }
    bool StepEditMode() override { return StepEdit; }
    void SetStepEditMode(bool On) override
    {
        // Only the change from on to off is logged; switching it off when it is already off leaves
        // Calls as it was.
        if (StepEdit && !On)
            Call("stepedit-off");
        StepEdit = On;
    }
    void AutoSaveProject() override { Call("autosave"); }
    void NotifyControllersWaitingForInput() override { Call("waiting"); }
};

// The graph with the double installed, a two-bar pattern current.
struct TTransportRig {
    TTransportRig()
    {
        T().InstallLinks(&Links);
        Song().PatternTable[1].PatLength = 2 * 384;
        MIDI.Join(E);
    }
    // The body runs before the members are destroyed, so the transport lets go of Links and the
    // engine of MIDI while all three still exist.
    ~TTransportRig()
    {
        MIDI.Leave(E);
        T().InstallLinks(nullptr);
    }
    TTransport& T() { return E.Transport(); }
    TSongState& Song() { return E.Song(); }
    std::u16string LastHint()
    {
        const auto& Hints = E.VisualUpdates().Texts.Hints;
        return Hints.empty() ? u"(none)" : Hints.back();
    }
    // Clears the log after starting, so that Calls afterwards holds only what the step under test
    // caused. A failed assertion here returns from this helper, not from the test that called it.
    void Playing()
    {
        T().SetTransportPlaying(Transport_Play, 0);
        ASSERT_EQ(Song().PlayState, PlayState_Playing);
        Links.Calls.clear();
    }

    // Members are destroyed in reverse order: Links first, then E, then MIDI. The engine therefore
    // outlives Links, which is why the destructor has to uninstall it first.
    TPlainMIDIOutput MIDI;
    TEngineObjects E;
    TRecordingTransportLinks Links;
};

// Gives each TEST_F a fresh rig. The table test below is a plain TEST, because it needs a new rig
// for each row and not one for the whole test.
class Transport : public ::testing::Test, public TTransportRig {};

// Each row prepares a rig with Before, makes one call with Mode and Flags, and compares everything
// the call may touch with the remaining fields. A new transport rule usually means a new row here.
TEST(TransportTable, SetTransportPlayingAsOneStateTable)
{
    // Changed is the return value expected from the call. A Marker of -1 means no start marker.
    // Pos is in ticks and is read differently for stopped and running states, as the loop below
    // shows.
    struct TCase {
        const char* Name;
        std::function<void(TTransportRig&)> Before;
        int32_t Mode, Flags;
        bool Changed;
        int32_t State;
        bool Waiting;
        char16_t Glyph;
        double Pos;
        int32_t Marker;
        std::string Calls;
    };
    // Puts marker and position on the same tick, so a stop finds the song standing on its marker.
    // Rows that need the two apart set them separately.
    const auto Marker500 = [](TTransportRig& F) {
        F.T().SetPlayStartMarker(500);
        F.T().SetSongPosTicks(500);
    };
    const TCase Cases[] = {
        {"play", Marker500, Transport_Play, 0, true, PlayState_Playing, false, u't', 500, 500, ""},
        {"play while playing", [](TTransportRig& F) { F.Playing(); }, Transport_Play, 0, false, PlayState_Playing, false,
         0, 0, -1, ""},
        {"pause keeps the position",
         [&](TTransportRig& F) {
             Marker500(F);
             F.Playing();
         },
         Transport_Pause, 0, true, PlayState_Stopped, false, u's', 500, 500, ""},
        {"stop returns to the marker",
         [&](TTransportRig& F) {
             // Marker and position differ on purpose: ending at 100 shows that the stop went back
             // to the marker and did not stay at 500.
             F.T().SetPlayStartMarker(100);
             F.T().SetSongPosTicks(500);
             F.Playing();
         },
         Transport_Stop, 0, true, PlayState_Stopped, false, u's', 100, 100, ""},
        {"stop while stopped on the marker clears it", Marker500, Transport_Stop, 0, false, PlayState_Stopped, false,
         0, 0, -1, ""},
        {"stop while stopped off the marker keeps it",
         [](TTransportRig& F) {
             F.T().SetPlayStartMarker(100);
             F.T().SetSongPosTicks(500);
         },
         Transport_Stop, 0, false, PlayState_Stopped, false, 0, 100, 100, ""},
        {"remember-start off: stop goes to the range start",
         [](TTransportRig& F) {
             // With the option off, the marker set to 100 is not used: the stop ends at 0 and the
             // marker reads -1.
             F.T().RememberStartOption = false;
             F.T().SetPlayStartMarker(100);
             F.T().SetSongPosTicks(500);
             F.Playing();
         },
         Transport_Stop, 0, true, PlayState_Stopped, false, u's', 0, -1, ""},
        {"quiet start", Marker500, Transport_Play, TransportFlag_Quiet, true, PlayState_Playing, false, 0, 500, 500,
         ""},
        {"start on input waits",
         [](TTransportRig& F) { F.T().StartOnInputOption = true; },
         Transport_Play, 0, true, PlayState_Stopped, true, u'u', 0, -1, "waiting"},
        {"start on input when recording, record button up",
         [](TTransportRig& F) {
             // The two options together make the wait depend on the record button: up, as here,
             // play starts at once; down, as in the next row, it waits for input.
             F.T().StartOnInputOption = F.T().StartOnInputWhenRecording = true;
             F.T().PrecountOption = false;
         },
         Transport_Play, 0, true, PlayState_Playing, false, u't', 0, -1, ""},
        {"start on input when recording, record button down",
         [](TTransportRig& F) {
             F.T().StartOnInputOption = F.T().StartOnInputWhenRecording = true;
             F.Links.RecDown = true;
         },
         Transport_Play, 0, true, PlayState_Stopped, true, u'u', 0, -1, "waiting"},
        {"stop while waiting cancels the wait",
         [](TTransportRig& F) {
             // The wait comes from a real play call. Its "waiting" entry is then cleared, so the
             // empty Calls of this row shows that cancelling does not notify the controllers
             // again.
             F.T().StartOnInputOption = true;
             F.T().SetTransportPlaying(Transport_Play, 0);
             F.Links.Calls.clear();
         },
         Transport_Stop, 0, true, PlayState_Stopped, false, u's', 0, -1, ""},
        {"start in step edit leaves it at 0",
         [&](TTransportRig& F) {
             // The position is 500 before the start, yet play begins at 0 once step edit is left;
             // the marker stays at 500.
             Marker500(F);
             F.Links.StepEdit = true;
         },
         Transport_Play, 0, true, PlayState_Playing, false, u't', 0, 500, "stepedit-off"},
        {"an autosave due while playing is written at the stop",
         [](TTransportRig& F) {
             F.Playing();
             F.T().AutoSavePending = true;
         },
         Transport_Stop, 0, true, PlayState_Stopped, false, u's', 0, -1, "autosave"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTransportRig F;  // each case from a fresh engine
        C.Before(F);
        // Before may itself have shown a glyph by starting playback, so it is zeroed here and a 0
        // after the call means that this call showed none.
        F.Links.Glyph = 0;
        EXPECT_EQ(F.T().SetTransportPlaying(C.Mode, C.Flags), C.Changed);
        EXPECT_EQ(F.Song().PlayState, C.State);
        EXPECT_EQ(F.T().WaitForInputActive, C.Waiting);
        EXPECT_EQ(F.Links.Glyph, C.Glyph) << "the glyph shown (0: not touched)";
        // While playing, SongPos is one behind the tick to be played next: a start at 500 leaves
        // it at 499 and a start at 0 leaves it at -1, hence the + 1 in the other branch. A
        // transport waiting for input counts as stopped here.
        if (C.State == PlayState_Stopped)
            EXPECT_EQ(F.T().SongPosTicks(), C.Pos);
        else
            EXPECT_EQ(F.Song().SongPos + 1, int32_t(C.Pos)) << "the tick played next";
        EXPECT_EQ(F.T().PlayStartMarker, C.Marker);
        EXPECT_EQ(F.Links.Calls, C.Calls);
    }
}

TEST_F(Transport, GlyphColoursAndHintsFollowTheMode)
{
    Playing();
    EXPECT_EQ(T().PlayGlyphColor, OpaqueFromTColor(PatternModeColor));
    EXPECT_EQ(LastHint(), u"");
    // No output is open and nothing is mixed between play and pause, so the hint reports position
    // 0.
    T().SetTransportPlaying(Transport_Pause, 0);
    EXPECT_EQ(LastHint(), std::u16string(u"Пауза на  ") + GetHintValue_SongPos(Song(), 0));
    EXPECT_EQ(T().PlayGlyphColor, OpaqueFromTColor(PlayGlyphStoppedColor));
    T().SetSongMode(1, 0);
    T().SetTransportPlaying(Transport_Play, 0);
    EXPECT_EQ(T().PlayGlyphColor, OpaqueFromTColor(SongModeColor));

    // The quiet flag leaves hint and glyph alone.
    const size_t Hints = E.VisualUpdates().Texts.Hints.size();
    Links.Glyph = 0;
    T().SetTransportPlaying(Transport_Pause, TransportFlag_Quiet);
    EXPECT_EQ(E.VisualUpdates().Texts.Hints.size(), Hints);
    EXPECT_EQ(Links.Glyph, 0);
}

// Besides silencing the port, this stop undoes the tempo nudge of 1.05 and clears the hint that
// the nudge had put up.
TEST_F(Transport, StopWhileStoppedIsThePanic)
{
    T().SetTempoNudge(1.05);
    T().SetTransportPlaying(Transport_Stop, 0);
    EXPECT_EQ(MIDI.AllNotesOffHeard(), 16) << "All Notes Off on the 16 channels of the plain port";
    EXPECT_EQ(Song().TempoNudge, 1.0);
    EXPECT_EQ(LastHint(), u"");
}

TEST_F(Transport, TheFirstNoteAfterArmingStartsPlayback)
{
    T().StartOnInputOption = true;
    T().SetTransportPlaying(Transport_Play, 0);
    ASSERT_TRUE(T().WaitForInputActive);
    // Joined at once, so the call has finished before the checks. From this thread it only posts
    // update 21 and playback stays stopped; the same call from the test's own thread then starts
    // it.
    std::thread([&] { T().StartPlaybackOnInput(); }).join();
    EXPECT_TRUE(E.VisualUpdates().Pending(21)) << "off the GUI thread it is posted";
    EXPECT_EQ(Song().PlayState, PlayState_Stopped);
    T().StartPlaybackOnInput();
    EXPECT_EQ(Song().PlayState, PlayState_Playing);
    EXPECT_FALSE(T().WaitForInputActive);
    EXPECT_EQ(Links.Glyph, u't');
}

// Leaving song mode during a performance stops playback as part of the mode change. The empty log
// shows that no autosave or other logged call comes with it.
TEST_F(Transport, SongModeStopsAPerformanceSongFirst)
{
    T().SetSongMode(1, 0);
    T().PerformanceMode = true;
    T().PerformanceStart = 384;
    Playing();
    T().SetSongMode(0, 0);
    EXPECT_EQ(Song().PlayState, PlayState_Stopped);
    EXPECT_FALSE(Song().SongMode);
    EXPECT_EQ(Links.Calls, "");
}

TEST_F(Transport, RecordModeOnlyWhilePlayingWithTheRecordButtonDown)
{
    // With the count-in on, play with the record button down would enter PlayState_Precount
    // instead of playing, and the modes expected below would not apply.
    T().PrecountOption = false;
    struct TCase {
        bool RecDown, Play, SongMode;
        int32_t Mode;
    };
    // Button without play and play without button both give mode 0. With both, pattern mode gives
    // 2 and song mode gives 4. Each round ends in a pause, so the next one starts from a stopped
    // transport.
    for (const TCase C : {TCase{true, false, false, 0}, TCase{false, true, false, 0}, TCase{true, true, false, 2},
                          TCase{true, true, true, 4}}) {
        T().SetSongMode(C.SongMode, 0);
        Links.RecDown = C.RecDown;
        T().SetTransportPlaying(C.Play ? Transport_Play : Transport_Pause, 0);
        T().UpdateRecordingState();
        EXPECT_EQ(T().RecordMode(), C.Mode) << C.RecDown << C.Play << C.SongMode;
        EXPECT_EQ(T().ActiveRecordFilter, C.Mode ? 15 : 0);
        T().SetTransportPlaying(Transport_Pause, 0);
    }
}

// Ends a pass from both settings of LoopRecord. With it on, only update 14 is posted and playback
// is left alone; with it off, update 9 is posted along with a requested pause at the current
// SongPos, here 200.
TEST_F(Transport, EndOfARecordingPass)
{
    T().PrecountOption = false;
    Links.RecDown = true;
    Playing();
    Song().SongPos = 200;
    T().LoopRecord = true;
    T().EndRecordingPass();
    EXPECT_EQ(T().RecordMode(), Record_PassEnded);
    EXPECT_TRUE(E.VisualUpdates().Pending(14));
    EXPECT_FALSE(E.VisualUpdates().Pending(9));

    // The first pass is already marked as ended, and ending it again would do nothing. This call
    // puts the transport back into recording, since it is playing with the button down, so the
    // second half has a pass to end.
    T().UpdateRecordingState();
    T().LoopRecord = false;
    T().EndRecordingPass();
    EXPECT_TRUE(E.VisualUpdates().Pending(9));
    EXPECT_EQ(E.VisualUpdates().RequestedPlayState.load(), Transport_Pause);
    EXPECT_EQ(E.VisualUpdates().RequestedPausePos.load(), 200);
    T().EndRecordingPass();  // nothing left to end
    EXPECT_EQ(T().RecordMode(), Record_PassEnded);
}

TEST_F(Transport, CountInWithTheRecordButtonDown)
{
    Links.RecDown = true;
    T().SetTransportPlaying(Transport_Play, 0);
    EXPECT_EQ(Song().PlayState, PlayState_Precount);
    EXPECT_EQ(E.Routine().PrecountTicksLeft, 384);
    EXPECT_EQ(E.VisualUpdates().DelayedHintText(), u"Precounting...");
    // The mix routine counts the bar in, then plays; the hint goes with the count-in.
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        vntest::AudioThreadScope Audio;
        // The limit of 20 blocks keeps a count-in that never finishes from hanging the test; the
        // play state check below then fails instead.
        for (int32_t Block = 0; Block < 20 && Song().PlayState == PlayState_Precount; ++Block)
            E.Routine().RenderMixToPos(E.Routine().MixPos + E.Mix().MixBufferLength);
    }
    EXPECT_EQ(Song().PlayState, PlayState_Playing);
    EXPECT_EQ(E.VisualUpdates().DelayedHintText(), u"");
    T().SetTransportPlaying(Transport_Stop, 0);

    // With the button up, the same play call skips the count-in, although PrecountOption was not
    // touched.
    Links.RecDown = false;
    T().SetTransportPlaying(Transport_Play, 0);
    EXPECT_EQ(Song().PlayState, PlayState_Playing);
}

// Both rounds ask for tick 500, which lies in the second bar, 384 to 767. In a pattern of 384
// ticks the start falls back to that bar's first tick, and 384 % 384 is 0; in one of 768 ticks it
// stays at 500.
TEST_F(Transport, AOneBarPatternStartsOnItsBar)
{
    for (const auto& [Length, Start] : {std::pair{384, 384}, std::pair{768, 500}}) {
        Song().PatternTable[1].PatLength = Length;
        T().SetSongPosTicks(500);
        T().SetTransportPlaying(Transport_Play, 0);
        EXPECT_EQ(Song().SongPos + 1, Start % Length) << "a pattern of " << Length;
        T().SetTransportPlaying(Transport_Pause, 0);
    }
}

TEST_F(Transport, ANewPatternKeepsThePlaceInTheBar)
{
    Song().PatternTable[2].PatLength = 384;
    Playing();
    // Tick 484 lies 100 ticks into the second bar. The new pattern has one bar only, so the
    // position becomes 484 - 384 = 100, and the slider follows it.
    Song().SongPos = 384 + 100;
    T().SetCurrentPattern(2);
    EXPECT_EQ(Song().CurPatNum, 2);
    EXPECT_EQ(Song().SongPos, 100);
    EXPECT_EQ(T().SliderPos, 100);
}

// A factor above 1 shows one sign, a factor below 1 another, and exactly 1 clears the hint. The
// song's tempo is 140, so the mix runs at 147, 133 and 140.
TEST_F(Transport, TempoNudgeSigns)
{
    for (const auto& [Factor, Hint] : {std::pair{1.05, u"^g"}, std::pair{0.95, u"^j"}, std::pair{1.0, u""}}) {
        T().SetTempoNudge(Factor);
        EXPECT_EQ(LastHint(), Hint);
        EXPECT_DOUBLE_EQ(Song().MixTempo, 140 * Factor);
    }
}

} // namespace

namespace {

// Releasing the device pauses the transport and keeps the former state in PausedForChange;
// reacquiring it starts playback again from the paused position.
TEST_F(Transport, ADeviceChangePausesAndResumes)
{
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    E.OpenAudioOutput();
    T().SetSongPosTicks(500);
    Playing();
    E.Output().ReleaseAudioDevice();
    EXPECT_EQ(Song().PlayState, PlayState_Stopped);
    // Remembers that the song was playing, which tells this pause apart from one the user asked
    // for.
    EXPECT_EQ(T().PausedForChange, PlayState_Playing);
    // The output may have mixed a buffer before the change: it pauses where that one ended.
    const double PausedAt = T().SongPosTicks();
    EXPECT_GE(PausedAt, 500);
    E.Output().ReacquireAudioDevice();
    EXPECT_EQ(Song().PlayState, PlayState_Playing);
    // The seek's own mark: the output mixes on from there at once.
    EXPECT_EQ(T().SliderPos, int32_t(std::trunc(PausedAt))) << "resumed where it paused";
    E.CloseAudioOutput();
}

} // namespace
