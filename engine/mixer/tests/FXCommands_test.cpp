// The mixer window's commands: keys, the strips' mute, solo, polarity and swap buttons, the
// effect switch and its editors, level controls with the group drag, the wheels' colours, slot
// solo and the splitters.
#include "FXFormFixture.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/Keyboard.h"

#include <cmath>

namespace {

// Starts each test on track 3 with a plugin in all ten slots, so slot commands always have
// something to switch and the counts begin at ten.
class FXCommands : public TFXFormFixture {
protected:
    FXCommands()
    {
        Links.ApplyValuesTo = &Mixer;
        for (int32_t S = 0; S < FXSlotCount; ++S)
            GivePlugin(3, S, u"Plate");
        Form->SetCurrentFXTrack(3, 0);
    }
    bool SlotOn(int32_t Track, int32_t S) { return Slot(Track, S).Enabled_Auto; }
    int32_t EnabledSlots(int32_t Track)
    {
        int32_t N = 0;
        for (int32_t S = 0; S < FXSlotCount; ++S)
            N += SlotOn(Track, S);
        return N;
    }
    // Holds the modifiers down around the key press and releases them afterwards; one left down
    // would change the meaning of the next key or click.
    void PressWith(uint16_t Key, std::initializer_list<uint16_t> Modifiers)
    {
        for (uint16_t M : Modifiers)
            Kit.Key(M, true);
        Kit.Press(Key);
        for (uint16_t M : Modifiers)
            Kit.Key(M, false);
    }
    // The mouse counterpart of PressWith: clicks the control's centre while the modifiers are
    // held.
    void ClickWith(TControl& Control, std::initializer_list<uint16_t> Modifiers, uint16_t Button = VK_LBUTTON)
    {
        for (uint16_t M : Modifiers)
            Kit.Key(M, true);
        Kit.Click(Control, {Control.Width() / 2, Control.Height() / 2}, Button);
        for (uint16_t M : Modifiers)
            Kit.Key(M, false);
    }
    TFXTrackControls& C(int32_t Track) { return Form->Controls(Track); }
};

TEST_F(FXCommands, KeysMoveTheCurrentTrackAndAddressTheSlots)
{
    struct TCase {
        const char* What;
        int32_t From;
        uint16_t Key;
        bool Ctrl;
        int32_t Current;
    };
    // Left and right step by 1, up and down by 4, all modulo 105 tracks. From 103 down: 107 - 105
    // = 2. From 2 up: -2 + 105 = 103. From 3 up: -1 + 105 = 104.
    const TCase Cases[] = {
        {"right", 3, VK_RIGHT, false, 4},        {"left", 3, VK_LEFT, false, 2},
        {"down", 3, VK_DOWN, false, 7},          {"up", 7, VK_UP, false, 3},
        {"left wraps", 0, VK_LEFT, false, 104},  {"up wraps", 2, VK_UP, false, 103},
        {"up to the view", 3, VK_UP, false, 104},
        {"down wraps", 103, VK_DOWN, false, 2},  {"home", 50, VK_HOME, false, 0},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.What);
        Form->SetCurrentFXTrack(K.From, 0);
        EXPECT_TRUE(Form->FormKeyDown(K.Key, K.Ctrl ? ssCtrl : 0));
        EXPECT_EQ(Mixer.CurrentFXTrack, K.Current);
    }

    // Through the window's own key handling: 0 is the tenth slot.
    Form->SetCurrentFXTrack(3, 0);
    // The key press goes to the focused control, so the form needs the focus before the digits can
    // reach its handler.
    Kit.Focus(*Form);
    Kit.Press('0');
    EXPECT_FALSE(SlotOn(3, 9));
    EXPECT_EQ(EnabledSlots(3), 9);
    EXPECT_FALSE(Form->SlotControls(9).EnableBtn->Checked());
    Kit.Press('0');
    EXPECT_EQ(EnabledSlots(3), 10);

    // Ctrl solos; Ctrl on the only enabled slot enables all ten again.
    PressWith('1', {VK_CONTROL});
    EXPECT_TRUE(SlotOn(3, 0));
    EXPECT_EQ(EnabledSlots(3), 1);
    PressWith('1', {VK_CONTROL});
    EXPECT_EQ(EnabledSlots(3), 10);
    // Soloing slot 2 while slot 5 is soloed moves the solo. All ten come back only when the key
    // names the slot that is already alone.
    PressWith('5', {VK_CONTROL});
    PressWith('2', {VK_CONTROL});
    EXPECT_TRUE(SlotOn(3, 1));
    EXPECT_EQ(EnabledSlots(3), 1);

    Kit.Press(VK_RIGHT);
    EXPECT_EQ(Mixer.CurrentFXTrack, 4);
}

TEST_F(FXCommands, EnterToggleThePanelsAndEscapeCloses)
{
    const bool Shared = Mixer.Options.ShowSharedPanel;
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, ssCtrl));
    EXPECT_NE(Mixer.Options.ShowSharedPanel, Shared);
    EXPECT_FALSE(Form->SharedPanel().Visible());
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, ssCtrl));
    EXPECT_TRUE(Form->SharedPanel().Visible());

    // Shift+Enter works on both side panels, 0 and 2, together; 1 is the middle panel.
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, ssShift));
    EXPECT_TRUE(Form->SidePanelCollapsed(0));
    EXPECT_TRUE(Form->SidePanelCollapsed(2));
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, ssShift));
    EXPECT_FALSE(Form->SidePanelCollapsed(0));
    EXPECT_FALSE(Form->SidePanelCollapsed(2));

    const bool Maximized = Form->GetMaximized();
    EXPECT_TRUE(Form->FormKeyDown(VK_RETURN, 0));
    EXPECT_NE(Form->GetMaximized(), Maximized);

    EXPECT_TRUE(Form->FormKeyDown(VK_NEXT, 0));
    EXPECT_TRUE(Form->FormKeyDown(VK_PRIOR, 0));
    // A false result means that the form has no use for the key and leaves it to others.
    EXPECT_FALSE(Form->FormKeyDown('A', 0));

    // Nothing while the mouse is captured.
    SetCaptureControl(C(3).VolSlider);
    EXPECT_FALSE(Form->FormKeyDown(VK_RIGHT, 0));
    EXPECT_FALSE(Form->FormKeyDown(VK_ESCAPE, 0));
    // The capture has to be given back first, or the Escape below would be refused as well.
    SetCaptureControl(nullptr);
    EXPECT_EQ(Mixer.CurrentFXTrack, 3);

    EXPECT_TRUE(Form->FormKeyDown(VK_ESCAPE, 0));
    Kit.Pump();
    EXPECT_FALSE(Form->Visible());
}

TEST_F(FXCommands, NavigationCodes)
{
    // Code 7 moves the current track by the given amount, 3 - 2 = 1. Code 8 moves the track
    // itself, so the name "Keys" travels from 1 to 2. Code 3 is not handled and returns false.
    EXPECT_TRUE(Form->NavigateMessage(7, -2));
    EXPECT_EQ(Mixer.CurrentFXTrack, 1);
    Mixer.Track(1).Name = u"Keys";
    EXPECT_TRUE(Form->NavigateMessage(8, 1));
    EXPECT_EQ(Mixer.Track(2).Name, u"Keys");
    EXPECT_TRUE(Form->NavigateMessage(90, 0));
    EXPECT_EQ(Links.EffectsMenus.size(), 1u);
    EXPECT_FALSE(Form->NavigateMessage(3, 0));
}

TEST_F(FXCommands, MuteSoloPolarityAndSwap)
{
    // Makes track 2 a source of track 5. Track 7 has no link to 5 and shows what happens to
    // unrelated tracks.
    Mixer.SetRouteTo(2, 5, 1);
    ClickWith(*C(5).MuteBtn, {});
    EXPECT_FALSE(Mixer.Track(5).IsEnabled());
    ClickWith(*C(5).MuteBtn, {});
    EXPECT_TRUE(Mixer.Track(5).IsEnabled());

    // Right click: solo without sources; Alt+click: with them; Ctrl+click again unsolos.
    ClickWith(*C(5).MuteBtn, {}, VK_RBUTTON);
    EXPECT_TRUE(Mixer.Track(5).IsEnabled());
    EXPECT_FALSE(Mixer.Track(2).IsEnabled());
    EXPECT_FALSE(Mixer.Track(7).IsEnabled());
    EXPECT_TRUE(C(5).MuteBtn->Checked());
    // Track 5 is already soloed, so this second solo click enables the others again.
    ClickWith(*C(5).MuteBtn, {VK_CONTROL});
    EXPECT_TRUE(Mixer.Track(2).IsEnabled());
    EXPECT_TRUE(Mixer.Track(7).IsEnabled());
    ClickWith(*C(5).MuteBtn, {VK_MENU});
    // Track 2 feeds track 5 and stays audible in this kind of solo, unlike after the right click
    // above.
    EXPECT_TRUE(Mixer.Track(2).IsEnabled());
    EXPECT_FALSE(Mixer.Track(7).IsEnabled());

    ASSERT_NE(C(6).RevSBtn, nullptr);
    // The number carries the track in its low word and the choice of function above it: 6 flips
    // the polarity, 6 + 0x10000 swaps the channels. Either way the track becomes current.
    Form->RevSBtnClick(6, true);
    EXPECT_TRUE(Mixer.Track(6).FlipY);
    EXPECT_FALSE(Mixer.Track(6).ReverseStereo);
    EXPECT_EQ(Mixer.CurrentFXTrack, 6);
    Form->RevSBtnClick(6 + 0x10000, true);
    EXPECT_TRUE(Mixer.Track(6).ReverseStereo);
    EXPECT_EQ(Mixer.Track(6).GoalVolT.LVol, 0);  // swapped: the left comes from the right
    // Through the real button only agreement is checked: whatever state the click leaves, button
    // and mixer must share it.
    ClickWith(*C(6).RevSBtn, {});
    EXPECT_EQ(Mixer.Track(6).ReverseStereo, C(6).RevSBtn->Checked());
}

TEST_F(FXCommands, EffectSwitchAndItsEditors)
{
    ClickWith(*C(3).PluginsBtn, {});
    EXPECT_EQ(bool(Mixer.Track(3).EnablePlugins), C(3).PluginsBtn->Checked());
    ClickWith(*C(3).PluginsBtn, {});
    EXPECT_EQ(bool(Mixer.Track(3).EnablePlugins), C(3).PluginsBtn->Checked());

    // One editor is open beforehand, to show that a right click opens the remaining ones as long
    // as some are closed. Only with all ten open does the next right click close them.
    Slot(3, 1).ShowEditor(1);
    ASSERT_TRUE(Slot(3, 1).IsEditorVisible());
    Kit.Click(*C(3).PluginsBtn, {2, 2}, VK_RBUTTON);
    for (int32_t S = 0; S < FXSlotCount; ++S)
        EXPECT_TRUE(Slot(3, S).IsEditorVisible()) << S;
    Kit.Click(*C(3).PluginsBtn, {2, 2}, VK_RBUTTON);
    for (int32_t S = 0; S < FXSlotCount; ++S)
        EXPECT_FALSE(Slot(3, S).IsEditorVisible()) << S;

    Form->SetCurrentFXTrack(8, 0);
    const int32_t Changes = Links.CurrentChanges;
    // A middle click makes the strip's track current and reports the change once.
    Kit.Click(*C(3).PluginsBtn, {2, 2}, VK_MBUTTON);
    EXPECT_EQ(Mixer.CurrentFXTrack, 3);
    EXPECT_EQ(Links.CurrentChanges, Changes + 1);
    Form->SetCurrentFXTrack(3, 0);
    EXPECT_EQ(Links.CurrentChanges, Changes + 1) << "the same track again is no change";
}

TEST_F(FXCommands, GroupDragKeepsTheGainRatios)
{
    const int32_t Tracks[3] = {4, 5, 6};
    const float Gains[3] = {1, 0.5f, 0.25f};
    // The inverse of the fader curve, gain = (11^(volume / 12800) - 1) / 10, rounded to a whole
    // volume. Gain 1 gives 12800, 0.5 gives 9564 and 0.25 gives 6687.
    auto VolumeOf = [](float Gain) { return int32_t(std::lround(std::log(10.0 * Gain + 1) / std::log(11.0) * 12800)); };
    for (int32_t I = 0; I < 3; ++I)
        Mixer.Track(Tracks[I]).Vol = VolumeOf(Gains[I]);
    // This resets the selection to track 4 alone; the next two calls add to it, and a group drag
    // needs more than one selected track.
    Form->SetCurrentFXTrack(4, 0);
    Form->SelectFXTrack(5, true);
    Form->SelectFXTrack(6, true);

    // The press fixes the starting volumes from which the drag works out its ratios, so it has to
    // come before any change.
    Form->MixLevelMouseDown(FXEventID(4, 0, FXItemVol), TMouseButton::mbLeft);
    EXPECT_TRUE(Form->GroupDragging());
    // Halves track 4's gain, so track 5 goes from 0.5 to 0.25 and track 6 from 0.25 to 0.125,
    // which is volume 6687 and about 4329.
    Form->MixLevelChange(FXEventID(4, 0, FXItemVol), VolumeOf(0.5f));
    Form->MixLevelMouseUp();
    EXPECT_FALSE(Form->GroupDragging());
    EXPECT_EQ(Mixer.Track(4).Vol, VolumeOf(0.5f));
    // The starts are whole volumes: each keeps its gain's ratio to the dragged track's start.
    auto Follows = [&](int32_t Start) {
        return VolumeOf(float(double(FXVolumeGain(Start)) * FXVolumeGain(VolumeOf(0.5f)) / FXVolumeGain(VolumeOf(1))));
    };
    EXPECT_EQ(Mixer.Track(5).Vol, Follows(VolumeOf(0.5f)));
    EXPECT_EQ(Mixer.Track(6).Vol, Follows(VolumeOf(0.25f)));
    // One unit of tolerance, because the starts were rounded to whole volumes before the ratio was
    // applied.
    EXPECT_NEAR(std::abs(Mixer.Track(5).Vol - VolumeOf(0.25f)), 0, 1);
    EXPECT_NEAR(std::abs(Mixer.Track(6).Vol - VolumeOf(0.125f)), 0, 1);
    EXPECT_NEAR(FXVolumeGain(Mixer.Track(6).Vol) / FXVolumeGain(Mixer.Track(4).Vol), 0.25, 1e-3);
    EXPECT_TRUE(Mixer.Track(6).Selected);

    // After the release the others stay; from a muted start the others are limited at the top.
    const int32_t Left = Mixer.Track(5).Vol;
    Form->MixLevelChange(FXEventID(4, 0, FXItemVol), VolumeOf(1));
    EXPECT_EQ(Mixer.Track(5).Vol, Left);
    // A start at gain 0 leaves no ratio to divide by, so even the small step to 100 drives the
    // others to the maximum.
    Mixer.Track(4).Vol = 0;
    Form->MixLevelMouseDown(FXEventID(4, 0, FXItemVol), TMouseButton::mbLeft);
    Form->MixLevelChange(FXEventID(4, 0, FXItemVol), 100);
    EXPECT_EQ(Mixer.Track(5).Vol, FXMaxLevel);

    // The strip's own fader: a single selected track starts no group drag.
    Form->SetCurrentFXTrack(9, 0);
    Kit.MouseDown(*C(9).VolSlider, {C(9).VolSlider->Width() / 2, C(9).VolSlider->Height() / 2});
    EXPECT_FALSE(Form->GroupDragging());
    Kit.MouseUp(*C(9).VolSlider, {C(9).VolSlider->Width() / 2, C(9).VolSlider->Height() / 2});
    // Pressing a strip's pan wheel makes its track current, as a click on the strip would.
    Kit.MouseDown(*C(10).PanWheel, {C(10).PanWheel->Width() / 2, C(10).PanWheel->Height() / 2});
    EXPECT_EQ(Mixer.CurrentFXTrack, 10);
    Kit.MouseUp(*C(10).PanWheel, {C(10).PanWheel->Width() / 2, C(10).PanWheel->Height() / 2});
}

TEST_F(FXCommands, WheelColoursRightOfCentre)
{
    const int32_t Proposed = int32_t(0xFF102030);
    // The centre, 0.5, still counts as not right of it and keeps the proposed colour. The first
    // argument selects which of two colours replaces it beyond that point.
    EXPECT_EQ(TFXForm::StripWheelColor(false, 0.5, Proposed), Proposed);
    EXPECT_EQ(TFXForm::StripWheelColor(false, 0.51, Proposed), int32_t(0xFF315AFF));
    EXPECT_EQ(TFXForm::StripWheelColor(true, 0.51, Proposed), int32_t(0xFFFF5587));
    EXPECT_EQ(TFXForm::StripWheelColor(true, 0.2, Proposed), Proposed);

    TVectorWheel& Pan = *C(3).PanWheel;
    ASSERT_TRUE(Pan.OnAdjustParams);
    TParams_VectorWheel P;
    P.FillColor = Proposed;
    // The wheel's values run to both sides of 0, so a positive one lies right of centre.
    Pan.SetValue(3200);
    Pan.OnAdjustParams(Pan, P);
    EXPECT_EQ(P.FillColor, int32_t(0xFF315AFF));
    // The handler writes into the same field it reads, so the proposed colour must be put back
    // before the second call.
    P.FillColor = Proposed;
    Pan.SetValue(-3200);
    Pan.OnAdjustParams(Pan, P);
    EXPECT_EQ(P.FillColor, Proposed);
}

TEST_F(FXCommands, SplittersSetTheRatioAndCollapseTheSides)
{
    TQuickPaintBox& Right = Form->SplitterBox(1);
    const TRect Grip = Form->SplitterGripRect(1);
    // The grip lines up with the pan knobs.
    EXPECT_EQ(Grip.Top, Form->Layout().PanCentreY - 8);
    EXPECT_EQ(Grip.Bottom, Form->Layout().PanCentreY + 8);
    const TPoint OnGrip{Right.Width() / 2, (Grip.Top + Grip.Bottom) / 2};
    const float Start = Mixer.Options.SplitterRatio;
    // The pointer's travel is divided by three times this panel height: with a height of 300, a
    // drag of 30 pixels would change the ratio by 30 / 900 = 0.033.
    const int32_t Reference = Form->TracksPanel(1).Panel->Height();
    Kit.Drag(Right, OnGrip, {OnGrip.X, OnGrip.Y + 30});
    EXPECT_NEAR(Mixer.Options.SplitterRatio, Start + 30.0f / (3 * Reference), 1e-5);

    // The ratio is clamped on release.
    Kit.Drag(Right, {OnGrip.X, Form->SplitterGripRect(1).Top + 1}, {OnGrip.X, -3 * Reference});
    EXPECT_EQ(Mixer.Options.SplitterRatio, 0.0f);

    const TPoint OnGripNow{OnGrip.X, (Form->SplitterGripRect(1).Top + Form->SplitterGripRect(1).Bottom) / 2};
    // A right click on the grip restores the even split.
    Kit.Click(Right, OnGripNow, VK_RBUTTON);
    EXPECT_EQ(Mixer.Options.SplitterRatio, 0.5f);

    // Outside the grip: the splitter's side, with the right button both sides.
    const TPoint Off{OnGrip.X, Form->SplitterGripRect(1).Bottom + 20};
    Kit.Click(Right, Off);
    EXPECT_TRUE(Form->SidePanelCollapsed(2));
    EXPECT_FALSE(Form->SidePanelCollapsed(0));
    Kit.Click(Right, Off);
    EXPECT_FALSE(Form->SidePanelCollapsed(2));
    Kit.Click(Form->SplitterBox(0), Off, VK_RBUTTON);
    EXPECT_TRUE(Form->SidePanelCollapsed(0));
    EXPECT_TRUE(Form->SidePanelCollapsed(2));
    Kit.Click(Form->SplitterBox(0), Off, VK_RBUTTON);
    EXPECT_FALSE(Form->SidePanelCollapsed(0));
    EXPECT_FALSE(Form->SidePanelCollapsed(2));

    // The largest mode has no grip: a click there collapses the side.
    Form->FXViewModeSelect().SetValue(5);
    Form->FXViewModeSelectChange();
    // An empty rectangle is how the missing grip shows: top and bottom coincide, so no click can
    // hit it.
    EXPECT_EQ(Form->SplitterGripRect(1).Bottom, Form->SplitterGripRect(1).Top);
    Kit.Click(Right, {OnGrip.X, Form->Layout().PanCentreY});
    EXPECT_TRUE(Form->SidePanelCollapsed(2));
}

} // namespace

namespace {

TEST_F(FXCommands, TapsPansAndShiftWheelOnTheTrackPanels)
{
    TGestureEventInfo Tap;
    Tap.GestureID = igiTwoFingerTap;
    // The distance between the two fingers decides: from 150 on the tap toggles both side panels,
    // while 149, used below, toggles the selection of the strip under it.
    Tap.Distance = 150;
    Form->TracksPanelGesture(1, Tap);
    EXPECT_TRUE(Form->SidePanelCollapsed(0));
    EXPECT_TRUE(Form->SidePanelCollapsed(2));
    Form->TracksPanelGesture(1, Tap);
    EXPECT_FALSE(Form->SidePanelCollapsed(2));

    TMixerTrackBtn& Strip = *C(6).BackBtn;
    Tap.Distance = 149;
    // The gesture's location is relative to the tracks panel, so the strip's point is converted by
    // way of the screen.
    Tap.Location = Form->TracksPanel(1).Panel->ScreenToClient(Strip.ClientToScreen({Strip.Width() / 2, 10}));
    Form->TracksPanelGesture(1, Tap);
    EXPECT_TRUE(Mixer.Track(6).Selected);
    Form->TracksPanelGesture(1, Tap);
    EXPECT_FALSE(Mixer.Track(6).Selected);

    Mixer.Track(6).Name = u"Pad";
    Kit.Key(VK_SHIFT, true);
    // With Shift held, one wheel notch up moves the track one place left, from 6 to 5. The current
    // track and the pointer go with it, so further notches keep moving the same track.
    Kit.Wheel(Strip, {Strip.Width() / 2, 10}, 120);
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(Mixer.Track(5).Name, u"Pad");
    EXPECT_EQ(Mixer.CurrentFXTrack, 5);
    EXPECT_EQ(Form->GetFXTrackAt(TControlKit::CursorPos()), 5);
}

// The wheel over the shared panel's slot list moves the plugin of the row under the mouse one
// slot up or down, the pointer following it; over the mix knob the knob turns, and a wheel
// with the double-click flag moves nothing.
TEST_F(FXCommands, TheWheelOverTheSlotListMovesTheSlotsPlugin)
{
    Links.MovesSlots = true;
    const int32_t Pitch = Mixer.Options.SlotRowHeight;
    TPlugNameBtn& Row3 = *Form->SlotControls(3).NameBtn;
    Kit.Wheel(Row3, {20, Row3.Height() / 2}, 120);
    const TPoint After = TControlKit::CursorPos();
    // An entry holds the track, the slot and the requested target slot.
    EXPECT_EQ(Links.SlotMoves, (std::vector<TRecordingFXFormLinks::TSlotMove>{{3, 3, 2}}));
    // The pointer is shifted by exactly one row height, so it rests on the plugin's new row and
    // the next notch takes hold of the same plugin.
    EXPECT_EQ(After.Y, Row3.ClientToScreen({20, Row3.Height() / 2}).Y - Pitch);
    EXPECT_EQ(Form->SharedSlotRowAt(After), 2);

    TPlugNameBtn& Row0 = *Form->SlotControls(0).NameBtn;
    Kit.Wheel(Row0, {20, Row0.Height() / 2}, 120);
    // The request from the first slot goes out as -1, not wrapped, while the pointer is put on the
    // last row, 9.
    EXPECT_EQ(Links.SlotMoves.back(), (TRecordingFXFormLinks::TSlotMove{3, 0, -1}));
    EXPECT_EQ(Form->SharedSlotRowAt(TControlKit::CursorPos()), 9);
    Kit.Wheel(Row0, {20, Row0.Height() / 2}, -120);
    EXPECT_EQ(Links.SlotMoves.back(), (TRecordingFXFormLinks::TSlotMove{3, 0, 1}));

    // Nothing moved: the pointer stays.
    Links.MovesSlots = false;
    Kit.Wheel(Row3, {20, Row3.Height() / 2}, -120);
    // The request is still made when the links refuse it; just the pointer's jump depends on the
    // outcome.
    EXPECT_EQ(Links.SlotMoves.back(), (TRecordingFXFormLinks::TSlotMove{3, 3, 4}));
    EXPECT_EQ(Form->SharedSlotRowAt(TControlKit::CursorPos()), 3);

    const size_t Moves = Links.SlotMoves.size();
    EXPECT_FALSE(Form->FormMouseWheel(ssDouble, 120, Row3.ClientToScreen({20, 4})));
    TVectorWheel& Knob = *Form->SlotControls(3).MixWheel;
    Kit.Wheel(Knob, {Knob.Width() / 2, Knob.Height() / 2}, 120);
    // The count taken above must not have grown, neither by the double-click wheel nor by the
    // knob's.
    EXPECT_EQ(Links.SlotMoves.size(), Moves);
    // Away from the slot list only Shift takes the wheel.
    EXPECT_FALSE(Form->FormMouseWheel(0, 120, C(6).BackBtn->ClientToScreen({4, 4})));
}

// Without audio inputs the input list opens the help at its page.
TEST_F(FXCommands, TheInputListWithoutInputsOpensTheHelp)
{
    // The input list holds just its "(none)" entry, which counts as having no inputs, although an
    // output is present.
    Form->SetMixIOItems({{"Out 1", ""}, {"(none)", ""}}, {{"(none)", ""}}, true, "");
    Kit.Click(Form->MixInSelect(), {4, 4});
    EXPECT_EQ(Links.HelpContexts, std::vector<int32_t>{69});
}

} // namespace
