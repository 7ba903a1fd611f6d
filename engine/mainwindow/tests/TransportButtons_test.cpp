// The transport's buttons in the started program: clicked as a mouse click would.
#include "engine/mainwindow/TransportButtons.h"

#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/Transport.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// The started program with its main window.
struct TransportButtons : ::testing::Test {
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& Transport = EngineObjects->Transport();
    TSongState& Song = EngineObjects->Song();
};

TEST_F(TransportButtons, PlayPauseStopAndModeFromTheButtons)
{
    ASSERT_NE(Main.TransportButtons, nullptr);
    Song.PatternTable[1].PatLength = 2 * 384;
    Transport.SetPlayStartMarker(200);
    Transport.SetSongPosTicks(200);

    Main.StartBtn->Switch();
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_EQ(Main.StartBtn->Caption(), u"t");
    EXPECT_EQ(uint32_t(Main.StartBtn->ExtraColor()), OpaqueFromTColor(PatternModeColor));
    Main.StartBtn->Switch();
    EXPECT_EQ(Song.PlayState, PlayState_Stopped) << "a second click pauses";
    // Where playback stood: the output may have mixed a buffer between the clicks.
    EXPECT_GE(Transport.SongPosTicks(), 200);
    EXPECT_FALSE(Main.StartBtn->Down());
    EXPECT_EQ(Main.StartBtn->Caption(), u"s");

    Main.PatBtn->UpdateState(false, true);
    EXPECT_TRUE(Song.SongMode);
    Main.StartBtn->Switch();
    EXPECT_EQ(uint32_t(Main.StartBtn->ExtraColor()), OpaqueFromTColor(SongModeColor));
    Main.StopBtn->Click();
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
    EXPECT_EQ(Transport.SongPosTicks(), 0) << "the mode change dropped the marker";

    // The record button arms the count-in.
    Main.PatBtn->UpdateState(true, true);
    Main.RecBtn->UpdateState(true, false);
    Main.StartBtn->Switch();
    EXPECT_EQ(Song.PlayState, PlayState_Precount);
    Main.StopBtn->Click();
}

// The step-edit button switches the mode and follows it when the transport leaves it; the end of
// a take moves what it recorded into the current pattern.
TEST_F(TransportButtons, StepEditAndTheEndOfATakeReachTheSong)
{
    Main.StepEditBtn->Switch();
    EXPECT_TRUE(EngineObjects->NoteInput().Positions().StepEditMode());
    Main.PatBtn->UpdateState(false, true);
    EXPECT_FALSE(EngineObjects->NoteInput().Positions().StepEditMode()) << "song mode leaves step edit";
    EXPECT_FALSE(Main.StepEditBtn->Down());
    Main.PatBtn->UpdateState(true, true);

    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        Song.RecNoteEvents.AddNoteEvent(48, PianoRollItemID, 24, 60, 0, DefaultNoteLevels);
    }
    Transport.UpdateRecordingState();
    EXPECT_EQ(Song.RecNoteEvents.Count(), 0);
    const auto& Notes = Song.PatternTable[size_t(Song.CurPatNum)].NoteRecChan;
    ASSERT_NE(Notes, nullptr);
    ASSERT_EQ(Notes->Count(), 1);
    EXPECT_EQ(Notes->Note(0).Time, 48);
}

} // namespace
