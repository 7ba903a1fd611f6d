/*
 * Checks the undo history by saving a step, changing the project and comparing text dumps taken
 * before and after. A step is saved ahead of its edit and holds the old state; undoing exchanges
 * that state with the live one, so the same step then serves as the redo. Index 0 is the newest
 * step, and a new history already holds a reset marker, which is why counts are one higher than
 * the number of edits. Merging of tweaks depends on time, so those tests set the fixture's clock
 * by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/tests/UndoFixture.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

// Widens byte by byte, which is right only for ASCII text such as the names and paths used here.
std::u16string U16(const std::string& S) { return std::u16string(S.begin(), S.end()); }

// Lists the names from newest to oldest, relying on GetUndoItem returning null past the last step.
std::vector<std::u16string> StepNames(TUndoHistory& H)
{
    std::vector<std::u16string> Names;
    for (int32_t I = 0; H.GetUndoItem(I); ++I)
        Names.push_back(H.GetUndoItem(I)->Name);
    return Names;
}

// The marker and 25 edits make 26 steps for 20 places, so the six oldest go. At the oldest
// position 19 edits have been undone, 25 down to 7; edit 6 stays applied because nothing older is
// there to go back to, hence the hint naming edit 7.
TEST(UndoHistory, TheRingKeepsTheNewestStepsOfItsCapacity)
{
    TUndoFixture F;
    for (int32_t N = 1; N <= 25; ++N)
        F.Undo.SaveProjectUndo(u"edit " + U16(std::to_string(N)), UF_Notes);
    EXPECT_EQ(F.Undo.UndoCount, 20);
    EXPECT_EQ(F.Undo.GetUndoItem(0)->Name, u"edit 25");
    EXPECT_EQ(F.Undo.GetUndoItem(19)->Name, u"edit 6"); // "Last reset" and edits 1..5 were overwritten
    EXPECT_EQ(F.Undo.GetUndoItem(20), nullptr);
    EXPECT_EQ(F.Undo.GetUndoItem(-1), nullptr);
    EXPECT_EQ(F.Undo.GetUndoPosText(), u"1/20");
    F.Undo.GoToUndoPos(100); // clamped to the oldest step, which stays as it is
    EXPECT_EQ(F.Undo.GetUndoPosText(), u"20/20");
    EXPECT_EQ(F.UndoLinks.Hints.back(), u"^^Level 20/20^Undone edit 7");
}

TEST(UndoHistory, ToggleUndoesAndRedoesTheLastEdit)
{
    TUndoFixture F;
    const std::string Before = F.DumpProject();
    F.EditNote(u"add note", 96);
    const std::string Edited = F.DumpProject();

    // Position text counts from 1, so moving from the newest step to the one before it reads 2/2,
    // and toggling again returns to 1/2.
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Before);
    EXPECT_EQ(F.UndoLinks.Hints.back(), u"^^Level 2/2^Undone add note");
    std::u16string UndoText, RedoText;
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"Redo add note");
    EXPECT_EQ(RedoText, u""); // the step after it is the reset marker

    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Edited);
    EXPECT_EQ(F.UndoLinks.Hints.back(), u"^^Level 1/2^Redone add note");
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"Undo add note");
    EXPECT_EQ(F.UndoLinks.Calls.back(), "FlashUndoButton");
}

// The first name describes what a toggle would do next, the second a further undo below a step
// already undone. Saving while "second" is undone removes it, because its redo no longer fits the
// changed project; "first" and the marker remain.
TEST(UndoHistory, AnEditAfterAnUndoDropsTheRedo)
{
    TUndoFixture F;
    F.EditNote(u"first", 0);
    F.EditNote(u"second", 96);
    F.Undo.UndoToggle();
    std::u16string UndoText, RedoText;
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"Redo second");
    EXPECT_EQ(RedoText, u"Undo first");

    F.EditNote(u"third", 192);
    EXPECT_EQ(StepNames(F.Undo), (std::vector<std::u16string>{u"third", u"first", u"Last reset"}));
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"Undo third");
    EXPECT_EQ(RedoText, u"");
    // The history already stands at position 0, so there is nothing to move and the hint says so.
    F.Undo.GoToUndoPos(0);
    EXPECT_EQ(F.UndoLinks.Hints.back(), u"Nothing to undo");
}

TEST(UndoHistory, TheResetMarkerIsNeverOffered)
{
    TUndoFixture F;
    EXPECT_EQ(StepNames(F.Undo), (std::vector<std::u16string>{u"Last reset"}));
    EXPECT_EQ(F.Newest().Flags, UF_Reset);
    // The non-empty starting texts show that both outputs are cleared rather than left untouched.
    std::u16string UndoText = u"x", RedoText = u"x";
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"");
    EXPECT_EQ(RedoText, u"");
}

// With no places in the ring the save functions return null, and the calls that build on them must
// get through that without a step to fill. Raising the capacity afterwards starts again with a
// fresh reset marker.
TEST(UndoHistory, CapacityZeroSavesNothingAndEveryCallerCopes)
{
    TUndoFixture F;
    F.Undo.SetUndoCapacity(0);
    EXPECT_EQ(F.Undo.UndoCount, 0);
    EXPECT_EQ(F.Undo.SaveProjectUndo(u"edit", UF_Notes), nullptr);
    EXPECT_EQ(F.Undo.SaveAutoClipUndo(u"curve", 0), nullptr);
    F.Undo.AddAudioRecToUndo(u"/nowhere/take.wav");
    F.Undo.SaveKnobTweakUndo(0x10001);
    F.Undo.SaveChannelSettingsUndo(u"chan - cut by self", F.Chan(0));
    F.Undo.UndoToggle();
    EXPECT_EQ(F.UndoLinks.Hints.back(), u"Nothing to undo");
    EXPECT_EQ(F.Undo.GetUndoPosText(), u"1/0");
    std::u16string UndoText, RedoText;
    F.Undo.GetUndoRedoNames(UndoText, RedoText);
    EXPECT_EQ(UndoText, u"");

    F.Undo.SetUndoCapacity(3);
    EXPECT_EQ(StepNames(F.Undo), (std::vector<std::u16string>{u"Last reset"}));
}

// The 500 ms window runs from the previous tweak, not the first, so steady turning for 2000 ms
// stays one step. The limit is inclusive. Unsigned subtraction carries it across the clock's wrap:
// 0xFFFFFF00 to 0xF0 is 496 ms and merges, to 0x100 is 512 ms and does not.
TEST(UndoHistory, KnobTweaksMergeWhileTheControlKeepsMoving)
{
    constexpr int32_t Knob = 0x10002;
    const struct {
        const char* Case;
        std::vector<uint32_t> Times;
        int32_t Steps;
    } Cases[] = {
        {"two seconds of turning", {0, 400, 800, 1200, 1600, 2000}, 1},
        {"exactly 500 ms apart", {1000, 1500}, 1},
        {"a pause over 500 ms", {0, 400, 1000}, 2},
        {"across the wrap, within", {0xFFFFFF00u, 0x000000F0u}, 1},
        {"across the wrap, after", {0xFFFFFF00u, 0x00000100u}, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Case);
        TUndoFixture F;
        for (uint32_t T : C.Times) {
            F.SongRig.Clock.Now = T;
            F.Undo.SaveKnobTweakUndo(Knob);
        }
        // The extra one is the reset marker.
        EXPECT_EQ(F.Undo.UndoCount, 1 + C.Steps);
        EXPECT_EQ(F.Newest().Name, u"knob tweak");
        EXPECT_EQ(F.Newest().KnobLastTime, C.Times.back());
    }
}

TEST(UndoHistory, AKnobStepRestoresTheValueAndRedoesIt)
{
    constexpr int32_t Knob = 0x10002;
    TUndoFixture F;
    F.UndoLinks.Values[Knob] = 100;
    F.Undo.SaveKnobTweakUndo(Knob);
    F.UndoLinks.Values[Knob] = 140; // the tweak
    EXPECT_EQ(F.Newest().GetLongName(), u"knob tweak - event 65538");

    F.Undo.UndoToggle();
    // Three more link calls follow the value change during an undo, so it is looked up fourth from
    // the end; adding or removing a call there shifts this index.
    EXPECT_EQ(F.UndoLinks.Calls[F.UndoLinks.Calls.size() - 4], "SetEventValue 65538 100 157");
    F.Undo.UndoToggle();
    EXPECT_EQ(F.UndoLinks.Values[Knob], 140);

    F.UndoLinks.GUIThread = false; // tweaks from other threads are not recorded
    // Moving the clock on keeps a merge from being the reason that the count stays the same.
    F.SongRig.Clock.Now = 10000;
    F.Undo.SaveKnobTweakUndo(Knob);
    F.UndoLinks.GUIThread = true;
    F.Undo.UndoKnobTweaks = false;
    F.Undo.SaveKnobTweakUndo(Knob);
    // The marker and the first tweak; neither of the two refused tweaks added a step.
    EXPECT_EQ(F.Undo.UndoCount, 2);
}

// A step is matched by its name, and the tweak text loses its ^h mark and trailing space on the
// way. The change at 1500 joins the cut step from 1000 although the gate step lies between them,
// while the one at 2100 comes 600 ms later and starts a new step.
TEST(UndoHistory, ChannelSettingsStepsMergeByNameAndExchangeTheSettings)
{
    TUndoFixture F;
    TPublicChannel& C = F.Chan(0);
    C.SetName(u"Kick");
    F.SongRig.Clock.Now = 1000;
    C.SetCutByItself(true, true);
    F.SongRig.Clock.Now = 1300;
    F.Undo.SaveTweakUndo(u"^hGate time ", C);
    F.SongRig.Clock.Now = 1500;
    C.SetCutByItself(false, true); // within 500 ms of the first: merged
    EXPECT_EQ(StepNames(F.Undo), (std::vector<std::u16string>{u"Kick - Gate time", u"Kick - cut by self", u"Last reset"}));
    F.SongRig.Clock.Now = 2100;
    C.SetCutByItself(true, true);
    EXPECT_EQ(F.Undo.UndoCount, 4);
    const int32_t Cut = C.CutNum;
    ASSERT_NE(Cut, 0);

    // Inside the exchanged ranges, at their edges, and outside them.
    C.GateTime = 10;
    // These fields are written directly, without saving steps, so undoing the last cut change has
    // to bring back their old values too. ArpDir and ScopeVisMode lie outside the exchanged
    // settings and keep what is written here.
    C.MaxPoly = 5;
    C.SetTargetFXTrack(3);
    C.FXTrimValue = 7;
    C.ArpDir = 2;
    C.ScopeVisMode = 1;
    F.Undo.GoToUndoPos(1);
    EXPECT_EQ(C.CutNum, 0);
    EXPECT_EQ(C.GateTime, 1447);
    EXPECT_EQ(C.MaxPoly, 0);
    EXPECT_EQ(C.TargetFXTrack(), 0);
    EXPECT_EQ(C.FXTrimValue, 0);
    EXPECT_EQ(C.ArpDir, 2);
    EXPECT_EQ(C.ScopeVisMode, 1);
    EXPECT_EQ(F.UndoLinks.Calls[F.UndoLinks.Calls.size() - 4], "RefreshChannelControls");
    // Going forward again exchanges the same ranges, so the directly written values return along
    // with the cut number.
    F.Undo.GoToUndoPos(0);
    EXPECT_EQ(C.CutNum, Cut);
    EXPECT_EQ(C.GateTime, 10);
    EXPECT_EQ(C.TargetFXTrack(), 3);
}

TEST(UndoHistory, EveryPartOfAStepSwapsBackAndForth)
{
    TUndoFixture F;
    TSongState& S = F.Song();
    F.Patterns.GetPatCtrlRecChan(1, false).AddEventAtTime(0, 0x10000, 5);
    F.AddNote(1, 0, 0, 24);
    S.SongPlaylist.AddNoteEvent(0, PatternItemBaseID + 0x10000, 298, 198, 0, 0); // the fake's clip length
    F.Patterns.Pattern(1).TimeMarkerChan.AddMarker(96, u"", 0);
    S.SongMarkers.AddMarker(384, u"", 0);
    const std::string Before = F.DumpProject();
    // All five flags are set because a step only holds the parts it is flagged for; the changes
    // below touch one store per flag, including a removal of the song marker.
    F.Undo.SaveProjectUndo(u"everything", UF_CtrlEvents | UF_Notes | UF_Playlist | UF_PatMarkers | UF_PLMarkers);
    F.Patterns.GetPatCtrlRecChan(1, false).AddEventAtTime(48, 0x10000, 9);
    F.AddNote(1, 96, 1, 24);
    S.SongPlaylist.AddNoteEvent(384, PatternItemBaseID + 0x10000, 297, 197, 0, 0);
    F.Patterns.Pattern(1).TimeMarkerChan.AddMarker(192, u"", 6);
    S.SongMarkers.Clear();
    // Undoing must still restore pattern 1 although pattern 2 is now current.
    S.CurPatNum = 2; // the step remembers its pattern
    const std::string After = F.DumpProject();

    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Before);
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), After);
    EXPECT_EQ(F.Patterns.Pattern(1).PatLength, 192); // the length marker came back
}

// Curves are not part of the project dump, so the articulator's saved bytes are compared instead.
TEST(UndoHistory, AutomationClipCurvesSwapBack)
{
    TUndoFixture F;
    TPublicChannel& Clip = F.Add(ChanType_AutoClip);
    Clip.ACArticulator->InitWith(0.25f);
    auto State = [&Clip] {
        TMemoryStream M;
        Clip.ACArticulator->SaveRestoreState(M, true);
        const auto* P = static_cast<const uint8_t*>(M.Memory());
        return std::vector<uint8_t>(P, P + M.GetSize());
    };
    const auto Before = State();
    ASSERT_NE(F.Undo.SaveAutoClipUndo(u"curve edit", Clip.ChanIndex), nullptr);
    EXPECT_EQ(F.Newest().Flags, UF_Playlist | UF_AutoClip);
    Clip.ACArticulator->InitWith(0.75f);
    const auto After = State();
    // Without this check the test could pass on two identical states.
    ASSERT_NE(Before, After);
    F.Undo.UndoToggle();
    EXPECT_EQ(State(), Before);
    F.Undo.UndoToggle();
    EXPECT_EQ(State(), After);
}

// Undoing a recording step moves its files to the trash after a confirmation. Cancel leaves the
// files and the step's flag in place, so a redo is possible and a later undo asks again; OK clears
// the flags, leaving nothing to redo.
TEST(UndoHistory, AudioRecordingsAskBeforeGoingToTheTrash)
{
    vntest::TTempFolder Home, Takes;
    // The trash folder lies under XDG_DATA_HOME, so pointing it at a temporary folder keeps the
    // user's own trash out of the test.
    vntest::TScopedEnv DataHome("XDG_DATA_HOME", Home.Path("data").c_str());
    const std::string A = Takes.Path("take A.wav"), B = Takes.Path("take B.wav");
    std::ofstream(A) << "RIFF";
    std::ofstream(B) << "RIFF";
    std::vector<TShownMessageBox> Boxes;
    int32_t Answer = 2; // Cancel
    SetMessageBoxHook([&](const std::u16string& Caption, const std::u16string& Message, uint32_t Flags) {
        Boxes.push_back({Caption, Message, Flags});
        return Answer;
    });

    TUndoFixture F;
    F.Undo.SaveProjectUndo(u"recorded stuff", UF_AudioRec);
    F.Undo.AddAudioRecToUndo(U16(A));
    F.Undo.AddAudioRecToUndo(U16(B));
    F.Undo.UndoToggle();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Confirm");
    EXPECT_EQ(Boxes[0].Message,
              u"These last recorded audio files are about to be deleted (no redo):\n|take A.wav\ntake B.wav\n|");
    EXPECT_TRUE(std::filesystem::exists(A));
    EXPECT_EQ(F.Newest().Flags, UF_AudioRec); // Cancel keeps the redo
    F.Undo.UndoToggle();                           // redoing asks nothing
    EXPECT_EQ(Boxes.size(), 1u);

    Answer = IDOK;
    F.Undo.UndoToggle();
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(A));
    EXPECT_FALSE(std::filesystem::exists(B));
    EXPECT_TRUE(std::filesystem::exists(Home.Path("data/Trash/files/take A.wav")));
    EXPECT_EQ(F.Newest().Flags, 0u);
    const auto& Calls = F.UndoLinks.Calls;
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "DeleteChannelsUsingFile " + A), Calls.end());
    EXPECT_NE(std::find(Calls.begin(), Calls.end(), "SwitchRecordOff"), Calls.end());
    // The hook refers to Boxes and Answer by reference and has to be removed before they go out of
    // scope.
    SetMessageBoxHook(nullptr);
}

// IDs carry the channel in their upper 16 bits, so this range is all of channel 1. Saved steps are
// emptied in place rather than removed: the indices stay the same, and a later undo cannot bring
// back events of a deleted channel.
TEST(UndoHistory, TheEventScanReachesTheSavedSteps)
{
    TUndoFixture F;
    F.AddNote(1, 0, 1, 24);
    F.AddNote(1, 96, 0, 24);
    F.Undo.SaveProjectUndo(u"notes", UF_Notes);
    F.Undo.SaveKnobTweakUndo(0x10005);
    F.Undo.SaveChannelSettingsUndo(u"Chan - tweak", F.Chan(1));
    // Dropping the earlier calls makes sure the last one checked comes from the scan.
    F.UndoLinks.Calls.clear();

    F.Song().Scan.DeleteEventIDsEverywhere(0x10000, 0x1FFFF);
    EXPECT_EQ(F.Undo.GetUndoItem(2)->NoteRecChan.Count(), 1); // channel 0's note stays
    EXPECT_EQ(F.Undo.GetUndoItem(1)->Flags, 0u);               // the knob step lost its control
    EXPECT_EQ(F.Undo.GetUndoItem(1)->UniqueKnobID, -1);
    EXPECT_EQ(F.Undo.GetUndoItem(0)->PluginT[0].RECEventID, -1);
    EXPECT_EQ(F.UndoLinks.Calls.back(), "RefreshProjectBrowserHistory");
}

// No step is saved here by hand; LoadScore has to save its own before it changes the notes.
TEST(UndoHistory, LoadingAScoreCanBeUndone)
{
    TUndoFixture F;
    F.AddNote(1, 0, 0, 24);
    const std::string Before = F.DumpProject();
    TNoteRecChannel Score;
    Score.AddNoteEvent(48, PianoRollItemID, 96, 72, 0, DefaultNoteLevels);
    F.StepLinks.ScoreNotes = &Score;
    ASSERT_TRUE(F.Steps.LoadScore(F.Chan(0), u"song.score"));
    EXPECT_EQ(F.Newest().Name, u"score loading");
    EXPECT_NE(F.DumpProject(), Before);
    F.Undo.UndoToggle();
    EXPECT_EQ(F.DumpProject(), Before);
}

} // namespace
