/*
 * Checks how the song position moves by markers, bars and step edit steps. TKeysRig supplies the
 * song, patterns and recorder, and the tests set a position, run a command and compare the text
 * log that Links.Take() hands out and empties. The recorder only logs position changes, so
 * StoppedPos and SongPos stay where a test put them. Typed notes and the sustain pedal enter
 * through Rig.Typed and reach the same position commands.
 */
#include "KeysRig.h"

#include <gtest/gtest.h>

namespace {

using TPositionCalls = std::vector<std::string>;

struct PositionCommandsTest : ::testing::Test {
    TKeysRig Rig;
    TPositionCommands& P = Rig.Positions;
    // Bound to the pattern current at construction; a later change of CurPatNum would not move
    // this reference.
    TTimeMarkerChan& Markers = Rig.Patterns.Pattern(Rig.Song().CurPatNum).TimeMarkerChan;
};

TEST_F(PositionCommandsTest, JumpToMarker)
{
    Rig.AddMarkers(Markers, {96, 384, 768});
    struct TCase {
        const char* Name;
        double Pos;
        int32_t N, Target;
    };
    // Three markers have indexes 0 to 2. At 800 the last one passed is 2, so back gives 1. At 10
    // none is passed, and stepping back wraps round to 1 instead of stopping at 0.
    const TCase Cases[] = {
        {"next after the last wraps to the first", 800, 1, 0},
        {"back after the last: the one before the last passed", 800, -1, 1},
        {"back at a marker: the one before it", 384, -1, 0},
        {"back before the first", 10, -1, 1},
        {"next between markers", 100, 1, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Rig.Song().StoppedPos = C.Pos;
        // Empties the log, so the comparison below sees this jump's calls alone.
        Rig.Links.Take();
        EXPECT_EQ(P.JumpToMarker(C.N, false), C.Target);
        const std::u16string Name = Markers.GetMarkerName(C.Target, false);
        EXPECT_EQ(Rig.Links.Take(), (TPositionCalls{"SetSongPos " + std::to_string(Markers.Markers[size_t(C.Target)].Time),
                                            "ShowHint Jumped to " + std::string(Name.begin(), Name.end()),
                                            "EditorsFollowPosition"}));
    }
}

TEST_F(PositionCommandsTest, JumpToMarkerEdges)
{
    EXPECT_EQ(P.JumpToMarker(1, false), -1);  // no markers
    Rig.AddMarkers(Markers, {96});
    Rig.Song().StoppedPos = 200;
    EXPECT_EQ(P.JumpToMarker(-1, false), 0);  // one marker: always it
    P.PositionCommandsAllowed = false;
    EXPECT_EQ(P.JumpToMarker(1, false), -1);
}

TEST_F(PositionCommandsTest, JumpToMarkerSelectingAndInsideASelection)
{
    Rig.AddMarkers(Markers, {96, 384, 768});
    Rig.Song().StoppedPos = 0;
    // From here the position is read from SongPos; StoppedPos no longer matters.
    Rig.Song().PlayState = 1;  // while playing only the goal moves
    Rig.Song().SongPos = 0;
    EXPECT_EQ(P.JumpToMarker(1, true), 0);
    // The selection runs from the target at 96 to the following marker at 384.
    EXPECT_EQ(Rig.Links.Take()[0], "SelectEditorTime 96 384");
    Rig.Song().SongPos = 400;
    EXPECT_EQ(P.JumpToMarker(1, true), 2);
    const TPositionCalls Calls = Rig.Links.Take();
    EXPECT_EQ(Calls[0], "SelectEditorTime 768 768");  // the last marker selects up to itself
    EXPECT_EQ(Calls[1], "SetGoalPos 768");
    // With a time selection the target moves on until it lies inside.
    Rig.Links.HasSelection = true;
    // From 0 the candidates are 96, 384 and 768; the first two lie before 700, so the jump ends on
    // index 2.
    Rig.Links.SelStart = 700;
    Rig.Links.SelEnd = 900;
    Rig.Song().SongPos = 0;
    EXPECT_EQ(P.JumpToMarker(1, false), 2);
    Rig.Links.SelStart = 5000;  // nothing inside: gives up after count - 1 moves, 1 -> 0 -> 2
    Rig.Links.SelEnd = 6000;
    EXPECT_EQ(P.JumpToMarker(-1, false), 2);
}

TEST_F(PositionCommandsTest, SongModeJumpsOnThePlaylistMarkers)
{
    // The marker is added to the song and not to the pattern, so a jump to 1000 proves which list
    // was used.
    Rig.AddMarkers(Rig.Song().SongMarkers, {1000});
    Rig.Song().SongMode = true;
    EXPECT_EQ(&P.GetCurrentMarkerChannel(), &Rig.Song().SongMarkers);
    P.JumpToMarkerIndex(0);
    P.JumpToMarkerIndex(1);  // no such marker
    EXPECT_EQ(Rig.Links.Take()[0], "SetSongPos 1000");
}

TEST_F(PositionCommandsTest, MoveSongPosByBars)
{
    Rig.Song().StoppedPos = 200;
    P.MoveSongPosByBars(-1);
    // A bar is 384 ticks here. One bar back from 200 would fall below zero and is held at 0.
    EXPECT_EQ(Rig.Links.Take(), (TPositionCalls{"SetSongPos 0", "ShowPositionHint", "EditorsFollowPosition"}));
    Rig.Song().StoppedPos = 800;
    P.MoveSongPosByBars(2);
    // 800 lies in bar 2, which starts at 768; two bars on is 4 * 384 = 1536, so the offset within
    // the bar is dropped.
    EXPECT_EQ(Rig.Links.Take()[0], "SetSongPos 1536");
    P.PositionCommandsAllowed = false;
    P.MoveSongPosByBars(1);
    EXPECT_EQ(Rig.Links.Take(), TPositionCalls{"EditorsFollowPosition"});
}

TEST_F(PositionCommandsTest, StepEditStepNeverBelowAQuarterStep)
{
    // Six ticks is the lower limit: a snap of 1 is raised to it, while 48 passes unchanged.
    Rig.Links.GlobalSnap = 1;
    EXPECT_EQ(P.GetStepEditStep(), 6);
    Rig.Links.GlobalSnap = 48;
    EXPECT_EQ(P.GetStepEditStep(), 48);
    Rig.Links.PRSnap = 0;  // the piano roll's snap wins, still limited
    EXPECT_EQ(P.GetStepEditStep(), 6);
    Rig.Links.PRSnap = 12;
    EXPECT_EQ(P.GetStepEditStep(), 12);
}

TEST_F(PositionCommandsTest, StepEditMode)
{
    Rig.Links.GlobalSnap = 24;
    // 37 is off the 24 tick grid, and switching the mode on moves it to 48.
    Rig.Song().StoppedPos = 37;
    P.SetStepEditMode(true);
    EXPECT_TRUE(P.StepEditMode());
    EXPECT_EQ(Rig.Links.Take(), (TPositionCalls{"LeaveTransportForStepEdit", "SetSongPos 48 keep", "UpdatePlayRange",
                                        "ShowStepEditMode on"}));
    // Switching on a mode that is already on must do nothing, or the position would be snapped
    // again.
    P.SetStepEditMode(true);
    EXPECT_TRUE(Rig.Links.Take().empty());
    // Bar steps become snap steps, with the metronome when it is on; never before 0.
    Rig.Links.Metronome = true;
    // Three steps back from 37 is 37 - 72 = -35, which is held at 0.
    P.MoveSongPosByBars(-3);
    EXPECT_EQ(Rig.Links.Take(), (TPositionCalls{"SetSongPos 0 keep", "ShowPositionHint", "PlayMetronomeTick",
                                        "EditorsFollowPosition"}));
    // The sustain pedal steps on too.
    Rig.Typed.HoldFromController(127, 0);
    // StoppedPos is still 37, so one step of 24 gives 61; a step adds to the position without
    // snapping it.
    EXPECT_EQ(Rig.Links.Take()[0], "SetSongPos 61 keep");
    P.SetStepEditMode(false);
    EXPECT_FALSE(Rig.Recording.Switches.StepEdit);
}

// The last key released advances the position, without the metronome, before the notes close.
TEST_F(PositionCommandsTest, ReleasingTheLastStepEditKeyAdvances)
{
    Rig.Voices.Rack.Rack.ChanList.GetChannel(0)->Selected = true;
    P.SetStepEditMode(true);
    Rig.Links.Metronome = true;
    Rig.Links.Take();
    Rig.Typed.PlayTypedNote(60, 100, 0);
    // A negative velocity releases the key; the hint still shows it as 100. One step from 0 leads
    // to 24, and no PlayMetronomeTick follows although the metronome is on.
    Rig.Typed.PlayTypedNote(60, -100, 0);
    EXPECT_EQ(Rig.Links.Take(), (TPositionCalls{"ShowHint ^lNote on: C5 / velocity: 100", "ShowHint ^lNote off: C5 / velocity: 100",
                                        "SetSongPos 24 keep", "ShowPositionHint"}));
}

} // namespace
