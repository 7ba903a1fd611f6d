// The program's undo history: the engine's own edits save their steps in it, undoing and
// redoing reach the project through the program's parts, and a loaded project starts afresh.
#include "engine/app/EngineObjects.h"

#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr int32_t TweakFlags = EV_Write | EV_UpdateControl | EV_Tweak | EV_Modified;
constexpr int32_t FirstVolumeID = CI_Vol; // channel 0's volume

int32_t FirstVolume() { return SetEventValue(FirstVolumeID, 0, EV_Read); }

std::u16string LastHint(TEngineObjects& E)
{
    const std::vector<std::u16string>& Hints = E.VisualUpdates().Texts.Hints;
    return Hints.empty() ? std::u16string() : Hints.back();
}

} // namespace

// The history is the song's from the start, with its reset step and nothing to undo.
TEST(EngineUndo, ANewEngineHasTheSongsHistoryWithOnlyItsResetStep)
{
    TEngineObjects E;
    EXPECT_EQ(E.Song().Undo, &E.Undo());
    ASSERT_EQ(E.Undo().UndoCount, 1);
    EXPECT_EQ(E.Undo().GetUndoItem(0)->Name, u"Last reset");
    E.Undo().UndoToggle();
    EXPECT_EQ(LastHint(E), u"Nothing to undo");
}

// A knob turned on the GUI thread is one step however often it moves at once; toggling puts the
// old value back and then the new one again, each time saying so in the hint bar. Turns from
// another thread save no step.
TEST(EngineUndo, AKnobTweakIsOneStepThatTogglesBetweenItsValues)
{
    TEngineObjects E;
    const int32_t Old = FirstVolume();
    const int32_t New = Old / 2;
    SetEventValue(FirstVolumeID, Old - 100, TweakFlags);
    SetEventValue(FirstVolumeID, New, TweakFlags);
    ASSERT_EQ(E.Undo().UndoCount, 2);
    EXPECT_EQ(E.Undo().GetUndoItem(0)->Name, u"knob tweak");

    E.Undo().UndoToggle();
    EXPECT_EQ(FirstVolume(), Old);
    EXPECT_EQ(LastHint(E), u"^^Level 2/2^Undone knob tweak");
    E.Undo().UndoToggle();
    EXPECT_EQ(FirstVolume(), New);
    EXPECT_EQ(LastHint(E), u"^^Level 1/2^Redone knob tweak");

    std::thread Other([] { SetEventValue(FirstVolumeID, 100, TweakFlags); });
    Other.join();
    EXPECT_EQ(E.Undo().UndoCount, 2);
}

// A channel's settings step swaps the settings back, and the same toggle redoes it.
TEST(EngineUndo, AChannelSettingsStepIsUndoneAndRedone)
{
    TEngineObjects E;
    TPublicChannel& C = *E.Rack().ChanList.GetChannel(0);
    const int32_t OldCut = C.CutNum;
    C.SetCutByItself(true, true);
    const int32_t NewCut = C.CutNum;
    ASSERT_NE(NewCut, OldCut);
    EXPECT_EQ(E.Undo().GetUndoItem(0)->Name, C.GetValidName(0) + u" - cut by self");

    E.Undo().UndoToggle();
    EXPECT_EQ(C.CutNum, OldCut);
    E.Undo().UndoToggle();
    EXPECT_EQ(C.CutNum, NewCut);
}

// The previous project's steps would act on channels and patterns that are gone.
TEST(EngineUndo, LoadingAProjectLeavesOnlyTheResetStep)
{
    vntest::TTempFolder Files;
    TEngineObjects E;
    const std::u16string File = Files.Path16("Song.vnp");
    ASSERT_EQ(E.SaveProject(File), 0);
    SetEventValue(FirstVolumeID, FirstVolume() / 2, TweakFlags);
    ASSERT_EQ(E.Undo().UndoCount, 2);

    ASSERT_EQ(E.LoadProject(File), 0);
    ASSERT_EQ(E.Undo().UndoCount, 1);
    EXPECT_EQ(E.Undo().UndoPos, 0);
    EXPECT_EQ(E.Undo().GetUndoItem(0)->Name, u"Last reset");
}
