// The mixer window's routing half: the current track's send buttons, knobs and cables, the
// wobble, the routing menus and the input and output selectors, on a table whose window hooks
// reach the window as the program's do.
#include "FXFormFixture.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/tests/DIBGolden.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerProcessing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The table's window hooks go to the window; channels and the device kind are the test's.
class TWindowTrackLinks : public TMixerTrackLinks {
public:
    // Form is null while the fixture creates and resets the tracks, so a hook raised that early is
    // dropped instead of reaching a window that does not exist yet.
    void RefreshStrip(int32_t Track) override { if (Form) Form->RefreshStrip(Track); }
    void RefreshMixerControls() override { if (Form) Form->RefreshMixerControls(); }
    void RepaintCables() override { if (Form) Form->RepaintCables(); }
    void UpdateAll() override { if (Form) Form->UpdateAll(); }
    int32_t ChannelCount() override { return int32_t(Targets.size()); }
    // Targets and Selected share the channel index, and the count comes from Targets alone, so a
    // test that sets up channels must give both vectors the same length.
    int32_t ChannelTargetFXTrack(int32_t C) override { return Targets[size_t(C)]; }
    bool ChannelRoutedToMixer(int32_t) override { return true; }
    bool ChannelSelected(int32_t C) override { return Selected[size_t(C)]; }
    void SetChannelSelected(int32_t C, bool V) override { Selected[size_t(C)] = V; }
    void RouteChannelToFXTrack(int32_t C, int32_t T) override { Targets[size_t(C)] = T; }
    int32_t OutputDeviceKind() override { return DeviceKind; }

    TFXForm* Form = nullptr;
    std::vector<int32_t> Targets;
    std::vector<bool> Selected;
    int32_t DeviceKind = -1;
};

// Owns a real mixer window over a real track table. The constructor fills the table first, then
// builds the window on it, and connects the table's hooks last, so the tests can drive either side
// and look at the other.
class FXRouteControls : public ::testing::Test {
protected:
    FXRouteControls()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        // A window of its own at the screen's corner: the kit's host is smaller than the mixer.
        Owned = std::make_unique<TFXForm>(nullptr, Mixer, Links);
        Form = Owned.get();
        Form->SetBounds(0, 0, 980, 600);
        TrackLinks.Form = Form;
        // A fixed seed makes the wobble's shape repeatable, which the picture comparison in
        // CableBoxLooks depends on.
        Form->SeedCableWobble(5);
        Form->Show();
        Kit.Pump();
    }
    // The animation level is set through a free function and outlives the fixture, so tests that
    // change it to 1 or 3 must not leave it that way for the next one.
    ~FXRouteControls() override { SetFancyAnimationsLevel(2); }

    TFXSendBtn& SendBtn(int32_t Track) { return *Form->Controls(Track).SendBtn; }
    // Null when the track has no knob at the moment, which is how the tests tell that the current
    // track does not send there. SendBtn, by contrast, dereferences at once and needs the button
    // to exist.
    TFXSendWheel* Knob(int32_t Track) { return Form->Controls(Track).SendWheel; }
    std::u16string Name(int32_t Track) { return GetFXTrackName(Rig.Hosting, Track, false); }
    // Keeps the panel's own cable order, so comparisons against it check the order as well as the
    // set of destinations.
    std::vector<int32_t> CableTracks(int32_t Side)
    {
        std::vector<int32_t> Tracks;
        for (const TCablePoints& C : Form->TracksPanel(Side).Points)
            Tracks.push_back(C.TrackNum);
        return Tracks;
    }
    bool Sends(int32_t S, int32_t D) { return Mixer.Track(S).RouteSends[size_t(D)].Active; }
    void ClickItem(const char16_t* Name) { Form->RouteMenuItem(Name).Click(); }
    // The modifiers are held down around the click and released after it, so no key state leaks
    // into the next click.
    void ClickWith(TControl& Control, std::initializer_list<uint16_t> Keys)
    {
        for (uint16_t K : Keys)
            Kit.Key(K, true);
        Kit.Click(Control, {Control.Width() / 2, Control.Height() - 2});
        for (uint16_t K : Keys)
            Kit.Key(K, false);
    }

    // The order of these members matters: the mixer is built on Rig and TrackLinks, Files on Rig
    // and StateLinks, and Links on Files. Destruction runs in reverse, so each object outlives
    // those built on it.
    TPresetRig Rig;
    TWindowTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TFXTrackStateLinks StateLinks;
    TFXTrackStateFiles Files{Rig.Model, StateLinks};
    TRecordingFXFormLinks Links{Files};
    TControlKit Kit;
    std::unique_ptr<TFXForm> Owned; // goes before the kit
    TFXForm* Form = nullptr;
};

TEST_F(FXRouteControls, SendControlsShowTheCurrentTracksSends)
{
    Mixer.Track(5).RouteSends[7] = {8000, true};
    Mixer.SetRouteTo(3, 5, 1);  // so 5 may not send to 3
    Form->SetCurrentFXTrack(5, 0);
    const TMixerLayout& L = Form->Layout();

    ASSERT_NE(Knob(7), nullptr);
    // 0x1F40 is 8000 in decimal, the same number as the send level on the next line, but here it
    // is an offset within the tag and has nothing to do with the level.
    EXPECT_EQ(Knob(7)->Tag, FXEventID(5, 0, 0) + 0x1F40 + 7);
    EXPECT_EQ(Knob(7)->Value(), 8000);
    EXPECT_EQ(Knob(7)->Hint, u"|^b^aНа " + Name(7));
    EXPECT_EQ(Knob(7)->Parent(), SendBtn(7).Parent());
    // The hot rectangle is in the knob's own coordinates, so the strip's left edge has the knob's
    // Left taken off. The knob thus reacts across the whole strip width, not just over its own
    // picture.
    const int32_t StripLeft = L.Strips[7].Bounds.Left + L.Strips[7].LeftGap - Knob(7)->Left();
    EXPECT_EQ(Knob(7)->HotRect(), (TRect{StripLeft, 0, StripLeft + L.StripWidth, L.SendRowHeight + 4}));
    EXPECT_NE(Knob(0), nullptr);
    EXPECT_EQ(Knob(9), nullptr);

    // Narrow: the tab over the knob, the plain button, the refusing one.
    TFXSendBtn& On = SendBtn(7);
    EXPECT_TRUE(On.Checked());
    EXPECT_EQ(On.Caption(), u"\uF08E");
    EXPECT_EQ(On.TextAlign(), ttaTop);
    EXPECT_EQ(On.Spacing(), -3);
    EXPECT_EQ(On.Margins().Left(), 21);
    // The tab starts 11 pixels above the send row and its hot area ends at its own y of 11,
    // exactly the row's top. Tab and knob therefore share the strip without competing for the
    // mouse.
    EXPECT_EQ(On.BoundsRect().Top, L.SendRowTop - 11);
    EXPECT_EQ(On.Width(), L.SendRowHeight);
    EXPECT_EQ(On.Height(), 21);
    EXPECT_EQ(On.HotRect(), (TRect{0, -2, On.Width(), 11}));
    EXPECT_EQ(On.Hint, u"|^d^^Ctrl/Shift^  Выкл. связь из  " + Name(5) + u" на " + Name(7));
    TFXSendBtn& Off = SendBtn(9);
    EXPECT_FALSE(Off.Checked());
    EXPECT_EQ(Off.Caption(), u"\uF090");
    EXPECT_EQ(Off.Margins().Left(), 24);
    EXPECT_EQ(Off.BoundsRect(), (TRect{Off.Left(), L.SendRowTop, Off.Left() + L.SendRowHeight, L.SendRowTop + L.SendRowHeight}));
    EXPECT_EQ(Off.Hint, u"|^d^^Ctrl/Shift^  Вкл. связь из  " + Name(5) + u" на " + Name(9));
    // Track 3 already feeds 5, so a send from 5 back to 3 would close a loop. The button stays
    // visible but disabled, and its hint says why.
    TFXSendBtn& Refused = SendBtn(3);
    EXPECT_EQ(Refused.Caption(), u"\uF08F");
    EXPECT_EQ(Refused.Hint, u"|Cannot send from " + Name(5) + u" на " + Name(3));
    EXPECT_TRUE(Refused.Visible());
    EXPECT_FALSE(Refused.Enabled());
    EXPECT_FALSE(SendBtn(5).Visible());
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{0, 7}));

    // Wide: the tab grows around the knob.
    Mixer.Options.FXViewMode = 3;
    Form->RebuildTracksPanels();
    // The layout and the buttons are fetched again after the rebuild instead of reusing L, On and
    // Off from the narrow mode.
    const TMixerLayout& W = Form->Layout();
    EXPECT_EQ(SendBtn(7).Width(), W.SendRowHeight + 10);
    EXPECT_EQ(SendBtn(7).Height(), W.SendRowHeight + 16);
    EXPECT_EQ(SendBtn(7).Top(), W.SendRowTop - 11);
    EXPECT_EQ(SendBtn(7).Margins().Left(), 6);
    EXPECT_EQ(SendBtn(9).Width(), W.SendRowHeight + 6);

    // Another current track frees the knobs it does not need; the view track has none at all.
    Form->SetCurrentFXTrack(6, 0);
    // Track 6 has just its default send to the master, so the knob over 7 goes and the one over 0
    // stays.
    EXPECT_EQ(Knob(7), nullptr);
    EXPECT_NE(Knob(0), nullptr);
    Form->SetCurrentFXTrack(CurrentFXTrackView, 0);
    for (int32_t T = 0; T < FXTrackCount; ++T)
        EXPECT_EQ(Knob(T), nullptr) << T;
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
        EXPECT_TRUE(CableTracks(Side).empty());
}

TEST_F(FXRouteControls, CablesReachTracksDockedElsewhere)
{
    Mixer.Track(40).DockSide = 2;
    Mixer.Track(5).RouteSends[40] = {FXUnityLevel, true};
    Mixer.Track(5).RouteSends[9] = {FXUnityLevel, true};
    Form->UpdateAll();
    Form->SetCurrentFXTrack(5, 0);
    ASSERT_EQ(Form->Layout().Strips[0].Panel, 0);  // the master docks left
    // The master sits in panel 0 and track 40 in panel 2, so both come ahead of 9, which shares
    // the middle panel with the source. The side panels list just the cable that ends in them.
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{0, 40, 9}));  // other panels first
    EXPECT_EQ(CableTracks(0), (std::vector<int32_t>{0}));
    EXPECT_EQ(CableTracks(2), (std::vector<int32_t>{40}));
    const TCablePoints& Up = Form->TracksPanel(2).Points[0];
    // P holds four points as x, y pairs, so P[7] is the y of the last one.
    EXPECT_FLOAT_EQ(Up.P[7], float(Form->TracksPanel(2).CablesPanel->Height()));  // down to the bottom
}

TEST_F(FXRouteControls, SendButtonClicksAndKnobs)
{
    Form->SetCurrentFXTrack(5, 0);
    Form->SelectFXTrack(6, true);
    // A plain click acts on the current track alone; 6 is selected too but gets no send to 9.
    ClickWith(SendBtn(9), {});
    EXPECT_TRUE(Sends(5, 9));
    EXPECT_FALSE(Sends(6, 9));
    ASSERT_NE(Knob(9), nullptr);
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{0, 9}));

    // Ctrl switches off the other sends of both sources, the master's included, so each is left
    // with 10.
    ClickWith(SendBtn(10), {VK_CONTROL});  // route only, from the selection
    EXPECT_TRUE(Sends(5, 10) && Sends(6, 10));
    EXPECT_FALSE(Sends(5, 0) || Sends(5, 9) || Sends(6, 0));
    // Shift adds a send at level 0 and leaves the existing ones alone, which is why the send to 10
    // survives.
    ClickWith(SendBtn(11), {VK_SHIFT});  // side-chain
    EXPECT_TRUE(Sends(5, 11) && Sends(5, 10));
    EXPECT_EQ(Mixer.Track(5).RouteSends[11].Vol_I, 0);
    ClickWith(SendBtn(12), {VK_SHIFT, VK_CONTROL});  // side-chain only
    EXPECT_TRUE(Sends(6, 12));
    EXPECT_FALSE(Sends(6, 10) || Sends(6, 11));
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{12}));

    // The knob passes its value on under its tag, and the cable follows its level.
    TVectorWheel& Send = *Knob(12);
    Send.SetValue(4000);
    // The handler is called by hand after the value is set. The check looks at the last recorded
    // change, so any earlier entries do not matter.
    Send.OnChange(Send);
    ASSERT_FALSE(Links.ValueChanges.empty());
    EXPECT_EQ(Links.ValueChanges.back(), (std::pair<int32_t, int32_t>{FXEventID(5, 0, FXItemSend + 12), 4000}));
}

TEST_F(FXRouteControls, WobbleDecaysOnTheClock)
{
    SetFancyAnimationsLevel(3);
    Form->SetCurrentFXTrack(8, 0);
    EXPECT_TRUE(Form->CableWobbleRunning());
    EXPECT_FLOAT_EQ(Form->CableWobbleAmplitude(), 1);
    // The amplitude falls to a hundredth over 2000 ms, so after 496 ms it is 0.01 to the power
    // 0.248, about 0.32.
    Kit.Step(496);  // 31 frames of 16 ms
    EXPECT_NEAR(Form->CableWobbleAmplitude(), std::pow(0.01, 496.0 / 2000), 0.01);
    // At 2496 ms the curve would still give about 0.003; the wobble has ended by then, so the
    // amplitude is exactly 0 and not merely small.
    Kit.Step(2000);
    EXPECT_EQ(Form->CableWobbleAmplitude(), 0);
    EXPECT_FALSE(Form->CableWobbleRunning());

    SetFancyAnimationsLevel(1);
    Form->SetCurrentFXTrack(9, 0);
    EXPECT_FALSE(Form->CableWobbleRunning());
    EXPECT_EQ(Form->CableWobbleAmplitude(), 0);
}

TEST_F(FXRouteControls, RoutingMenuItemsCarryTheirTagsAndKeys)
{
    // Tags repeat between groups: RouteSelToThis1Menu, RouteToMenu and ResetOutputs all carry 0. A
    // tag therefore has a meaning only together with the item it belongs to.
    const struct {
        const char16_t* Name;
        int32_t Tag;
        TShortCut Key;
    } Items[] = {{u"RouteSelToThis1Menu", 0, scNone}, {u"RouteSelToThis5Menu", 4, scNone},
                 {u"RouteThisToSel4Menu", 3, scNone}, {u"RouteToMenu", 0, scNone},
                 {u"RouteToOnlyMenu", 1, scNone},     {u"SideChainMenu", 2, scNone},
                 {u"SideChainOnlyMenu", 3, scNone},   {u"LinkMenu", 0, ShortCut('L', ssCtrl)},
                 {u"LinkStartMenu", 1, ShortCut('L', ssCtrl | ssShift)},
                 {u"SelectLinkedMenu", 0, ShortCut('L', ssAlt)},
                 {u"ResetOutputs", 0, scNone},        {u"AutoIOMenu", 1, scNone}};
    for (const auto& I : Items) {
        TMenuItem& Item = Form->RouteMenuItem(I.Name);
        EXPECT_EQ(Item.Tag, I.Tag) << std::string(I.Name, I.Name + 3);
        EXPECT_EQ(Item.ShortCut, I.Key);
        EXPECT_FALSE(Item.Caption.empty());
    }
}

TEST_F(FXRouteControls, SelectedToThisByTag)
{
    const struct {
        const char16_t* Item;
        int32_t Level;
        bool KeepsMaster;
    } Cases[] = {{u"RouteSelToThis1Menu", FXUnityLevel, true},
                 {u"RouteSelToThis2Menu", FXUnityLevel, false},
                 {u"RouteSelToThis3Menu", 0, true},
                 {u"RouteSelToThis4Menu", 0, false},
                 {u"RouteSelToThis5Menu", FXUnityLevel, false}};  // the naming is cancelled here
    for (const auto& C : Cases) {
        // Each case starts from default routing, as the "only" commands switch off the master
        // sends that the next case expects to find.
        Mixer.ResetFXTracks();
        Form->SetCurrentFXTrack(7, 0);
        Form->SelectFXTrack(3, true);
        Form->SelectFXTrack(4, true);
        ClickItem(C.Item);
        for (int32_t S : {3, 4}) {
            EXPECT_TRUE(Sends(S, 7));
            EXPECT_EQ(Mixer.Track(S).RouteSends[7].Vol_I, C.Level);
            EXPECT_EQ(Sends(S, 0), C.KeepsMaster);
        }
        EXPECT_FALSE(Sends(5, 7));
        EXPECT_NE(Knob(0), nullptr);  // the current track's own sends are as they were
        // Empties the recorded boxes so that one case's messages do not pile up into the next.
        TakeShownMessageBoxes();
    }

    Mixer.ResetFXTracks();
    Form->SetCurrentFXTrack(7, 0);
    Form->SelectFXTrack(3, true);
    ClickItem(u"RouteThisToSel2Menu");
    EXPECT_TRUE(Sends(7, 3));
    EXPECT_FALSE(Sends(7, 0));
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{3}));
}

TEST_F(FXRouteControls, TheSendMenuRoutesTheSelectionToItsButtonsTrack)
{
    Form->SetCurrentFXTrack(5, 0);
    Form->SelectFXTrack(6, true);
    auto& Menu = static_cast<TQuickPopupMenu&>(Form->SendMenu());
    // The destination comes from the control the menu was opened on, not from the current track.
    // Setting it here stands in for a right click on track 20's button.
    Menu.SetPopupComponent(&SendBtn(20));
    ClickItem(u"SideChainOnlyMenu");
    EXPECT_TRUE(Sends(5, 20) && Sends(6, 20));
    EXPECT_FALSE(Sends(5, 0) || Sends(6, 0));
    EXPECT_EQ(Mixer.Track(6).RouteSends[20].Vol_I, 0);
    EXPECT_EQ(CableTracks(1), (std::vector<int32_t>{20}));
}

TEST_F(FXRouteControls, ChannelsLinkToTheSelectedTracks)
{
    TrackLinks.Targets = {0, 0, 0};
    TrackLinks.Selected = {true, false, true};
    Form->SetCurrentFXTrack(4, 0);
    Form->SelectFXTrack(8, true);
    // Selected channels 0 and 2 take the selected tracks 4 and 8 in turn; channel 1 is not
    // selected and keeps 0.
    ClickItem(u"LinkMenu");
    EXPECT_EQ(TrackLinks.Targets, (std::vector<int32_t>{4, 0, 8}));
    // This one counts upwards from track 4 instead of following the selection, so channel 2 gets 5
    // and not 8.
    ClickItem(u"LinkStartMenu");
    EXPECT_EQ(TrackLinks.Targets, (std::vector<int32_t>{4, 0, 5}));
    Form->SetCurrentFXTrack(5, 0);
    ClickItem(u"SelectLinkedMenu");
    EXPECT_EQ(TrackLinks.Selected, (std::vector<bool>{false, false, true}));
}

TEST_F(FXRouteControls, SelectorsAndTheirResetMenu)
{
    // A "-" entry is a separator. Unique indexes skip it while the flag calls count it, so
    // "(none)" in the output list is unique item 2 but position 3.
    Form->SetMixIOItems({{"Out 1", ""}, {"Out 2", ""}, {"-", ""}, {"(none)", ""}},
                        {{"In 1", ""}, {"In 2", ""}, {"-", ""}, {"In 3", ""}, {"-", ""}, {"(none)", ""}}, true, "");
    Form->SetCurrentFXTrack(6, 0);
    // Flags: without a multichannel device only the master picks a direct output.
    for (int32_t Kind : {-1, 0, 1}) {
        TrackLinks.DeviceKind = Kind;
        uint8_t First = 0, Last = 0;
        Form->MixOutSelectGetItemFlags(0, First);
        Form->MixOutSelectGetItemFlags(3, Last);
        EXPECT_EQ(First & CIDisabled, Kind == 1 ? 0 : CIDisabled) << Kind;
        EXPECT_EQ(Last & CIDisabled, 0);
    }
    Form->MixOutSelect().SetUniqueItemIndex(1);
    Form->MixOutSelectChange();
    EXPECT_EQ(Mixer.Track(6).OutputChanNum, 1);
    Form->MixOutSelect().SetUniqueItemIndex(2);  // the last: none
    Form->MixOutSelectChange();
    EXPECT_EQ(Mixer.Track(6).OutputChanNum, -1);
    Form->MixInSelect().SetUniqueItemIndex(1);
    Form->MixInSelectChange();
    EXPECT_EQ(Mixer.Track(6).InputChanNum, 1);

    // The menu offers auto-assign by list and device.
    auto& Menu = static_cast<TQuickPopupMenu&>(Form->OutMenu());
    TMenuItem& AutoIO = Form->RouteMenuItem(u"AutoIOMenu");
    Menu.SetPopupComponent(&Form->MixOutSelect());
    for (int32_t Kind : {0, 1, 2}) {
        TrackLinks.DeviceKind = Kind;
        Form->OutMenuPopup();
        EXPECT_EQ(AutoIO.Enabled, Kind > 0);
    }
    EXPECT_EQ(AutoIO.Hint, u"|Assign mixer tracks to available output targets");
    Menu.SetPopupComponent(&Form->MixInSelect());
    // The popup handler is what refreshes the item's state and hint, so it has to run again after
    // the menu's component changes.
    Form->OutMenuPopup();
    EXPECT_TRUE(AutoIO.Enabled);
    EXPECT_EQ(AutoIO.Hint, u"|Assign mixer tracks to available input sources");

    // Cancel changes nothing; assigning inputs stops after an item a separator follows.
    SetMessageBoxHook([](const std::u16string&, const std::u16string&, uint32_t) { return 2; });  // Cancel
    ClickItem(u"AutoIOMenu");
    // With the hook gone the box is recorded and the command goes ahead. The cancelled one went to
    // the hook, so the count below is 1 and not 2.
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(Mixer.Track(7).InputChanNum, -1);
    ClickItem(u"AutoIOMenu");
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    // Track 6 had input 1 from the selector above, so 0 shows that the assignment starts at the
    // current track and overwrites what it had.
    EXPECT_EQ(Mixer.Track(6).InputChanNum, 0);
    EXPECT_EQ(Mixer.Track(7).InputChanNum, 1);
    EXPECT_EQ(Mixer.Track(8).InputChanNum, -1);
    EXPECT_EQ(Mixer.Track(7).Name, u"In 2");
    EXPECT_FALSE(Sends(7, 0));
    // The menu still belongs to the input selector, so the reset clears the inputs here, along
    // with the names they gave.
    ClickItem(u"ResetOutputs");
    TakeShownMessageBoxes();
    EXPECT_EQ(Mixer.Track(7).InputChanNum, -1);
    EXPECT_TRUE(Mixer.Track(7).Name.empty());
}

// What the mix renders follows the menus: track 3's signal reaches the master straight, then
// only through track 7, then not at all.
TEST_F(FXRouteControls, TheMixRendersTheNewSends)
{
    constexpr int32_t Slice = 64;
    Rig.Hosting.Mix.AllocMixBuffers(Slice, true);
    TMixerProcessing Proc{Mixer};
    Proc.Slice.SliceLength = Slice;
    // Each render starts from silence with a signal on track 3 alone, so whatever another buffer
    // holds afterwards came through the sends. The tracks run in MixProcessOrder, which puts a
    // source ahead of its destinations.
    auto Render = [&] {
        for (int32_t T = 0; T < FXTrackCount; ++T)
            std::fill_n(Mixer.Track(T).Buffer(), 2 * Slice, 0.0f);
        std::fill_n(Mixer.Track(3).Buffer(), 2 * Slice, 0.25f);
        Mixer.Track(3).Used = 2;
        // Without the snap a changed send could still be gliding from its old level during this
        // one slice, and the thresholds below would measure the glide.
        Mixer.SnapAllFXTrackRamps();
        for (int32_t I = 0; I < MixOrderLength; ++I)
            Proc.ProcessFXTrack(Rig.Hosting.Mix.MainRenderer, Mixer.MixProcessOrder[I]);
    };
    Render();
    EXPECT_EQ(Mixer.Track(7).Used, 0);
    // Index 127 is the last sample of the 64-frame stereo slice.
    EXPECT_GT(std::fabs(Mixer.Track(0).Buffer()[2 * Slice - 1]), 0.1f);
    Form->SetCurrentFXTrack(7, 0);
    Form->SelectFXTrack(3, true);
    ClickItem(u"RouteSelToThis2Menu");
    Render();
    EXPECT_GT(std::fabs(Mixer.Track(7).Buffer()[2 * Slice - 1]), 0.1f);
    EXPECT_GT(std::fabs(Mixer.Track(0).Buffer()[2 * Slice - 1]), 0.1f);  // through 7
    ClickItem(u"RouteThisToSel4Menu");  // 7's sends off; 7 to 3 refused, as 3 feeds 7
    EXPECT_FALSE(Sends(7, 3) || Sends(7, 0));
    Render();
    // Track 7 still receives the signal from 3 but no longer passes it on, so the silence in the
    // master comes from the sends and not from a missing source.
    EXPECT_GT(std::fabs(Mixer.Track(7).Buffer()[2 * Slice - 1]), 0.1f);
    EXPECT_NEAR(Mixer.Track(0).Buffer()[2 * Slice - 1], 0.0f, 1e-6f);
}

} // namespace

namespace {

// The middle cable box around its cables, painted alone over the panel's colour.
std::unique_ptr<TDIB> CableBoxPart(TFXForm& Form)
{
    TQuickPaintBox& Box = *Form.TracksPanel(1).CablesPanel;
    const auto Whole = TControlKit::Render(Box, 0xFF2D2825);
    // Starting values that the first cable replaces. With no cable in the middle panel they would
    // give a negative width, so callers need at least one.
    float Left = 1e9f, Right = -1e9f;
    for (const TCablePoints& C : Form.TracksPanel(1).Points)
        for (size_t I = 0; I < 8; I += 2) {
            Left = std::min(Left, C.P[I]);
            Right = std::max(Right, C.P[I]);
        }
    // Eight pixels of margin on each side, kept inside the box: cables from x 100 to 300 give X =
    // 92 and W = 216, and a left end at 5 gives X = 0.
    const int32_t X = std::max(int32_t(Left) - 8, 0), W = std::min(int32_t(Right) + 8, Whole->Width()) - X;
    auto Part = std::make_unique<TDIB>(W, Whole->Height(), 32, true);
    Whole->DrawPart(*Part, 0, 0, TRect{X, 0, X + W, Whole->Height()});
    return Part;
}

} // namespace

// Sends to the left and right in the panel and to a track docked right, plain at level 1, with
// gradients at level 3, and half-way through a wobble.
TEST_F(FXRouteControls, CableBoxLooks)
{
    Mixer.Track(40).DockSide = 2;
    // Clears the default send to the master too, leaving exactly the three cables below: full
    // level, 4000, and a side-chain at 0.
    for (int32_t T = 0; T < FXTrackCount; ++T)
        Mixer.Track(5).RouteSends[size_t(T)].Active = false;
    Mixer.Track(5).RouteSends[2] = {FXUnityLevel, true};
    Mixer.Track(5).RouteSends[9] = {4000, true};
    Mixer.Track(5).RouteSends[40] = {0, true};
    Form->SetBounds(0, 0, 980, 420);
    Form->UpdateAll();
    SetFancyAnimationsLevel(1);
    Form->SetCurrentFXTrack(5, 0);
    std::vector<std::unique_ptr<TDIB>> Parts;
    Parts.push_back(CableBoxPart(*Form));
    SetFancyAnimationsLevel(3);
    // Changing the level does not select a track, so no wobble starts and this picture shows the
    // cables at rest; they just need redrawing in the new style.
    Form->InvalidateCables();
    Parts.push_back(CableBoxPart(*Form));
    // Leaving track 5 and coming back starts a new wobble. After 304 ms it stands at 0.01 to the
    // power 0.152, about 0.5.
    Form->SetCurrentFXTrack(6, 0);
    Form->SetCurrentFXTrack(5, 0);
    Kit.Step(304);  // 19 frames: about half the amplitude
    Parts.push_back(CableBoxPart(*Form));
    int32_t W = 0, H = 0;
    for (const auto& P : Parts) {
        W += P->Width() + 2;
        H = std::max(H, P->Height());
    }
    // Each part added a gap of 2 to W, including the last, which needs none; the gaps show the
    // black fill.
    TDIB Sheet(W - 2, H, 32, true);
    Sheet.FillRect(TRect{0, 0, Sheet.Width(), H}, 0xFF000000, 256);
    int32_t X = 0;
    for (const auto& P : Parts) {
        P->DrawPart(Sheet, X, 0, TRect{0, 0, P->Width(), P->Height()});
        X += P->Width() + 2;
    }
    ExpectDIBGolden(Sheet, VN_TEST_DATA "/MixerCables.png", 0);
}
