// The mixer window on a plain form of the headless window core: the current track and its mirror,
// the selection, groups and docking, the strip and slot under a point, and dropped state files.
#include "FXFormFixture.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/DragDrop.h"

#include <gtest/gtest.h>

namespace {

class FXForm : public TFXFormFixture {};

TEST(FXDelayLabel, NoneOrMillisecondsAndSamples)
{
    EXPECT_EQ(FXDelayLabelText(0, 44100), u"(нет) ");
    // 12.5 ms at 44100 Hz is 551.25 samples, shown as 551. Below, -2 ms at 48000 Hz is exactly
    // -96, so the sign is kept in both units.
    EXPECT_EQ(FXDelayLabelText(12.5f, 44100), u"12.50\uE5A0ms / \uE5FF551\uE5A0smp");
    EXPECT_EQ(FXDelayLabelText(-2, 48000), u"-2.00\uE5A0ms / \uE5FF-96\uE5A0smp");
}

TEST_F(FXForm, CurrentTrackWrapsAndTheViewMirrorsTheMaster)
{
    Mixer.Track(5).Name = u"Drums";
    Form->SetCurrentFXTrack(5, 0);
    EXPECT_EQ(Mixer.MirroredFXTrack, 5);
    EXPECT_EQ(Form->Caption(), u"Микшер> Drums");
    EXPECT_TRUE(Form->MixOutSelect().Enabled());

    Form->SetCurrentFXTrack(0, 0);
    // Stepping back from track 0 wraps round to CurrentFXTrackView. That one has no content of its
    // own to show, so the mirrored track becomes the master while the current index stays on the
    // view.
    Form->IncCurrentFXTrack(-1);
    EXPECT_EQ(Mixer.CurrentFXTrack, CurrentFXTrackView);
    EXPECT_EQ(Mixer.MirroredFXTrack, MasterFXTrack);
    EXPECT_FALSE(Form->MixOutSelect().Enabled());
    EXPECT_FALSE(Form->DelayLabel().Enabled());
    EXPECT_FALSE(Form->DelayPostBtn().Visible());
    // Stepping forward wraps back to 0, and the selection moves along with the current track.
    Form->IncCurrentFXTrack(1);
    EXPECT_EQ(Mixer.CurrentFXTrack, 0);
    EXPECT_TRUE(Mixer.Track(0).Selected);
    EXPECT_FALSE(Mixer.Track(CurrentFXTrackView).Selected);
}

TEST_F(FXForm, DelayControlsFollowTheTrackAndCompensationMode)
{
    Mixer.Options.AutoPDC = false;
    Mixer.Track(8).DelayMS = 12.5f;
    Form->SetCurrentFXTrack(8, 0);
    // The sample count depends on the rate, so the expected text is built with the rig's own rate.
    EXPECT_EQ(Form->DelayLabel().Caption(), FXDelayLabelText(12.5f, Rig.Hosting.Mix.MixSampleRate));
    EXPECT_EQ(Form->DelayLabel().Hint, u"|Компенсация задержки трека (manual)");
    // The label carries its track's index in Tag.
    EXPECT_EQ(Form->DelayLabel().Tag, 8);
    EXPECT_TRUE(Form->DelayLabel().Enabled());
    EXPECT_TRUE(Form->DelayPostBtn().Visible());
    Mixer.Options.AutoPDC = true;
    // Changing track is what brings the controls up to date with the new mode. Track 9 was given
    // no delay, so the label says that there is none.
    Form->SetCurrentFXTrack(9, 0);
    EXPECT_EQ(Form->DelayLabel().Caption(), u"(нет) ");
    EXPECT_EQ(Form->DelayLabel().Hint, u"|Компенсация задержки трека (автоматом)");
    EXPECT_FALSE(Form->DelayPostBtn().Visible());
}

TEST_F(FXForm, SelectionKeptOnlyWhenAsked)
{
    Form->SetCurrentFXTrack(3, 0);
    Form->SelectFXTrack(4, true);
    // With 4 as the second argument the selection survives, provided that the new current track is
    // already part of it.
    Form->SetCurrentFXTrack(4, 4);
    EXPECT_TRUE(Mixer.Track(3).Selected);
    EXPECT_TRUE(Mixer.Track(4).Selected);
    Form->SetCurrentFXTrack(6, 4);  // not selected: the selection goes
    EXPECT_FALSE(Mixer.Track(3).Selected);
    EXPECT_FALSE(Mixer.Track(4).Selected);
    EXPECT_TRUE(Mixer.Track(6).Selected);
}

TEST_F(FXForm, GroupsNeedASeparator)
{
    // No track has a separator yet, so there is no group to find: the answer is -1 and nothing
    // gets selected.
    EXPECT_EQ(Form->SelectFXTrackGroup(20, 1), -1);
    for (int32_t T = 0; T < FXTrackCount; ++T)
        EXPECT_FALSE(Mixer.Track(T).Selected) << T;

    Mixer.Track(5).Separator = true;
    Mixer.Track(10).Separator = true;
    Mixer.Track(7).DockSide = 1;
    // The result is the group's length and not its first track: tracks 5 to 9 make 5. With 0 as
    // the second argument the group is only measured, so track 6 stays unselected.
    EXPECT_EQ(Form->SelectFXTrackGroup(7, 0), 5);
    EXPECT_FALSE(Mixer.Track(6).Selected);
    // With 1 the group is selected as well. It begins at its separator, track 5, and stops before
    // the next one, track 10.
    EXPECT_EQ(Form->SelectFXTrackGroup(5, 1), 5);
    for (int32_t T = 1; T < 12; ++T)
        EXPECT_EQ(Mixer.Track(T).Selected, T >= 5 && T <= 9) << T;
    // A track docked elsewhere ends the run; the group from 10 runs to the end.
    Mixer.Track(40).DockSide = 0;
    // The group starts at track 10 and track 40 is docked on another side, so tracks 10 to 39
    // remain, which makes 30.
    EXPECT_EQ(Form->SelectFXTrackGroup(12, 0), 30);
    EXPECT_EQ(Form->SelectFXTrackGroup(CurrentFXTrackView, 1), -1);
}

TEST_F(FXForm, SelectSendTargetsAndSources)
{
    // Clears the sends that tracks have from the start, so that only the four set below can decide
    // the result.
    for (int32_t S = 0; S < FXTrackCount; ++S)
        for (TFXRouteSend& Send : Mixer.Track(S).RouteSends)
            Send.Active = false;
    Mixer.Track(3).RouteSends[10].Active = true;
    Mixer.Track(4).RouteSends[11].Active = true;
    Mixer.Track(12).RouteSends[3].Active = true;
    Mixer.Track(13).RouteSends[4].Active = true;
    Form->SetCurrentFXTrack(3, 0);
    Form->SelectFXTrack(4, true);
    // Selects the tracks that the selected ones send to. The old selection is replaced: 3 and 4
    // are no longer in it.
    Form->Select1MenuClick();
    for (int32_t T = 0; T < FXTrackCount; ++T)
        EXPECT_EQ(Mixer.Track(T).Selected, T == 10 || T == 11) << T;
    // The selection is set up again because the call above has replaced it.
    Form->SetCurrentFXTrack(3, 0);
    Form->SelectFXTrack(4, true);
    // The other direction: selects the tracks that send to 3 or 4.
    Form->Select2MenuClick();
    for (int32_t T = 0; T < FXTrackCount; ++T)
        EXPECT_EQ(Mixer.Track(T).Selected, T == 12 || T == 13) << T;
}

TEST_F(FXForm, DockingMovesSelectedAndCurrentStrips)
{
    Form->SetCurrentFXTrack(7, 0);
    Form->SelectFXTrack(9, true);
    // Side 1 is where both strips are docked at the start; the menu marks the side of the current
    // track.
    EXPECT_EQ(Form->DockToMenuCheckedSide(), 1);
    // Track 7 is current and track 9 is selected, and both move. Track 8 lies between them but is
    // not selected, so it stays.
    Form->DockToLMenuClick(2);
    EXPECT_EQ(Mixer.Track(7).DockSide, 2);
    EXPECT_EQ(Mixer.Track(9).DockSide, 2);
    EXPECT_EQ(Mixer.Track(8).DockSide, 1);
    EXPECT_EQ(Form->DockToMenuCheckedSide(), 2);
    EXPECT_EQ(Form->Controls(7).BackBtn->Parent(), Form->TracksPanel(2).Panel);
    EXPECT_EQ(Form->Controls(9).BackBtn->Parent(), Form->TracksPanel(2).Panel);
    // Track 9 comes second in the right panel, after 7, so it starts one strip width in.
    EXPECT_EQ(Form->Controls(9).BackBtn->Left(), Form->Layout().StripWidth);
    // Tracks 100 to 104 are docked right from the start.
    EXPECT_EQ(Form->Layout().PanelTracks[2], (std::vector<int32_t>{7, 9, 100, 101, 102, 103, 104}));
    // The two strips moved here and the five already on the right make seven.
    EXPECT_EQ(Form->TracksPanel(2).Panel->Width(), 7 * Form->Layout().StripWidth);
    // The middle panel closes the gaps.
    EXPECT_EQ(Form->Controls(10).BackBtn->Left(), Form->Controls(8).BackBtn->Left() + Form->Layout().StripWidth);
}

TEST_F(FXForm, TrackAndSlotUnderAPoint)
{
    GivePlugin(3, 0, u"Reverb");
    GivePlugin(0, 4, u"Limiter");
    Form->FXViewModeSelect().SetValue(5);
    // The handler is called by hand after the value is set, here and in the other tests that
    // switch modes.
    Form->FXViewModeSelectChange();
    ASSERT_EQ(Form->Layout().StripWidth, Form->Controls(3).BackBtn->Width());
    const TRect List = Form->Controls(3).BackBtn->PlugListR;
    // The points below are measured from this list, so it must have some height before they mean
    // anything.
    ASSERT_GT(List.Bottom, List.Top);

    EXPECT_EQ(Form->GetFXTrackAt(StripPoint(3, {5, 5})), 3);
    EXPECT_EQ(Form->GetFXTrackAt(StripPoint(0, {1, 1})), 0);
    // The shared panel belongs to no strip, so no track is found there.
    EXPECT_EQ(Form->GetFXTrackAt(Form->SharedPanel().ClientToScreen({5, 5})), -1);

    const TPoint OnSlot = StripPoint(3, {List.Left + 2, List.Top + 1});
    // The second argument says where to look: 1 is the strips' lists, 2 the shared panel's rows,
    // and 3 both. The same point therefore finds the slot with 1 and nothing with 2.
    EXPECT_EQ(Form->GetPluginAt(OnSlot, 1), &Slot(3, 0));
    EXPECT_EQ(Form->GetPluginAt(OnSlot, 2), nullptr);
    EXPECT_EQ(Form->GetPluginAt(StripPoint(3, {List.Left + 2, List.Bottom - 1}), 1), nullptr);  // the spare row

    // The shared panel's rows are the current track's slots.
    const TPoint Row4 = Form->PluginsPanel().ClientToScreen({3, 4 * Mixer.Options.SlotRowHeight + 2});
    // Track 0 is still current, so the fifth row of the shared panel is its slot 4.
    EXPECT_EQ(Form->GetPluginAt(Row4, 2), &Slot(0, 4));
    EXPECT_EQ(Form->GetPluginAt(Row4, 3), &Slot(0, 4));
    EXPECT_EQ(Form->GetPluginAt(Row4, 1), nullptr);
}

TEST_F(FXForm, FocusStepsThroughTheCurrentTracksPlugins)
{
    // With no plugin in the track there is nothing to focus, and the result is null.
    EXPECT_EQ(Form->FocusCurrentFXTrackPlugin(1), nullptr);
    GivePlugin(0, 2, u"EQ");
    GivePlugin(0, 7, u"Comp");
    // Empty slots are passed over: a step forward finds slot 2, and the step back that follows
    // comes round to slot 7.
    EXPECT_EQ(Form->FocusCurrentFXTrackPlugin(1), &Slot(0, 2));
    EXPECT_EQ(Form->FocusCurrentFXTrackPlugin(-1), &Slot(0, 7));
}

TEST_F(FXForm, DropsTakeStateFilesOnly)
{
    TStringList Other;
    Other.Add(Rig.File("take.wav"));
    // A file of another kind is refused before anything happens, so no autosave is asked for
    // either.
    EXPECT_FALSE(Drop(Other, StripPoint(7, {3, 3})));
    EXPECT_TRUE(Links.AutoSaves.empty());

    // A track state dropped on a strip opens into that track, which becomes current.
    Mixer.Track(3).Name = u"Vocals";
    const std::u16string State = Rig.File("vocals.bst");
    // The rest of the test opens this file, so a failed save must end the test here.
    ASSERT_EQ(Files.SaveFXTrackState(3, State), 0);
    TStringList Dropped;
    Dropped.Add(State);
    EXPECT_TRUE(Drop(Dropped, StripPoint(7, {3, 3})));
    // One autosave was asked for, with mode 1.
    EXPECT_EQ(Links.AutoSaves, std::vector<int32_t>{1});
    EXPECT_EQ(Mixer.CurrentFXTrack, 7);
    EXPECT_EQ(Mixer.Track(7).Name, u"Vocals");
    // The strip took the file as a track state, so no load went through the plugin slots' links.
    EXPECT_TRUE(Rig.Links.Loads.empty());

    // On an empty slot of the shared panel it loads into that slot.
    TStringList Upper;
    // The extension in capitals checks that letter case doesn't matter. The file is not written
    // first, as only the name handed to the rig's links is compared.
    Upper.Add(Rig.File("PRESET.BST"));
    const TPoint Row2 = Form->PluginsPanel().ClientToScreen({3, 2 * Mixer.Options.SlotRowHeight + 1});
    EXPECT_TRUE(Drop(Upper, Row2));
    EXPECT_EQ(Rig.Links.Loads, std::vector<std::u16string>{Rig.File("PRESET.BST")});
}

// A drag from outside the program lands on the strip's panel and opens into that strip's track.
TEST_F(FXForm, DraggedStateLandsOnTheStripUnderIt)
{
    Mixer.Track(3).Name = u"Bass";
    const std::u16string State = Rig.File("bass.bst");
    ASSERT_EQ(Files.SaveFXTrackState(3, State), 0);
    const TDragData Data{{State}, std::nullopt, {}};
    // The release step has no position of its own, so the drop must land where the move step left
    // the pointer, on strip 9.
    const std::vector<TDragStep> Steps{{TDragStep::Move, StripPoint(9, {4, 40}), MK_LBUTTON, 0},
                                       {TDragStep::Release, {}, 0, 0}};
    // Copying is the only effect offered, and getting it back means that the window took the drop.
    EXPECT_EQ(FeedIncomingDrag(Data, DROPEFFECT_COPY, Steps), DROPEFFECT_COPY);
    // Pending messages are handled before the tracks are looked at.
    Kit.Pump();
    EXPECT_EQ(Mixer.CurrentFXTrack, 9);
    EXPECT_EQ(Mixer.Track(9).Name, u"Bass");
}

TEST_F(FXForm, ModeSwitchesReuseControlsAndFonts)
{
    Form->FXViewModeSelect().SetValue(3);
    Form->FXViewModeSelectChange();
    // The counts are taken after a first switch to mode 3, so what that switch had to create is
    // left out of the comparison.
    const int32_t Made = Form->ControlsCreated, Fonts = Form->FontResizes;
    // More than six controls per track must have been counted. A counter that stood still would
    // otherwise let the later comparison pass.
    ASSERT_GT(Made, FXTrackCount * 6);
    // Ends on mode 3, the one it began with, so a way there and back is covered too.
    for (int32_t Mode : {4, 2, 3}) {
        Form->FXViewModeSelect().SetValue(Mode);
        Form->FXViewModeSelectChange();
        EXPECT_EQ(Mixer.Options.FXViewMode, Mode);
        EXPECT_EQ(Form->Controls(1).BackBtn->Width(), Form->Layout().StripWidth);
        // Only mode 4 has room for the full name of the master strip.
        EXPECT_EQ(Form->Controls(0).BackBtn->Caption(), Mode == 4 ? u"Master" : u"M");
    }
    EXPECT_EQ(Form->ControlsCreated, Made);
    // Only the name font's size differs between these modes, and it stays in the wide modes.
    EXPECT_EQ(Form->FontResizes, Fonts);
    Form->FXViewModeSelect().SetValue(1);
    Form->FXViewModeSelectChange();
    // Going to mode 1 changes the size of one font once, not once per strip.
    EXPECT_EQ(Form->FontResizes, Fonts + 1);
}

TEST_F(FXForm, EmptyRightPanelStaysCollapsedAfterDocking)
{
    EXPECT_TRUE(Form->TracksPanel(2).Panel->Visible());
    // Moves the strips docked right at the start to the middle, which leaves the right panel
    // empty.
    for (int32_t T = 100; T < FXTrackCount; ++T)
        Mixer.Track(T).DockSide = 1;
    // DockSide was written directly, so the layout has to be brought up to date by hand.
    Form->UpdateAll();
    EXPECT_FALSE(Form->TracksPanel(2).Panel->Visible());
    EXPECT_EQ(Form->Layout().PanelWidth[2], 0);
    Form->SetCurrentFXTrack(12, 0);
    Form->DockToLMenuClick(2);
    // Docking a strip there does not open the panel again: its width stays 0, although the strip
    // itself still counts as placed in the layout.
    EXPECT_EQ(Form->Layout().PanelWidth[2], 0);
    EXPECT_FALSE(Form->TracksPanel(2).Panel->Visible());
    EXPECT_TRUE(Form->Layout().Strips[12].Placed);
}

} // namespace

namespace {

TEST_F(FXForm, KnobAndFaderPicturesAreShared)
{
    Form->SetCurrentFXTrack(5, 0);
    // The flag is written directly, and the rebuild below is what makes the strip's controls take
    // it up.
    Mixer.Track(6).Enabled = false;
    Form->RebuildTracksPanels();
    TDIBmp* Pan = Form->Controls(1).PanWheel->ImageCache();
    ASSERT_NE(Pan, nullptr);
    // Comparing addresses is the point here: equal pictures in separate bitmaps would fail. The
    // tracks are chosen far apart to show that the sharing spans the whole mixer.
    EXPECT_EQ(Form->Controls(40).PanWheel->ImageCache(), Pan);
    EXPECT_EQ(Form->Controls(2).SSWheel->ImageCache(), Form->Controls(90).SSWheel->ImageCache());
    // There is one fader picture for each state of a strip: track 5 is selected, 6 is disabled,
    // and 7 and 8 are neither, so those two must share theirs.
    TDIBmp* Selected = Form->Controls(5).VolSlider->ImageCache();
    TDIBmp* Enabled = Form->Controls(7).VolSlider->ImageCache();
    TDIBmp* Disabled = Form->Controls(6).VolSlider->ImageCache();
    ASSERT_NE(Enabled, nullptr);
    EXPECT_EQ(Form->Controls(8).VolSlider->ImageCache(), Enabled);
    EXPECT_NE(Selected, Enabled);
    EXPECT_NE(Disabled, Enabled);
    EXPECT_NE(Disabled, Selected);
}

} // namespace
