// A channel's controls on its plugin window, on the headless window core with channels of each
// kind built in code: which sheets and panels show, the controls bound to the channel's events,
// the function sheet's handlers with their undo steps and changed marks, and the program's
// window following an outside change of an event.
#include "Units/host/engine/PluginForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Units/base/MessageBoxHook.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/MusicControls_VectorKeyboard.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "platform/vcl/Menus.h"
#include "Units/audio/SmpLoader.h"
#include "Units/host/engine/ChordListNames.h"
#include "Units/host/engine/PluginKeyboard.h"
#include "Units/host/tests/plugins/EditorPlug.h"
#include "engine/app/ProjectState.h"
#include "engine/app/VisualUpdates.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"

namespace {

// The fixture's own windows talk to this instead of the program. Its Changed is separate from the
// mark of the engine's project: the refresh test looks at this one, the handler tests at the
// project's.
class TChannelFormLinks : public TPluginFormLinks {
public:
    void SetCurrentMixerTrack(int32_t Track) override { CurrentTracks.push_back(Track); }
    void SaveChannelUndo(TPublicChannel&, const std::u16string& Hint) override { UndoSteps.push_back(Hint); }
    int32_t ProjectChanged() override { return Changed; }
    void SetProjectChanged(int32_t Value) override { Changed = Value; ++ChangedSets; }
    void PlayKeyboardNote(TPublicChannel&, int32_t Note, int32_t Velocity) override { Notes.push_back({Note, Velocity}); }
    void ReloadChannelSample(TPublicChannel&) override { ++Reloads; }

    std::vector<std::pair<int32_t, int32_t>> Notes;
    int32_t Reloads = 0;
    std::vector<int32_t> CurrentTracks;
    std::vector<std::u16string> UndoSteps;
    int32_t Changed = 0, ChangedSets = 0;
};

// The event-value service's controls: which IDs were shown back on a control.
class TShownValues : public TEventValueLinks {
public:
    void RefreshControl(int32_t ID, int32_t Value) override { Shown.push_back({ID, Value}); }
    std::vector<std::pair<int32_t, int32_t>> Shown;
};

// Holds a whole engine and one plugin window at a time. Make adds channels, Open shows one of
// them, and Get, Toggle and Press reach the controls by name, as the program's own lookup does.
class ChannelControls : public ::testing::Test {
protected:
    // A fixed 10 pixels per character keeps text widths the same on each machine.
    ChannelControls() { Kit.RecordedFont().WidthPerChar = 10; }
    // The window refers to Links and to a channel of the rig, so it is destroyed before either of
    // them.
    ~ChannelControls() override { Form.reset(); }

    // Adds the channel at the end of the rack, which owns it. Channels from earlier calls stay, so
    // a test may hold several references at once.
    TPublicChannel& Make(int32_t Kind)
    {
        TPublicChannel& C = InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
        C.SetType(Kind, true);
        return C;
    }
    // Destroys the window of an earlier call, and with it each control that Get returned; look
    // them up again after a second Open. The plugin is set before the sheet because the kind of
    // channel decides which sheets can be used. A wish for an unusable one is not an error: the
    // window settles on another.
    TPluginForm& Open(TDSPPlugin& Slot, TPluginSheet Sheet = psFunc)
    {
        Form = std::make_unique<TPluginForm>(nullptr, Links);
        Form->SetBounds(700, 300, Form->Width(), Form->Height());
        Form->SetPlugin(&Slot);
        Form->SetSheetIndex(Sheet);
        Form->Show();
        Kit.Pump();
        return *Form;
    }
    // T may be a base class, such as TCustomSelector for any wheel or selector. The control must
    // exist under that name and be of that type. It need not be visible.
    template <class T> T& Get(const std::u16string& Name)
    {
        T* C = dynamic_cast<T*>(Form->ChannelControls().ControlByName(Name));
        EXPECT_NE(C, nullptr) << std::string(Name.begin(), Name.end());
        return *C;
    }
    // The user toggles a box.
    void Toggle(const std::u16string& Name)
    {
        auto& Box = Get<TQuickCheckBox>(Name);
        // The state changes before the handler runs, so OnClick reads the new state, as after a
        // real click.
        Box.SetChecked(!Box.Checked());
        Box.OnClick(Box);
    }
    // Runs the handler directly, without the mouse, so a hidden or covered button works too.
    void Press(const std::u16string& Name)
    {
        auto& Btn = Get<TQuickBtn>(Name);
        Btn.OnClick(Btn);
    }

    TControlKit Kit;
    TEngineRig Rig;
    TChannelFormLinks Links;
    std::unique_ptr<TPluginForm> Form;
};

// Cuts each character to one byte, which suits the plain ASCII names and captions printed in
// failure messages.
std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

TEST_F(ChannelControls, WhatEachKindShows)
{
    struct TCase {
        const char* What;
        int32_t Kind;
        bool PLClip;
        std::set<int32_t> Sheets;
        std::set<int32_t> Panels;
    };
    // The panels of a channel that plays notes. The built-in synth lacks only the echo panel,
    // while a layer and the clips show a few of their own.
    const std::set<int32_t> AllNotes{fpKeyboard, fpCut, fpPoly, fpTime, fpTrack, fpArp, fpDelay, fpOfs};
    const TCase Cases[] = {
        {"sampler", ChanType_Sampler, false, {psIns, psSmp, psFunc}, AllNotes},
        {"built-in synth", ChanType_KV720, false, {psKV720, psFunc},
         {fpKeyboard, fpCut, fpPoly, fpTime, fpTrack, fpArp, fpOfs}},
        {"generator", ChanType_Generator, false, {psIns, psFunc}, AllNotes},
        {"layer", ChanType_Layer, false, {psFunc}, {fpOfs, fpLayer}},
        {"automation clip", ChanType_AutoClip, false, {psFunc}, {fpACLFO}},
        {"playlist clip", ChanType_AudioClip, true, {psSmp, psFunc}, {fpKeyboard, fpCut, fpOfs}},
    };
    for (const TCase& Case : Cases) {
        TPublicChannel& C = Make(Case.Kind);
        // Set before the window opens, since the sheets and panels are chosen then.
        C.IsPLClip = Case.PLClip;
        TPluginForm& F = Open(C);
        std::set<int32_t> Sheets, Panels;
        for (int32_t S = 0; S < PluginSheetCount; ++S)
            if (F.Sheet(TPluginSheet(S)).Enabled())
                Sheets.insert(S);
        for (int32_t P = 0; P < FuncPanelCount; ++P)
            if (F.ChannelControls().Panel(TFuncPanel(P)).Visible())
                Panels.insert(P);
        // Comparing whole sets catches a panel that shows by mistake as well as one that is
        // missing.
        EXPECT_EQ(Sheets, Case.Sheets) << Case.What;
        EXPECT_EQ(Panels, Case.Panels) << Case.What;
        EXPECT_EQ(F.TopPanelHeight(), 45) << Case.What;
        EXPECT_TRUE(Get<TControl>(u"VolWheel").Visible()) << Case.What;
        // Polyphony is hidden only for the built-in synth; the other kinds show it, even those
        // with hardly any note panels.
        EXPECT_EQ(Get<TControl>(u"MaxPolySelect").Visible(), Case.Kind != ChanType_KV720) << Case.What;
    }
}

// The settings sheet only for a plugin whose info asks for it.
TEST_F(ChannelControls, AnEffectSlotShowsItsPluginAndSettingsSheetsOnly)
{
    TPluginRack& Slot = *Rig.E.Mixer().Track(1).PluginsT[0];
    for (const auto& [File, Settings] : {std::pair{"Effects/EditorKeys/EditorKeys.dll", true},
                                         std::pair{"Effects/Editor/Editor.dll", false}}) {
        SCOPED_TRACE(File);
        // 0 means the plugin opened. Without it there would be no sheet to look at, hence the
        // assertion.
        ASSERT_EQ(Slot.OpenPlugin(NativePluginID(File, PlugClass_NativeEffect)), 0);
        TPluginForm& F = Open(Slot);
        // Open asked for the function sheet by default, so this also shows the fallback from a
        // sheet that an effect does not have.
        EXPECT_EQ(F.SheetIndex(), psPlugin) << "the function sheet was hidden";
        for (int32_t S = 0; S < PluginSheetCount; ++S)
            EXPECT_EQ(F.Sheet(TPluginSheet(S)).Enabled(), S == psPlugin || (S == psVST && Settings)) << S;
        // An effect slot has a lower top panel than the 45 pixels of a channel, since the wheels
        // checked below are left out.
        EXPECT_EQ(F.TopPanelHeight(), 34);
        for (const char16_t* Name : {u"PanWheel", u"VolWheel", u"PitchWheel", u"PitchRangeSelect", u"FXRouteSelect"})
            EXPECT_FALSE(Get<TControl>(Name).Visible()) << Narrow(Name);
        // The window goes first, while the plugin it shows is still open; then the slot is free
        // for the second file.
        Form.reset();
        Slot.ClosePlugin();
    }
}

TEST_F(ChannelControls, TheMixerTrackControlsShowOnlyForARoutedChannel)
{
    TPublicChannel& Layer = Make(ChanType_Layer);
    Open(Layer);
    EXPECT_FALSE(Get<TControl>(u"FXRouteSelect").Visible());
    EXPECT_FALSE(Get<TControl>(u"FXRouteBtn").Visible());
    TPublicChannel& C = Make(ChanType_Sampler);
    Open(C);
    EXPECT_TRUE(Get<TControl>(u"FXRouteSelect").Visible());
    // A new sampler shows dashes in place of a track number until it gets a track.
    EXPECT_EQ(Get<TVectorDigiWheel>(u"FXRouteSelect").Caption(), u"---");
    C.SetTargetFXTrack(3);
    // The track was changed on the channel itself, so the wheel is read back from it.
    Form->UpdateControls();
    EXPECT_EQ(Get<TVectorDigiWheel>(u"FXRouteSelect").Value(), 3);
    Get<TVectorDigiWheel>(u"FXRouteSelect").UpdateValue(5, true);
    EXPECT_EQ(C.TargetFXTrack(), 5);
    // The list holds 5 alone: setting track 3 from outside and refreshing the window did not touch
    // the mixer's current track.
    EXPECT_EQ(Links.CurrentTracks, std::vector<int32_t>{5}) << "the chosen track becomes current";
}

TEST_F(ChannelControls, AnUnusableSheetGivesWayToTheOneRememberedForTheKind)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    TPluginForm& F = Open(C, psSmp);
    ASSERT_EQ(F.SheetIndex(), psSmp);
    // The kind changes under an open window. UpdateControls then finds that the sample sheet
    // cannot be used for a layer and moves to another.
    C.SetType(ChanType_Layer, true);
    F.UpdateControls();
    EXPECT_EQ(F.SheetIndex(), psFunc) << "the layers' sheet";
    C.SetType(ChanType_Sampler, true);
    F.UpdateControls();
    F.SetSheetIndex(psIns);
    // SetSheetIndex only switches the sheet. This call marks it as the user's choice, and that is
    // what samplers return to at the end, after the detour through the synth.
    F.SheetSelectChange(true);  // the user's choice for samplers
    C.SetType(ChanType_KV720, true);
    F.UpdateControls();
    EXPECT_EQ(F.SheetIndex(), psKV720) << "the built-in synth's sheet";
    C.SetType(ChanType_Sampler, true);
    F.UpdateControls();
    EXPECT_EQ(F.SheetIndex(), psIns);
}

// Each bound control writes its event, with the flags that show the change back on the control
// for the top panel's levels, the mixer track and the clip LFO only.
TEST_F(ChannelControls, ControlsWriteTheirEvents)
{
    struct TCase {
        const char16_t* Name;
        int32_t Item, Value;
        bool ShownBack;
    };
    // The flag in the last column is true only for volume, pan and the mixer track. The tracking
    // pan writes CI_Track + 16 because the window starts at tracking target 1, and each target
    // takes 16 items.
    const TCase Cases[] = {
        {u"VolWheel", CI_Vol, 5000, true},          {u"PanWheel", CI_Pan, 3000, true},
        {u"PitchWheel", CI_Pitch, -150, false},     {u"FXRouteSelect", CI_FXTrack, 7, true},
        {u"GateWheel", CI_GateTime, 900, false},    {u"PanOfsWheel", CI_OfsPan, -100, false},
        {u"DelayFeedWheel", CI_Delay, 2000, false}, {u"EchoSelect", CI_Delay + 3, 6, false},
        {u"ArpRangeSelect", CI_ArpRange, 3, false}, {u"TrackPanWheel", CI_Track + 16, 40, false},
    };
    TPublicChannel& C = Make(ChanType_Sampler);
    Rig.E.Rack().Chords = {{4, 3}, {3, 4}};
    // The first entry of each list is a group heading. It is not offered as a chord, so two chords
    // give 4 + 2 = 6 items in the combo.
    SetChordListNames({u"-Triads", u"Major", u"Minor"}, {u"Triads", u"Major triad", u"Minor triad"});
    Open(C);
    // The combo was filled while the window opened and keeps its own strings, so the shared names
    // can be cleared at once and do not reach other tests.
    SetChordListNames({}, {});
    TShownValues Shown;
    TEventValues Values(Rig.E.Rack(), Rig.E.Mixer(), Shown);
    // Installed for the whole program, while Values lives only in this test; it is taken out again
    // at the end, before Values is destroyed.
    InstallEventValues(&Values);
    for (const TCase& Case : Cases) {
        // Emptied for each case, so that a refresh left over from the control before cannot count
        // for this one.
        Shown.Shown.clear();
        Get<TCustomSelector>(Case.Name).UpdateValue(Case.Value, true);
        const int32_t ID = C.RECEventID + Case.Item;
        // Read back through the event service rather than from the control, which proves that the
        // value reached the channel.
        EXPECT_EQ(SetEventValue(ID, 0, EV_Read), Case.Value) << Narrow(Case.Name);
        EXPECT_EQ(!Shown.Shown.empty(), Case.ShownBack) << Narrow(Case.Name);
    }
    Shown.Shown.clear();
    auto& Chords = Get<TQuickCombo>(u"ArpChordSelect");
    ASSERT_EQ(Chords.Items().Count(), 6) << "the four fixed items and one per chord";
    EXPECT_EQ(Chords.Items().Strings(4), u"Major");
    EXPECT_EQ(Chords.Hints().Strings(4), u"Major triad") << "with its hint";
    EXPECT_EQ(Chords.Hints().Strings(0), u"");
    Chords.SetItemIndex(5);
    // Selecting by code is followed by the handler, as a user's choice would be. Item 5 is Minor,
    // the second chord, stored as 5 - 2 = 3.
    Chords.OnChange(Chords);
    EXPECT_EQ(C.ArpChord, 3) << "the list shows the chord + 2";
    EXPECT_TRUE(Shown.Shown.empty());
    InstallEventValues(nullptr);
}

TEST_F(ChannelControls, TheProgramsWindowFollowsAnOutsideChange)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    C.ShowEditor(1);
    Kit.Pump();
    // This window is made by ShowEditor and belongs to the channel, not to the fixture's Form, so
    // Get cannot be used and the controls are looked up on it directly.
    auto* F = dynamic_cast<TPluginForm*>(C.EditorForm.get());
    ASSERT_NE(F, nullptr);
    auto* Vol = dynamic_cast<TCustomSelector*>(F->ChannelControls().ControlByName(u"VolWheel"));
    ASSERT_NE(Vol, nullptr);
    // EV_UpdateControl asks for the new value to be shown as well as written. One wheel of the top
    // panel and one of the function sheet are tried, as both must follow.
    SetEventValue(C.RECEventID + CI_Vol, 4321, EV_Write | EV_UpdateControl);
    EXPECT_EQ(Vol->Value(), 4321);
    auto* Arp = dynamic_cast<TCustomSelector*>(F->ChannelControls().ControlByName(u"ArpTimeWheel"));
    SetEventValue(C.RECEventID + CI_ArpTime, 700, EV_Write | EV_UpdateControl);
    EXPECT_EQ(Arp->Value(), 700);
}

// The program's window reaches the program's mixer and changed mark.
TEST_F(ChannelControls, TheProgramsWindowMovesTheMixerTrackAndMarksTheProject)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    C.ShowEditor(1);
    Kit.Pump();
    auto* F = dynamic_cast<TPluginForm*>(C.EditorForm.get());
    ASSERT_NE(F, nullptr);
    TPluginChannelControls& Controls = F->ChannelControls();
    // Here the link leads to the real mixer, where the fixture's windows only note the track
    // number.
    dynamic_cast<TCustomSelector&>(*Controls.ControlByName(u"FXRouteSelect")).UpdateValue(6, true);
    EXPECT_EQ(C.TargetFXTrack(), 6);
    EXPECT_EQ(Rig.E.Mixer().CurrentFXTrack, 6) << "the chosen track is the mixer's current one";

    TProjectState& Project = Rig.E.Project();
    // Starts from an unchanged project, so the first refresh would give itself away by setting the
    // mark.
    Project.SetProjectChanged(0);
    F->UpdateControls();
    EXPECT_EQ(Project.ProjectChanged(), 0) << "a refresh is no edit";
    auto& PingPong = dynamic_cast<TQuickCheckBox&>(*Controls.ControlByName(u"PingPongDelayBox"));
    PingPong.SetChecked(true);
    PingPong.OnClick(PingPong);
    // Bit 1 of the flags, value 2, is ping pong; bit 2, value 4, is fat mode.
    EXPECT_EQ(C.DelayFlags & 2, 2);
    EXPECT_NE(Project.ProjectChanged(), 0);
    F->UpdateControls();
    EXPECT_NE(Project.ProjectChanged(), 0) << "and leaves the mark it found";
}

TEST_F(ChannelControls, TopPanelValues)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    Open(C);
    auto& Pitch = Get<TVectorWheel>(u"PitchWheel");
    // The range is in semitones and the wheel in cents: 12 gives 12 * 100 = 1200 either way, and
    // the speed grows with it, 12 * 16 = 192.
    Get<TCustomSelector>(u"PitchRangeSelect").UpdateValue(12, true);
    EXPECT_EQ(C.PitchRange, 12);
    EXPECT_EQ(Pitch.Min(), -1200);
    EXPECT_EQ(Pitch.Max(), 1200);
    EXPECT_EQ(Pitch.MoveSpeed(), 12 * 16);
    EXPECT_EQ(Get<TVectorWheel>(u"PanWheel").Caption(), u"PAN");
    EXPECT_EQ(Get<TVectorWheel>(u"PanWheel").PauseStepList(), std::vector<int32_t>{6400});
    EXPECT_EQ(Get<TVectorWheel>(u"VolWheel").DefaultValue(), 10000);

    TPublicChannel& Clip = Make(ChanType_AutoClip);
    // This replaces the window, so Pitch above is no longer valid and the wheels are fetched anew.
    // An automation clip uses the same three wheels for its lowest value, highest value and time,
    // with other captions and defaults.
    Open(Clip);
    EXPECT_EQ(Get<TVectorWheel>(u"PanWheel").Caption(), u"MIN");
    EXPECT_EQ(Get<TVectorWheel>(u"VolWheel").Caption(), u"MAX");
    EXPECT_EQ(Get<TVectorWheel>(u"PitchWheel").Caption(), u"TIME");
    EXPECT_EQ(Get<TVectorWheel>(u"PanWheel").DefaultValue(), 0);
    EXPECT_TRUE(Get<TVectorWheel>(u"PanWheel").PauseStepList().empty());
    EXPECT_EQ(Get<TVectorWheel>(u"VolWheel").DefaultValue(), 12800);
    EXPECT_EQ(Get<TVectorWheel>(u"PitchWheel").Hint, u"|^b^aTime stretch");
}

TEST_F(ChannelControls, TheRootNoteCaption)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    // Octaves are counted from note 0, so 60 / 12 = 5 gives C5; in the same way 36 is C3 and 84 is
    // C7.
    C.WAVSample->MiddleNote = 60;
    TPluginForm& F = Open(C);
    TCustomVectorPanel& Keyboard = F.ChannelControls().Panel(fpKeyboard);
    EXPECT_EQ(Keyboard.Caption(), u"Root note: C5");
    C.LayerMinKey = 36;
    C.LayerMaxKey = 84;
    // The zone was set on the channel directly, so the caption has to be asked to catch up. It
    // names the zone only when there is one.
    F.ChannelControls().Keyboard().UpdateCaption();
    EXPECT_EQ(Keyboard.Caption(), u"Root note: C5 / zone: C3 to C7");
    // -1 stands for no root of its own and is shown as a word, not as a note.
    C.WAVSample->MiddleNote = -1;
    F.ChannelControls().Keyboard().UpdateCaption();
    EXPECT_EQ(Keyboard.Caption(), u"Root note: Default / zone: C3 to C7");
}

// The echo panel's preset button opens, by the left button, a menu of the fat-mode presets.
TEST_F(ChannelControls, FatModeAndItsPresets)
{
    struct TCase {
        int32_t Feed, Pan, Pitch, Time, Num;
        const char16_t* Caption;
    };
    const TCase Cases[] = {
        {22400, 16000, 3, 0, 2, u"2 echoes, 3 cents"},
        {22400, 16000, 6, 0, 2, u"2 echoes, 6 cents"},
        {22400, 16000, 3, 1, 2, u"2 echoes, 3 cents, 1 tick apart"},
        {22400, 14400, 2, 0, 4, u"4 echoes, 2 cents"},
    };
    TPublicChannel& C = Make(ChanType_Sampler);
    Open(C);
    auto& Btn = Get<TQuickBtn>(u"FatPresetBtn");
    ASSERT_TRUE(Btn.Visible());
    EXPECT_EQ(Btn.PopupButton(), TMouseButton::mbLeft);
    auto* Menu = dynamic_cast<TPopupMenu*>(Btn.PopupMenu());
    ASSERT_NE(Menu, nullptr);
    // The items are matched to the table by position, so the count has to agree before the loop.
    ASSERT_EQ(Menu->Items().Count(), int32_t(std::size(Cases)));
    for (int32_t I = 0; I < int32_t(std::size(Cases)); ++I) {
        const TCase& Case = Cases[I];
        SCOPED_TRACE(Narrow(Case.Caption));
        // Sets what a preset must switch off: 3 is mono (bit 0) with portamento (bit 1), and 2 is
        // ping pong. Without this the checks for them being off would pass by themselves. It is
        // redone for each item, because the one before has cleared it.
        C.Monophonic = 3;
        C.DelayFlags = 2;
        Form->UpdateControls();
        TMenuItem& Item = *Menu->Items().Items(I);
        EXPECT_EQ(Item.Caption, Case.Caption);
        Item.Click();
        EXPECT_EQ(C.DelayFlags, 4) << "fat mode on, ping pong off";
        EXPECT_EQ(C.DelayFeed, Case.Feed);
        EXPECT_EQ(C.DelayPan, Case.Pan);
        EXPECT_EQ(C.DelayPitch, Case.Pitch);
        EXPECT_EQ(C.DelayTime, Case.Time);
        EXPECT_EQ(C.DelayNum, Case.Num);
        EXPECT_EQ(C.Monophonic, 0) << "mono and portamento off";
        EXPECT_FALSE(Get<TQuickCheckBox>(u"MonophonicBox").Checked());
        EXPECT_FALSE(Get<TQuickCheckBox>(u"GlideBox").Checked());
        EXPECT_TRUE(Get<TQuickCheckBox>(u"FatDelayBox").Checked());
    }
    // The last preset left the box checked, so this switches fat mode off. The echo settings go
    // back to their defaults, but the count keeps the 4 of that last preset.
    Toggle(u"FatDelayBox");
    EXPECT_EQ(C.DelayFlags & 4, 0);
    EXPECT_EQ(C.DelayFeed, 0);
    EXPECT_EQ(C.DelayPan, 12800);
    EXPECT_EQ(C.DelayPitch, 0);
    EXPECT_EQ(C.DelayTime, 144);
    EXPECT_EQ(C.DelayNum, 4) << "the echo count stays";
}

TEST_F(ChannelControls, WhichHandlersSaveAnUndoStepAndMarkTheProjectChanged)
{
    // How the control is worked: a box is toggled, a button pressed, and a value set to 5.
    enum TUse { Box, Button, Value };
    struct TCase {
        const char16_t* Name;
        TUse Use;
        bool Undo, Changed;
    };
    // The two results are independent: mono and portamento save a step without setting the mark,
    // the cut-itself button does the reverse, and the clip LFO boxes do neither. One sampler
    // serves the whole table, since controls are found by name whether they show or not.
    const TCase Cases[] = {
        {u"PitchableBox", Box, true, true},       {u"AddToKeyBox", Box, true, true},
        {u"PingPongDelayBox", Box, true, true},   {u"FatDelayBox", Box, true, true},
        {u"ArpSlideBox", Box, true, true},        {u"MonophonicBox", Box, true, false},
        {u"GlideBox", Box, true, false},          {u"PortaNoGateBox", Box, true, true},
        {u"Layer_RandBox", Box, true, true},      {u"Layer_FadeBox", Box, true, true},
        {u"CutItselfBtn", Button, false, true},   {u"ACUseLFOBox", Box, false, false},
        {u"ACLFOMulBox", Box, false, false},      {u"PitchRangeSelect", Value, true, false},
        {u"MaxPolySelect", Value, true, false},
    };
    TPublicChannel& C = Make(ChanType_Sampler);
    Open(C);
    // The handlers set the mark of the engine's project, not Links.Changed, so this is the one to
    // reset and read.
    TProjectState& Project = Rig.E.Project();
    for (const TCase& Case : Cases) {
        Links.UndoSteps.clear();
        Project.SetProjectChanged(0);
        if (Case.Use == Button)
            Press(Case.Name);
        else if (Case.Use == Value)
            Get<TCustomSelector>(Case.Name).UpdateValue(5, true);
        else
            Toggle(Case.Name);
        EXPECT_EQ(Links.UndoSteps.size(), Case.Undo ? 1u : 0u) << Narrow(Case.Name);
        EXPECT_EQ(Project.ProjectChanged() != 0, Case.Changed) << Narrow(Case.Name);
    }
    Links.UndoSteps.clear();
    Project.SetProjectChanged(0);
    // Checked apart from the table because it also gives the text of the undo step, which is taken
    // from the hint of the control.
    Get<TCustomSelector>(u"CutSelect").UpdateValue(4, true);
    EXPECT_EQ(C.CutNum, 4);
    EXPECT_EQ(Links.UndoSteps, std::vector<std::u16string>{u"|Cut group"}) << "named after the control's hint";
    EXPECT_NE(Project.ProjectChanged(), 0);
    // Both wheels do change the sample or the channel, yet leave no step and no mark; the value of
    // the first is checked after the loop.
    for (const char16_t* Quiet : {u"FineTuneWheel", u"TrackMiddleWheel"}) {
        Links.UndoSteps.clear();
        Project.SetProjectChanged(0);
        Get<TCustomSelector>(Quiet).UpdateValue(7, true);
        EXPECT_TRUE(Links.UndoSteps.empty()) << Narrow(Quiet);
        EXPECT_EQ(Project.ProjectChanged(), 0) << Narrow(Quiet);
    }
    EXPECT_EQ(C.WAVSample->FineTune, 7);
    const std::vector<std::u16string>& Hints = Rig.E.VisualUpdates().Texts.Hints;
    EXPECT_NE(std::find(Hints.begin(), Hints.end(), u"+7 cents"), Hints.end()) << "fine tune shows its value";
}

TEST_F(ChannelControls, ARefreshLeavesTheChangedStateAsItWas)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    TPluginForm& F = Open(C);
    // 2 as well as 0, so that the number itself has to survive and not merely whether it is zero.
    for (int32_t State : {0, 2}) {
        Links.Changed = State;
        Links.ChangedSets = 0;
        F.UpdateControls();
        EXPECT_EQ(Links.Changed, State);
    }
}

TEST_F(ChannelControls, SettingALayersChildrenWithNoneSelectedAsksFirstAndGettingThemSelectsThem)
{
    TPublicChannel& Child = Make(ChanType_Sampler);
    TPublicChannel& Layer = Make(ChanType_Layer);
    // Goes over the whole rack, so that no channel counts as chosen by accident. The layer is then
    // selected alone, which shows that it does not count as its own child.
    for (int32_t I = 0; I < Rig.E.Rack().ChanList.Count(); ++I)
        Rig.E.Rack().ChanList.GetChannel(I)->Select(false);
    Layer.Select(true);
    Open(Layer);
    // Drops boxes left from before, so that the count below is of this press only. The answer must
    // be scripted before the press, because the handler waits for it.
    TakePresentedMsgBoxes();
    ScriptMsgBoxAnswers({{IDCANCEL}});
    Press(u"LayerSetBtn");
    std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, u"Внимание!");
    // The blanks at the end belong to the text and are compared too.
    EXPECT_EQ(Boxes[0].Body, u"Не выбран канал. С этим слоем тогда ничего не будет связано.    ");
    EXPECT_EQ(Boxes[0].Flags, MB_OKCANCEL | MB_ICONEXCLAMATION);
    // Cancel keeps the list as it was, although the layer has already been deselected by then.
    EXPECT_TRUE(Layer.LayerList.empty());
    EXPECT_FALSE(Layer.Selected) << "the layer itself is deselected";

    // With a channel selected there is nothing to ask, so the children are set at once.
    Child.Select(true);
    Press(u"LayerSetBtn");
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
    ASSERT_EQ(Layer.LayerList.size(), 1u);
    EXPECT_EQ(Layer.LayerList[0], &Child);

    Child.Select(false);
    // The reverse of the state expected below, so both selections have to be changed by the
    // button.
    Layer.Select(true);
    Press(u"LayerGetBtn");
    EXPECT_TRUE(Child.Selected) << "the children come back selected";
    EXPECT_FALSE(Layer.Selected);
}

TEST_F(ChannelControls, SwitchingTheTrackingTargetReadsThatTargetBack)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    // The two targets get different values, so a wheel still showing the other target is noticed.
    // Amounts holds pan, cutoff and resonance, in this order.
    C.TrackLevels[0].Middle = 90;
    C.TrackLevels[0].Amounts[0] = 11;
    C.TrackLevels[0].Amounts[2] = -12;
    C.TrackLevels[1].Middle = 72;
    C.TrackLevels[1].Amounts[1] = 33;
    Open(C);
    TPluginChannelControls& Controls = Form->ChannelControls();
    auto& Middle = Get<TVectorWheel>(u"TrackMiddleWheel");
    EXPECT_EQ(Controls.TrackTargetNum, 1) << "starts at Key";
    // For Key the middle is a note, up to 120 and 60 by default; for target 0 it runs to 128, with
    // 100 as default. The limits, speed and pause steps of the same wheel are therefore replaced
    // at each switch.
    EXPECT_EQ(Middle.Max(), 120);
    EXPECT_EQ(Middle.DefaultValue(), 60);
    EXPECT_EQ(Middle.MoveSpeed(), 4);
    EXPECT_EQ(Middle.PauseStepList().front(), 10);
    EXPECT_EQ(Middle.Value(), 72);
    EXPECT_EQ(Get<TCustomSelector>(u"TrackFCutWheel").Value(), 33);
    Get<TCustomSelector>(u"TrackTargetSelect").UpdateValue(0, true);
    EXPECT_EQ(Controls.TrackTargetNum, 0);
    EXPECT_EQ(Middle.Max(), 128);
    EXPECT_EQ(Middle.DefaultValue(), 100);
    EXPECT_EQ(Middle.MoveSpeed(), 8);
    EXPECT_TRUE(Middle.PauseStepList().empty());
    EXPECT_EQ(Middle.Value(), 90);
    EXPECT_EQ(Get<TCustomSelector>(u"TrackPanWheel").Value(), 11);
    // Target 0 has no cutoff amount, so the wheel must drop the 33 it showed for Key.
    EXPECT_EQ(Get<TCustomSelector>(u"TrackFCutWheel").Value(), 0);
    EXPECT_EQ(Get<TCustomSelector>(u"TrackFResWheel").Value(), -12);
    // The events move with the target: the pan wheel now writes CI_Track, where for Key it was
    // CI_Track + 16.
    EXPECT_EQ(Controls.EventItem(Get<TControl>(u"TrackPanWheel")), CI_Track);
    Middle.UpdateValue(64, true);
    EXPECT_EQ(C.TrackLevels[0].Middle, 64);
}

// The keyboard's middle key, under the middle of its view.
int32_t KeyInTheMiddle(TPluginKeyboard& K)
{
    const TRect View = K.View().GetRect_Action();
    int32_t Velocity;
    // The keyboard lies inside a scrolling view, so its Left is subtracted to turn a point of the
    // view into one of the keyboard: with Left at -200, the view's 150 is the keyboard's 350.
    // GetKeyAt insists on giving a velocity, which is not used.
    return K.Keyboard().GetKeyAt((View.Left + View.Right) / 2 - K.Keyboard().Left(), K.Keyboard().Height() - 1, Velocity);
}

// Gives a point on the key in the keyboard's own coordinates: in the strip along the top, where a
// click sets the root, or 4 pixels above the key's lower edge, where it plays.
TPoint KeyPoint(TQuickVectorMIDIKb& Kb, int32_t Key, bool Gutter)
{
    TRect R;
    Kb.GetKeyRect(Key, R);
    return {(R.Left + R.Right) / 2, Gutter ? Kb.GutterSize() / 2 : R.Bottom - 4};
}

TEST_F(ChannelControls, TheKeyboardSetsTheRootNoteAndTheZone)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    C.WAVSample->MiddleNote = 62;
    Open(C);
    TPluginKeyboard& K = Form->ChannelControls().Keyboard();
    TQuickVectorMIDIKb& Kb = K.Keyboard();
    TCustomVectorPanel& Panel = Form->ChannelControls().Panel(fpKeyboard);
    EXPECT_EQ(Kb.MiddleNote(), 62);
    EXPECT_FALSE(K.MiddleNoteSelect().Visible()) << "a recorded sample has one root";
    EXPECT_EQ(KeyInTheMiddle(K), 62) << "shown with its root in the middle";

    TProjectState& Project = Rig.E.Project();
    Project.SetProjectChanged(0);
    // A right click in the strip moves the root. It marks the project but saves no undo step,
    // unlike a change of the zone below.
    Kit.Click(Kb, KeyPoint(Kb, 64, true), VK_RBUTTON);
    EXPECT_EQ(C.WAVSample->MiddleNote, 64);
    EXPECT_TRUE(Links.UndoSteps.empty()) << "the root alone saves no step";
    EXPECT_NE(Project.ProjectChanged(), 0);
    EXPECT_EQ(Panel.Caption(), u"Root note: E5");

    Kb.SetLayerKey(0, 36);
    Kb.SetLayerKey(1, 84);
    // Both ends are set first and reported once, like the end of a drag, so the zone makes a
    // single undo step.
    Kb.DoLayerChange();
    EXPECT_EQ(C.LayerMinKey, 36);
    EXPECT_EQ(C.LayerMaxKey, 84);
    EXPECT_EQ(Links.UndoSteps.size(), 1u) << "a new zone saves one";
    EXPECT_EQ(Panel.Caption(), u"Root note: E5 / zone: C3 to C7");
    // The root and zone of a recorded sample are only used in playing, so nothing is loaded again.
    EXPECT_EQ(Links.Reloads, 0);

    // For a recorded sample the button resets the zone along with the root. 0 to 256 means the
    // whole keyboard, and the caption then leaves the zone out.
    Press(u"DefNoteBtn");
    EXPECT_EQ(C.WAVSample->MiddleNote, 60);
    EXPECT_EQ(C.LayerMinKey, 0);
    EXPECT_EQ(C.LayerMaxKey, 256);
    EXPECT_FALSE(Kb.HasLayer());
    EXPECT_EQ(Panel.Caption(), u"Root note: C5");
}

TEST_F(ChannelControls, ARenderedPresetsRootIsEditedApartAndRendersAgain)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    C.FileType = SFT_SynthPreset;
    // The preset has a root of its own, kept apart from the sample's; -1 leaves it at the default.
    C.SSNote = -1;
    Open(C);
    TPluginKeyboard& K = Form->ChannelControls().Keyboard();
    TQuickVectorMIDIKb& Kb = K.Keyboard();
    TSelector& Select = K.MiddleNoteSelect();
    TCustomVectorPanel& Panel = Form->ChannelControls().Panel(fpKeyboard);
    ASSERT_TRUE(Select.Visible());
    EXPECT_EQ(Select.Hints().Strings(0), u"Sampler");
    EXPECT_EQ(Select.Hints().Strings(1), u"Pelmorra");
    // Position 0 edits the root of the sample and 1 that of the preset, so the keyboard now writes
    // SSNote.
    Select.UpdateValue(1, true);
    EXPECT_EQ(Panel.Caption(), u"Root note: Default");

    Kb.SetLayerKey(0, 48);
    // The handler runs for the zone as well as the root. It has to see that the root did not
    // change, or it would store a note in place of -1 and render for nothing.
    Kb.DoLayerChange();
    EXPECT_EQ(C.SSNote, -1) << "a new zone leaves the default root";
    EXPECT_EQ(Links.Reloads, 0);
    Kb.SetMiddleNote(67);
    Kb.DoLayerChange();
    EXPECT_EQ(C.SSNote, 67);
    EXPECT_EQ(C.WAVSample->MiddleNote, 60) << "the sample's root is another";
    // A new root changes the sound itself, so the sample is made again, once for each change.
    EXPECT_EQ(Links.Reloads, 1);
    // Here the button resets the preset's root only and renders again, while the zone stays at 48.
    Press(u"DefNoteBtn");
    EXPECT_EQ(C.SSNote, -1);
    EXPECT_EQ(C.LayerMinKey, 48) << "the zone stays";
    EXPECT_EQ(Links.Reloads, 2);

    C.FileType = SFT_VaziZozur;
    C.DSParams.Tune = 55;
    // The file type was changed behind the window's back, so it is read again. The root now comes
    // from DSParams.Tune, and the default button sets it to 60 and clears the zone too.
    Form->UpdateControls();
    EXPECT_EQ(Select.Hints().Strings(1), u"VaziZozur");
    EXPECT_EQ(Kb.MiddleNote(), 55);
    Press(u"DefNoteBtn");
    EXPECT_EQ(C.DSParams.Tune, 60);
    EXPECT_EQ(C.LayerMinKey, 0);
}

TEST_F(ChannelControls, TheKeyboardPlaysTheChannelInEitherForm)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    Open(C);
    TPluginKeyboard& K = Form->ChannelControls().Keyboard();
    TQuickVectorMIDIKb& Kb = K.Keyboard();
    Kit.Click(Kb, KeyPoint(Kb, 60, false));
    // One click gives two entries, the press and the release.
    ASSERT_EQ(Links.Notes.size(), 2u);
    EXPECT_EQ(Links.Notes[0].first, 60);
    EXPECT_GT(Links.Notes[0].second, 0);
    EXPECT_EQ(Links.Notes[1].first, 60);
    EXPECT_LT(Links.Notes[1].second, 0) << "a note off is the negated velocity";

    // Remembered before the keys change their width, to check that the view scrolls along with
    // them in both directions.
    const int32_t Middle = KeyInTheMiddle(K);
    Toggle(u"TouchKbBox");
    EXPECT_EQ(K.MIDIKbNoteFlag, 0x80000000u);
    EXPECT_EQ(Kb.WhiteWidth, 33);
    EXPECT_EQ(Kb.BlackWidth, 30);
    EXPECT_EQ(Kb.BlackAspect, 400);
    EXPECT_EQ(Kb.QuickFont().Height(), 14);
    EXPECT_FLOAT_EQ(Kb.QuickFont().Aspect(), 0.85f);
    EXPECT_EQ(Kb.Touch.InteractiveGestures, 23);
    EXPECT_EQ(KeyInTheMiddle(K), Middle) << "the middle key stays in the middle";
    Links.Notes.clear();
    Kit.Click(Kb, KeyPoint(Kb, 62, false));
    ASSERT_FALSE(Links.Notes.empty());
    // The touch keyboard joins its flag to the note number; the cast lets the two be compared as
    // plain bits.
    EXPECT_EQ(uint32_t(Links.Notes[0].first), 62u | TouchKbNoteFlag);

    // Going back must restore each size of the small form, not only the flag.
    Toggle(u"TouchKbBox");
    EXPECT_EQ(K.MIDIKbNoteFlag, 0u);
    EXPECT_EQ(Kb.WhiteWidth, 13);
    EXPECT_EQ(Kb.BlackWidth, 8);
    EXPECT_EQ(Kb.BlackAspect, 690);
    EXPECT_EQ(Kb.GutterSize(), 14);
    EXPECT_EQ(Kb.QuickFont().Height(), 11);
    EXPECT_EQ(Kb.Touch.InteractiveGestures, 16);
    EXPECT_EQ(KeyInTheMiddle(K), Middle);

    EXPECT_FALSE(Kb.Options & kbMono);
    Toggle(u"MonophonicBox");
    EXPECT_TRUE(Kb.Options & kbMono) << "mono from bit 0";
    Toggle(u"GlideBox");
    // Mono was on, so this switches it off and leaves portamento by itself: Monophonic goes from 3
    // to 2, and only bit 0 counts for the keyboard.
    Toggle(u"MonophonicBox");
    EXPECT_FALSE(Kb.Options & kbMono) << "portamento alone is not mono";
}

TEST_F(ChannelControls, TheKeyboardPanelGoesWithTheEnvelopeOrTheFunctionSheet)
{
    TPublicChannel& C = Make(ChanType_Sampler);
    TPluginForm& F = Open(C, psIns);
    TCustomVectorPanel& Panel = F.ChannelControls().Panel(fpKeyboard);
    // There is one keyboard panel, which changes its parent when the sheet changes.
    EXPECT_EQ(Panel.Parent(), &F.Sheet(psIns));
    for (int32_t I = 0; I < F.Sheet(psIns).ControlCount(); ++I) {
        // Hidden controls take up no room, so the panel need not stay below them.
        if (TControl* Other = F.Sheet(psIns).Controls(I); Other != &Panel && Other->Visible()) {
            EXPECT_GE(Panel.Top(), Other->Top() + Other->Height()) << "below the sheet's own panels";
        }
    }
    // MinMax measures the whole window, while Panel.Top() counts from the sheet, so the caption
    // and top panel are added.
    const int32_t Above = F.CaptionHeight() + F.TopPanelHeight();
    EXPECT_GE(F.MinMax().Left, Panel.Width());
    EXPECT_GE(F.MinMax().Top, Above + Panel.Top() + Panel.Height()) << "room down to the keyboard's bottom";

    F.SetSheetIndex(psFunc);
    EXPECT_EQ(Panel.Parent(), &F.Sheet(psFunc));
    EXPECT_EQ(Panel.Top(), 0);
    // The sample sheet does not take the keyboard over, yet the smallest window size still leaves
    // room for it.
    F.SetSheetIndex(psSmp);
    EXPECT_EQ(Panel.Parent(), &F.Sheet(psFunc)) << "it stays where it was";
    EXPECT_GE(F.MinMax().Top, Above + Panel.Height());
}

} // namespace
