// The global commands as the program answers them: position and markers, the mixer's track,
// the rack's selection, undo and saving.
#include "engine/mainwindow/MainGlobalCommandLinks.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/GenericTransport.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mixer/MixBlock.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

namespace main_form_test {
namespace {

// Both bits are needed for a command to act. The undo test later sends PME_System alone, and the
// same command then changes nothing.
constexpr TPMEFlags Safe = PME_System | PME_System_Safe;

// Members are built in the order they stand here, so Start has to precede Main, which is bound to
// the window that Start holds.
struct TProgramCommands : ::testing::Test {
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();

    // GC_Global only says that the command was answered as a global one. Each test checks the
    // effect itself, since a command that finds nothing to do returns the same value.
    void Run(int32_t Command, int32_t Value) { EXPECT_EQ(ExecuteGlobalCommand(Command, Value, Safe, GC_All), GC_Global); }
};

using MainGlobalCommandLinks = TProgramCommands;

TEST_F(MainGlobalCommandLinks, BarsAndMarkersMoveTheSongPosition)
{
    // Eight bars leave room for the furthest position used below, the marker at bar 5. The play
    // range has to be updated after the length changes.
    Song.PatternTable[size_t(Song.CurPatNum)].PatLength = 8 * Song.TicksPerBar;
    EngineObjects->UpdatePlayRange();
    Run(0, 2);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 2 * Song.TicksPerBar);
    // Five bars back from bar 2 would be bar -3, so the position stops at tick 0.
    Run(0, -5);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 0) << "never before the start";

    // Has to run before any marker is added: the command is still answered, but leaves only the
    // hint.
    Run(6, 1);
    EXPECT_EQ(Main.LastHintText, u"Song has no marker");

    TTimeMarkerChan& Markers = EngineObjects->Patterns().Pattern(Song.CurPatNum).TimeMarkerChan;
    Markers.AddMarker(3 * Song.TicksPerBar, u"Verse", 0);
    Markers.AddMarker(5 * Song.TicksPerBar, u"Chorus", 0);
    // From tick 0 the next marker is at bar 3 and the one after it at bar 5. Command 5 then goes
    // back from bar 5 to bar 3.
    Run(6, 1);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 3 * Song.TicksPerBar);
    Run(6, 1);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 5 * Song.TicksPerBar);
    Run(5, 1);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 3 * Song.TicksPerBar);
}

TEST_F(MainGlobalCommandLinks, TheMixersTrackWrapsAndTheRackSelectsChannelsInTurn)
{
    TMixerTracks& Mixer = EngineObjects->Mixer();
    Mixer.CurrentFXTrack = 0;
    // One track back from 0 wraps to the last one, FXTrackCount - 1. Three forward from there pass
    // through 0 and 1 to 2.
    Run(101, -1);
    EXPECT_EQ(Mixer.CurrentFXTrack, FXTrackCount - 1);
    Run(101, 3);
    EXPECT_EQ(Mixer.CurrentFXTrack, 2);

    TChanList& Channels = EngineObjects->Rack().ChanList;
    // With three channels, two steps on from channel 0 land on channel 2 without wrapping.
    while (Channels.Count() < 3)
        InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    // Leaves channel 0 as the only one selected, so the moves below have a known start: 0 + 2 = 2,
    // then 2 - 1 = 1.
    Channels.GetChannel(0)->Select(true);
    for (int32_t I = 1; I < Channels.Count(); ++I)
        Channels.GetChannel(I)->Select(false);
    Run(102, 2);
    EXPECT_TRUE(Channels.GetChannel(2)->Selected);
    EXPECT_FALSE(Channels.GetChannel(0)->Selected);
    Run(102, -1);
    EXPECT_TRUE(Channels.GetChannel(1)->Selected);
}

TEST_F(MainGlobalCommandLinks, UndoCommandsRunOnTheProjectsHistory)
{
    constexpr int32_t Tweak = EV_Write | EV_UpdateControl | EV_Tweak | EV_Modified;
    const int32_t Old = SetEventValue(CI_Vol, 0, EV_Read);
    SetEventValue(CI_Vol, Old / 2, Tweak);
    const int32_t New = SetEventValue(CI_Vol, 0, EV_Read);
    // A volume of 0 would halve to 0, and the undo checks below would then pass without proving
    // anything.
    ASSERT_NE(New, Old);
    // Command 20 toggles: the first run brings Old back, the second New. Command 22 with -1 then
    // takes one step back to Old again.
    Run(20, 1);
    EXPECT_EQ(SetEventValue(CI_Vol, 0, EV_Read), Old);
    Run(20, 1);
    EXPECT_EQ(SetEventValue(CI_Vol, 0, EV_Read), New) << "the toggle redoes";
    Run(22, -1);
    EXPECT_EQ(SetEventValue(CI_Vol, 0, EV_Read), Old) << "one step back";
    // The command is still answered, but had it run, the toggle would have redone the change and
    // the volume would read New.
    EXPECT_EQ(ExecuteGlobalCommand(20, 1, PME_System, GC_All), GC_Global);
    EXPECT_EQ(SetEventValue(CI_Vol, 0, EV_Read), Old) << "not while the program is busy";
}

TEST_F(MainGlobalCommandLinks, SaveWritesTheNamedProjectAndNewVersionAFreshName)
{
    const std::u16string File = Utf8ToUtf16(Env.Temp.Path("Tune.vnp"));
    // The project needs a name before command 92 runs, as that is the file it is expected to
    // write.
    Main.ProjectCommands->SetCurrentFileName(File, File);
    Run(92, 1);
    EXPECT_TRUE(SafeFileExists(File));
    EXPECT_EQ(Main.LastHintText, u"Saved to Tune.vnp");

    Run(93, 1);
    EXPECT_NE(Main.LastHintText, u"Saved to Tune.vnp");
    // A search with rfind from position 0 can match only at the start, so this asks for a prefix:
    // the fresh name still begins with Tune but is not Tune.vnp.
    EXPECT_EQ(Main.LastHintText.rfind(u"Saved to Tune", 0), 0u) << Utf16ToUtf8(Main.LastHintText);
}

} // namespace
} // namespace main_form_test
