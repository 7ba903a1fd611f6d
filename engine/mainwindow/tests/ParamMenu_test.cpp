// The value controls' context menu: the event IDs a control's place gives, what the menu shows
// for each kind of control, its items' states and the preset handlers, in the started program.
#include "engine/mainwindow/ParamMenu.h"

#include "Units/base/ClipboardTools.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/WPControl.h"
#include "Units/gui/tests/MenuScript.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/MainForms.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineStart.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelMuteBtn.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/LogKnob.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RackRow.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/midi/GenericLinkForm.h"
#include "engine/midi/MIDIInputForm.h"
#include "engine/midi/RemoteControlLists.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/win/InputFeed.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// BaseID is the ID without its channel, which tells the menu the kind of control. LinkID is the
// full ID that a value is read, written or linked under. A rack tag of 3 * 65536 + 1 therefore
// gives a BaseID of 1 and keeps the whole tag as LinkID.
TEST(ResolveMenuEventID, TheControlsPlaceFoldsChannelPageAndTrackIn)
{
    using A = TMenuTargetArea;
    // Track 5 as an offset within an event ID: the track number starts at bit 22, so this is 5 *
    // 4194304 = 20971520.
    const int32_t TrackOffset = 5 << 22;
    struct TCase {
        const char* Name;
        int32_t Tag;
        // The braces hold the area, the track offset, and then the tracking page, the envelope
        // page and the channel number.
        TMenuTargetPlace Place;
        int32_t BaseID, LinkID;
    };
    // An envelope page adds 256 to both IDs, so page 2 adds 512; a tracking page adds 16, so page
    // 3 adds 48. The channel enters LinkID alone, as 3 * 65536 + 6 for parameter 6. Several rows
    // pass an offset, page or channel that must be ignored: the slot item, the mixer outside its
    // tracks, the item in another area and the global tempo.
    const TCase Cases[] = {
        {"rack knob", 3 * 65536 + 1, {A::Rack, 0, {}}, 1, 3 * 65536 + 1},
        {"mixer track level", MixerEventIDBase + 0x1FC0, {A::MixerCurrentTrack, TrackOffset, {}},
         MixerEventIDBase + 0x1FC0 + TrackOffset, MixerEventIDBase + 0x1FC0 + TrackOffset},
        {"mixer slot item", MixerEventIDBase + 0x1E00, {A::MixerCurrentTrack, TrackOffset, {}}, MixerEventIDBase + 0x1E00,
         MixerEventIDBase + 0x1E00},
        {"mixer outside the tracks", MixerEventIDBase + 0x1FC0, {A::Mixer, TrackOffset, {}}, MixerEventIDBase + 0x1FC0,
         MixerEventIDBase + 0x1FC0},
        {"envelope page 0", 4098, {A::PluginWindow, 0, {0, 0, 0}}, 4098, 4098},
        {"envelope page 2", 4098, {A::PluginWindow, 0, {0, 2, 0}}, 4098 + 512, 4098 + 512},
        {"tracking page 3", 1281, {A::PluginWindow, 0, {3, 0, 0}}, 1281 + 48, 1281 + 48},
        {"channel 3 parameter 6", 6, {A::PluginWindow, 0, {0, 0, 3}}, 6, 3 * 65536 + 6},
        {"channel item elsewhere", 6, {A::Other, 0, {0, 0, 3}}, 6, 6},
        {"global", GlobalTempo, {A::PluginWindow, 0, {1, 1, 3}}, GlobalTempo, GlobalTempo},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const TMenuEventIDs IDs = ResolveMenuEventID(C.Tag, C.Place);
        EXPECT_EQ(IDs.BaseID, C.BaseID);
        EXPECT_EQ(IDs.LinkID, C.LinkID);
    }
}

// The link ID of the value menu a right click on Control opened; -1 when none opened.
int32_t RightClick(TTamborelMainForm& Main, TControl& Control)
{
    int32_t LinkID = -1;
    TMenuScript Script;
    // The check is scripted before the click because it has to run while the menu is open. A
    // different popup leaves LinkID at -1 as well, and so an ID that an earlier menu left in
    // ParamMenu is not taken for this one's.
    Script.Then([&] {
        if (GetActivePopupMenu() == Main.WheelMenu)
            LinkID = Main.ParamMenu->LinkID;
    });
    // The button events carry no position, so the pointer is first moved to the control's middle.
    // The fed input has its effect when ProcessMessages runs below.
    FeedMouseMove(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
    FeedMouseButton(VK_RBUTTON, true);
    FeedMouseButton(VK_RBUTTON, false);
    Application->ProcessMessages();
    return LinkID;
}

// Runs the program with its real main window and adds a bare knob and a bare button, which the
// tests turn into different controls by changing their Tag. The member order matters: Env must
// exist before Start launches the program, and Main and Menu refer to objects that exist only
// after that launch.
class ParamMenuTest : public ::testing::Test {
protected:
    ParamMenuTest()
    {
        // Both controls sit on the main window's own panel, so their place adds no channel, page
        // or mixer track to the tag.
        Knob->SetParent(Main.WorkPanel);
        Button->SetParent(Main.WorkPanel);
    }
    ~ParamMenuTest() override
    {
        // The two controls were made without an owner, so the fixture deletes them. This happens
        // in the destructor body, which runs before Start is destroyed and takes the window down.
        delete Knob;
        delete Button;
    }
    // The menu as it opens for Control.
    void PopupFor(TControl* Control)
    {
        // The handler finds its control through the popup component, so this has to be set first.
        // Null is allowed and stands for a menu without a target. The handler is called directly,
        // without a click or an open menu, and leaves BaseID, LinkID and the items' states behind
        // for the tests to read.
        Main.WheelMenu->SetPopupComponent(Control);
        Menu.WheelMenuPopup();
    }
    TMenuItem& StateItem(int32_t I) { return *Main.WheelMenu->Items().Items(FirstStateItem + I); }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TParamMenu& Menu = *Main.ParamMenu;
    TVectorWheel* Knob = new TVectorWheel(nullptr);
    TQuickBtn* Button = new TQuickBtn(nullptr);
};

TEST_F(ParamMenuTest, WhatTheMenuShowsForEachControl)
{
    struct TCase {
        const char* Name;
        TControl* Control;
        intptr_t Tag;  // -1 keeps the control's own
        bool Reset, Time, ArpTime, Solo, Tempo;
    };
    // The envelope rows show that the time presets belong to 4098 and 4108 but not to 4102, 4104
    // or 4107, which lie between them. The last row adds the mixer base to 771, the arpeggio
    // time's number, and must not get the arpeggio presets: the whole ID decides, not its low
    // part.
    const TCase Cases[] = {
        {"plain button", Button, 12, false, false, false, false, false},
        {"tempo control", Main.TempoSelect, -1, false, false, false, false, true},
        {"volume slider", Main.MainVolSlider, -1, true, false, false, false, false},
        {"knob without a target", nullptr, -1, false, false, false, false, false},
        {"envelope attack", Knob, 4098, true, true, false, false, false},
        {"envelope 4102", Knob, 4102, true, false, false, false, false},
        {"envelope 4104", Knob, 4104, true, false, false, false, false},
        {"envelope 4107", Knob, 4107, true, false, false, false, false},
        {"envelope 4108", Knob, 4108, true, true, false, false, false},
        {"porta time", Knob, 6, true, false, true, false, false},
        {"gate time", Knob, 9, true, false, true, false, false},
        {"arpeggio time", Knob, 771, true, false, true, false, false},
        {"channel mute", Button, 7, false, false, false, true, false},
        {"track mute", Button, MixerEventIDBase + 7936, false, false, false, true, false},
        {"track volume", Knob, MixerEventIDBase + 0x1FC0, true, false, false, false, false},
        {"arpeggio time of a mixer ID", Knob, MixerEventIDBase + 771, true, false, false, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The row without a control has to keep -1 here, since any other tag would be written
        // through a null pointer.
        if (C.Tag >= 0)
            C.Control->Tag = C.Tag;
        // The same menu object serves each row, so the popup has to hide what the row before it
        // showed as well as show its own items.
        PopupFor(C.Control);
        EXPECT_EQ(Menu.ResetMenu->Visible(), C.Reset);
        EXPECT_EQ(Menu.TimeSetMenu->Visible(), C.Time);
        EXPECT_EQ(Menu.ArpTimeSetMenu->Visible(), C.ArpTime);
        EXPECT_EQ(Menu.SoloMenu->Visible(), C.Solo);
        EXPECT_FALSE(Menu.LoadOscShapeMenu->Visible());
        // The tempo items are a run of neighbours from the tap item to the twice slower item, with
        // the presets between them, so they are checked by menu index and show or hide together.
        for (int32_t I = Menu.TapTempoMenu->MenuIndex(); I <= Menu.TwiceSlowerMenu->MenuIndex(); ++I)
            EXPECT_EQ(Main.WheelMenu->Items().Items(I)->Visible(), C.Tempo) << I;
    }
}

TEST_F(ParamMenuTest, TheTempoControlHasTheTapItemAndNinePresets)
{
    PopupFor(Main.TempoSelect);
    const TMenuItem& Root = Main.WheelMenu->Items();
    // One item lies between the tap item and the first preset, hence the 2. The presets go up in
    // steps of 10 BPM: the one at First + 4 is 80 + 4 * 10 = 120 and the ninth, at First + 8, is
    // 160. Another single item separates them from the twice slower item at First + 10.
    const int32_t First = Menu.TapTempoMenu->MenuIndex() + 2;
    EXPECT_EQ(Menu.TapTempoMenu->Caption, u"Найти темп...");
    EXPECT_EQ(Root.Items(First)->Caption, u"80 BPM");
    EXPECT_EQ(Root.Items(First + 8)->Caption, u"160 BPM");
    EXPECT_EQ(Root.Items(First + 4)->Tag, 120);
    EXPECT_EQ(Menu.TwiceSlowerMenu->MenuIndex(), First + 10);
}

TEST_F(ParamMenuTest, SoloIsCheckedWhenTheChannelOrTrackIsSoloed)
{
    // The rack's mute buttons carry their channel's full ID and open the menu on a right click,
    // which leaves the channel as it was.
    ASSERT_NE(StepSeqForm, nullptr);
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TChannelMuteBtn* Mute = StepSeqForm->RowOf(C)->MuteBtn;
    ASSERT_EQ(int32_t(Mute->Tag), C.RECEventID + CI_Enabled);
    EXPECT_EQ(Mute->PopupMenu(), Main.WheelMenu);
    // Kept from before the click, because a left click on this button would change the state and a
    // right click must not.
    const bool Playing = C.MuteBtnDown;
    EXPECT_EQ(RightClick(Main, *Mute), int32_t(Mute->Tag));
    EXPECT_EQ(C.MuteBtnDown, Playing);
    EXPECT_TRUE(Menu.SoloMenu->Visible());
    EXPECT_FALSE(Menu.SoloMenu->Checked());
    C.Solo(false);
    // The check mark is worked out when the menu opens, so the menu has to be opened again after
    // the solo for the new state to show.
    PopupFor(Mute);
    EXPECT_TRUE(Menu.SoloMenu->Checked());

    // The same mute item as in the track mute row above, but on track 2. The track number in the
    // ID has to lead the menu to the track that is soloed below.
    Button->Tag = FXEventID(2, 0, 7936);
    PopupFor(Button);
    EXPECT_FALSE(Menu.SoloMenu->Checked());
    EngineObjects->Mixer().SoloFXTrack(2, 1, false);
    PopupFor(Button);
    EXPECT_TRUE(Menu.SoloMenu->Checked());
}

TEST_F(ParamMenuTest, TheInvalidIDDisablesEveryStateItem)
{
    Knob->Tag = NoEventID;
    PopupFor(Knob);
    for (int32_t I = 0; I < StateItemCount; ++I)
        EXPECT_FALSE(StateItem(I).Enabled) << I;
    Knob->Tag = GlobalMainVol;
    // A number has to be on the clipboard before the menu opens, or the paste item would be off
    // for a reason of its own and the loop would fail on it.
    SetClipboardText(u"0.25");
    PopupFor(Knob);
    for (int32_t I = 0; I < StateItemCount; ++I)
        EXPECT_EQ(StateItem(I).Enabled, I != 2 && I != 3) << I << ": without a piano roll only the new window and "
                                                                 "the piano roll are off";
}

TEST_F(ParamMenuTest, PasteShowsTheClipboardsValueOrIsOff)
{
    Knob->Tag = GlobalMainVol;
    SetClipboardText(u"");
    PopupFor(Knob);
    EXPECT_EQ(Menu.Param_PasteMenu->Caption, u"&Paste value");
    EXPECT_FALSE(Menu.Param_PasteMenu->Enabled);
    // The caption shows a rounded percentage: 0.375 is 37.5 percent and appears as 38%. The
    // clipboard is read when the menu opens, so the text is set first.
    SetClipboardText(u"0.375");
    PopupFor(Knob);
    EXPECT_EQ(Menu.Param_PasteMenu->Caption, u"&Paste value (38%)");
    EXPECT_TRUE(Menu.Param_PasteMenu->Enabled);
}

TEST_F(ParamMenuTest, AnArpeggioPresetSetsTheKnobOnTheLogScale)
{
    // The knob is given the full range of 0 to 65536, so that the log value of a preset fits
    // whatever range a new wheel starts with.
    Knob->SetMin(0);
    Knob->SetMax(65536);
    Knob->Tag = 771;
    PopupFor(Knob);
    // Presets are picked by position: the third stands for a time of 48 and the sixth for 192. The
    // knob must receive TimeToLogKnob of the time and not the time itself.
    Menu.ArpTimeSetMenu->Items(2)->Click();
    EXPECT_EQ(Knob->Value(), TimeToLogKnob(48));
    Menu.ArpTimeSetMenu->Items(5)->Click();
    EXPECT_EQ(Knob->Value(), TimeToLogKnob(192));
}

TEST_F(ParamMenuTest, TheQuickTweakHintOfNoEventNamesTheMainVolume)
{
    std::u16string MainVolume;
    // The name is fetched from the program instead of being written out here, so the test holds
    // whatever the main volume is called. The check that it is not empty keeps the comparison
    // below from passing on a bare prefix.
    InstalledEventValues()->GetEventIDName(GlobalMainVol, MainVolume);
    EXPECT_FALSE(MainVolume.empty());
    EXPECT_EQ(QuickTweakHint(NoEventID), u"|^dQuick tweak " + MainVolume);
    // The handler is called as if the pointer had entered the button, and it rebuilds the hint at
    // that moment. The expected text uses the same LastTweakedID, so it does not matter which
    // event was tweaked last.
    Main.ParamCtrlBigBtn->OnMouseEnter(*Main.ParamCtrlBigBtn);
    EXPECT_EQ(Main.ParamCtrlBigBtn->Hint, QuickTweakHint(InstalledEventValues()->LastTweakedID));
}

TEST_F(ParamMenuTest, TheMainWindowsAndTheRacksValueControlsOpenTheMenu)
{
    EXPECT_EQ(ValueControlMenu(), Main.WheelMenu);
    for (TControl* C : {static_cast<TControl*>(Main.TempoSelect), static_cast<TControl*>(Main.MainVolSlider)})
        EXPECT_EQ(C->PopupMenu(), Main.WheelMenu);
    ASSERT_NE(StepSeqForm, nullptr);
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TRackRow& Row = *StepSeqForm->RowOf(C);
    EXPECT_EQ(Row.PanKnob->PopupMenu(), Main.WheelMenu);
    EXPECT_EQ(Row.VolKnob->PopupMenu(), Main.WheelMenu);
    // BaseID and LinkID are set by the popup, so it comes before they are read. The knob's tag
    // includes its channel: LinkID is the whole tag, while BaseID is reduced to CI_Vol.
    PopupFor(Row.VolKnob);
    EXPECT_EQ(MenuTargetPlace(*Row.VolKnob).Area, TMenuTargetArea::Rack);
    EXPECT_EQ(Menu.BaseID, CI_Vol);
    EXPECT_EQ(Menu.LinkID, int32_t(Row.VolKnob->Tag));
    EXPECT_TRUE(Menu.ResetMenu->Visible());
}

// Stands in for the owners of the menu's commands and writes down each call in the order it
// arrives. It installs itself as both link objects for its lifetime, and on destruction sets both
// to null, so the menu is not left with a pointer to a dead object.
struct TRecordingMenuLinks final : TParamMenuEditorLinks, TParamMenuCommandLinks {
    TRecordingMenuLinks()
    {
        InstallParamMenuEditorLinks(this);
        InstallParamMenuCommandLinks(this);
    }
    ~TRecordingMenuLinks() override
    {
        InstallParamMenuEditorLinks(nullptr);
        InstallParamMenuCommandLinks(nullptr);
    }
    void OpenEventEditor(int32_t EventID, int32_t Variant) override
    {
        Calls.push_back("OpenEventEditor " + std::to_string(EventID) + " " + std::to_string(Variant));
    }
    void TempoMenuClick(int32_t BPM) override { Calls.push_back("Tempo " + std::to_string(BPM)); }
    void SoloMenuClick(int32_t LinkID) override { Calls.push_back("Solo " + std::to_string(LinkID)); }
    std::vector<std::string> Calls;
};

TEST_F(ParamMenuTest, TheItemsHandTheLinkIDToTheirOwners)
{
    TRecordingMenuLinks Links;
    Knob->Tag = GlobalMainVol;
    PopupFor(Knob);
    Menu.Param_EditNewMenu->Click();  // off: no editor window yet
    // Only this click reaches OpenEventEditor, with variant 0. The click before it on the disabled
    // item must leave no entry, which the exact comparison of Calls proves.
    Menu.Param_EditMenu->Click();
    // The solo item and the tempo presets are hidden for a volume knob, but Click still runs their
    // handlers, so one control is enough to test them all.
    Menu.SoloMenu->Click();
    // Six items past the tap item is the fifth preset, 120 BPM: two to reach the first preset and
    // four more from 80 in steps of 10.
    Main.WheelMenu->Items().Items(Menu.TapTempoMenu->MenuIndex() + 6)->Click();
    const std::string ID = std::to_string(GlobalMainVol);
    EXPECT_EQ(Links.Calls, (std::vector<std::string>{"OpenEventEditor " + ID + " 0", "Solo " + ID, "Tempo 120"}));
}

TEST_F(ParamMenuTest, InitWritesTheValueAtTheStartOfTheSongsAutomation)
{
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TRackRow& Row = *StepSeqForm->RowOf(C);
    // Moves the channel's volume to a value of its own, so that the current value can be told from
    // the 1 recorded below.
    SetEventValue(int32_t(Row.VolKnob->Tag), 12345, EV_Write | EV_Normalised);
    TCtrlRecChannel& Global = EngineObjects->Song().GlobalCtrlEvents;
    // An old value for the same event at time 0. Init has to replace it; adding a second event
    // would leave a count of 2 and two values competing at the start of the song.
    Global.AddEventAtTime(0, int32_t(Row.VolKnob->Tag), 1);
    PopupFor(Row.VolKnob);
    ASSERT_TRUE(Menu.Param_InitMenu->Enabled);
    Menu.Param_InitMenu->Click();
    ASSERT_EQ(Global.Count(), 1) << "the time-0 value is replaced";
    EXPECT_EQ(Global.Event(0).Time, 0);
    EXPECT_EQ(Global.Event(0).ID, Menu.LinkID);
    // The value is compared with what the program reports now and not with 12345, because a
    // written value may be converted on its way. The check after it makes sure that the old 1 is
    // really gone.
    EXPECT_EQ(Global.Event(0).Value, InstalledEventValues()->GetEventValue65536(Menu.LinkID));
    EXPECT_NE(Global.Event(0).Value, 1);
}

// A right click on the mixer's and the plugin windows' value controls opens the menu on the
// event ID their place gives: a strip's and a send knob's tag name their track already, the current
// track's slot controls are tagged as for track 0, a channel window folds page and channel in.
TEST(ParamMenuWindows, ARightClickOpensTheMenuOnTheControlsEventID)
{
    TStartEnvironment Env;
    // Has to come before the start, as the program creates its windows from the makers installed
    // by then. The destructor of Start removes the mixer's maker again.
    InstallMixerWindow();
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
    ASSERT_NE(Mixer, nullptr);
    Mixer->Show();
    // Gives track 5 a send to track 7 before track 5 becomes the current one, so that strip 7 has
    // a send knob to click. Its event belongs to the sending track: track 5, item FXItemSend + 7.
    EngineObjects->Mixer().Track(5).RouteSends[7] = {8000, true};
    Mixer->SetCurrentFXTrack(5, 0);
    TPublicChannel& Channel = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    // A channel window of its own, clear of the main window.
    TPluginFormLinks WindowLinks;
    // The window is declared after its links and is therefore destroyed before them.
    auto Window = std::make_unique<TPluginForm>(nullptr, WindowLinks);
    Window->SetPlugin(&Channel);
    Window->SetSheetIndex(psIns);
    Window->SetBounds(700, 300, 400, 300);  // no editor gives it a size
    Window->Show();
    Window->FormResize();
    // Envelope page 2 adds 2 * 256 = 512 to the knob's tag of 4098, as the last row below expects.
    Window->EnvSheet().SetTarget(2);
    TControl* EnvKnob = Window->EnvSheet().ControlByName(u"EnvPWheel");
    ASSERT_NE(EnvKnob, nullptr);
    PumpWindowMessages();
    TFXSendWheel* Send = Mixer->Controls(7).SendWheel;
    ASSERT_NE(Send, nullptr);
    TFXSlotControls& Slot = Mixer->SlotControls(2);
    struct TCase {
        const char* Name;
        TWinControl& Window;  // brought to the front for the click
        TControl& Control;
        int32_t LinkID;
    };
    // Tracks 5 and 9 differ on purpose. The slot and EQ controls must resolve to the current track
    // 5, whereas the strip controls of track 9 must keep 9, which fails if the current track were
    // added to a tag that already names one.
    const TCase Cases[] = {
        {"send knob", *Mixer, *Send, FXEventID(5, 0, FXItemSend + 7)},
        {"slot mix wheel", *Mixer, *Slot.MixWheel, FXEventID(5, 2, FXItemSlotMixLevel)},
        {"slot enable button", *Mixer, *Slot.EnableBtn, FXEventID(5, 2, FXItemSlotEnable)},
        {"EQ band width", *Mixer, Mixer->EQBWWheel(1), FXEventID(5, 0, FXItemEQ + 17)},
        {"strip volume", *Mixer, *Mixer->Controls(9).VolSlider, FXEventID(9, 0, FXItemVol)},
        {"strip pan", *Mixer, *Mixer->Controls(9).PanWheel, FXEventID(9, 0, FXItemPan)},
        {"strip separation", *Mixer, *Mixer->Controls(9).SSWheel, FXEventID(9, 0, FXItemStereoSep)},
        {"channel window knob", *Window, *EnvKnob, Channel.ChanIndex * 65536 + 4098 + 512},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Window.BringToFront();
        // Lets the change of window order take effect first, so that the click lands on the window
        // meant and not on one that covered it.
        PumpWindowMessages();
        EXPECT_EQ(C.Control.PopupMenu(), Main.WheelMenu);
        EXPECT_EQ(RightClick(Main, C.Control), C.LinkID);
    }
}

TEST_F(ParamMenuTest, TheLinkItemIsCheckedForALinkedValueAndOpensTheLinkDialog)
{
    ASSERT_NE(EngineObjects, nullptr);
    TRemoteControlLists& Lists = EngineObjects->MIDI().RemoteControlLists();
    // The link is filled in completely before Add, since the move hands it over to the lists and
    // leaves Link null.
    auto Link = NewRemoteControl(RC_MIDILink);
    Link->ControlID = MakeControlID(0, 0, 7);
    Link->EventID = GlobalMainVol;
    Lists.Add(0, std::move(Link));
    Knob->Tag = GlobalMainVol;
    PopupFor(Knob);
    EXPECT_TRUE(Menu.Param_LinkMenu->Checked());
    std::vector<int32_t> Shown;
    // The dialog is modal, so Click below returns only after it has closed. The checks are
    // therefore queued to run while it is open, and SkipClick has to end it or the test would
    // hang. A failed ASSERT leaves only the lambda; Shown then stays empty and the comparison
    // after the click fails too.
    QueueCall([&] {
        ASSERT_NE(MIDIInputForm, nullptr);
        Shown = MIDIInputForm->Dialog.EventIDs();
        EXPECT_EQ(MIDIInputForm->Dialog.EntryTexts(), (std::vector<std::u16string>{u"Link 1", u"New link"}));
        MIDIInputForm->Dialog.SkipClick();
    });
    Menu.Param_LinkMenu->Click();
    EXPECT_EQ(Shown, std::vector<int32_t>{GlobalMainVol});
    EXPECT_EQ(MIDIInputForm, nullptr);
    Lists.Clear();
}

TEST_F(ParamMenuTest, TheGenericLinkItemOpensTheGenericLinkWindowOnTheValue)
{
    ASSERT_NE(EngineObjects, nullptr);
    vntest::TTempFolder Mapping;
    // Points the mapping folder at an empty temporary one, so that the reload below picks up no
    // mappings from the machine. Folder is declared after Mapping, so the old path is back before
    // the temporary folder goes.
    vntest::TScopedOverride<std::u16string> Folder{MappingFolder, Utf8ToUtf16(Mapping.Slashed())};
    EngineObjects->GenericMappings().LoadGenericMappings(false);
    Knob->Tag = GlobalMainVol;
    PopupFor(Knob);
    std::vector<int32_t> Shown;
    // Queued for the same reason as in the link dialog's test: Click does not return until
    // SkipClick has closed the window. The event IDs are copied out here because the form is gone
    // afterwards.
    QueueCall([&] {
        ASSERT_NE(MIDIInputForm_Generic, nullptr);
        for (const TEventInfo& Info : MIDIInputForm_Generic->Window.EventList)
            Shown.push_back(Info.EventID);
        MIDIInputForm_Generic->Window.SkipClick();
    });
    Menu.Param_GenLinkMenu->Click();
    EXPECT_EQ(Shown, std::vector<int32_t>{GlobalMainVol});
    EXPECT_EQ(MIDIInputForm_Generic, nullptr);
}

} // namespace
