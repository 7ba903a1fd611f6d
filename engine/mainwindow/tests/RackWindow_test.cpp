// The channel rack window as the program makes it: inside the work area, following the
// channels, the play position and the frames of the refresh.
#include <gtest/gtest.h>

#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/WPControl.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixerTracks.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/gui/QuickFont.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/MainForms.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"
#include "platform/win/DragDrop.h"
#include "platform/win/InputFeed.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/NumB.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/tests/MenuScript.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/Transport.h"
#include "engine/app/ProjectState.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/base/QuickRegIniFile.h"
#include "platform/vcl/Screen.h"

namespace main_form_test {

namespace {

// A press and release of Button at the middle of Control, as the user makes it.
void ClickAt(TControl& Control, uint16_t Button)
{
    FeedMouseMove(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
    FeedMouseButton(Button, true);
    FeedMouseButton(Button, false);
    Application->ProcessMessages();
}

struct TAutoStateBrowser final : TBrowserLinks {
    TAutoStateBrowser() { InstallBrowserLinks(this); }
    ~TAutoStateBrowser() override { InstallBrowserLinks(nullptr); }
    bool InAutoState() override { return true; }
    void SwitchBrowserStateToShow(bool PluginDatabase) override { Shown.push_back(PluginDatabase); }
    std::vector<bool> Shown;
};

// The started program with its rack, for what the rack asks of the main window.
class RackMainLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(StepSeqForm, nullptr); }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
};

} // namespace

TEST(RackWindow, TheProgramMakesItInTheWorkAreaAndItsRowsFollowTheChannels)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    EXPECT_EQ(AppForm(TAppForm::StepSeq), StepSeqForm);
    EXPECT_EQ(StepSeqForm->Parent(), Start.Main().WorkPanel);
    EXPECT_TRUE(StepSeqForm->Visible());
    // The skin's step cells are the rack's.
    ASSERT_NE(StepButtonStrip, nullptr);
    EXPECT_EQ(StepButtonStrip->Width(), 6 * StepSeqForm->Layout.StepWidth);

    TChannelRack& Rack = EngineObjects->Rack();
    TPublicChannel& C = InsertChannel(Rack, InsertAtEnd, true);
    TRackRow* Row = StepSeqForm->RowOf(C);
    ASSERT_NE(Row, nullptr) << "the channel's links lay the rack out";
    EXPECT_TRUE(Row->SetBtn->Visible());
    EXPECT_EQ(Row->SetBtn->Tag, C.ChanIndex);
}

TEST(RackWindow, ARowsMixerTrackSelectorMakesItsTrackCurrentAndADoubleClickShowsTheMixer)
{
    TStartEnvironment Env;
    InstallMixerWindow();
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
    ASSERT_NE(Mixer, nullptr);
    Mixer->Hide();
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TVectorDigiWheel& Selector = *StepSeqForm->RowOf(C)->TrackSelector;
    Selector.UpdateValue(7, true);
    EXPECT_EQ(EngineObjects->Mixer().CurrentFXTrack, 7);
    EXPECT_FALSE(Mixer->Visible());
    Selector.OnDblClick(Selector);
    EXPECT_TRUE(Mixer->Visible());
    EXPECT_EQ(EngineObjects->Mixer().CurrentFXTrack, 7);
    SetAppFormMaker(TAppForm::FX, nullptr);
}

// The fifth button on a row's name button opens the channel's window and hands the press to its
// mixer-track selector, which steps while the button is held; Ctrl with the wheel there turns
// the selector and shows the mixer at its track.
TEST(RackWindow, ANameButtonReachesTheSettingsWindowsMixerTrackSelector)
{
    TStartEnvironment Env;
    InstallMixerWindow();
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
    ASSERT_NE(Mixer, nullptr);
    Mixer->Hide();
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TChannelSetBtn& Btn = *StepSeqForm->RowOf(C)->SetBtn;
    const int32_t Track = C.TargetFXTrack();
    const WPARAM X2 = WPARAM(2) << 16;
    Btn.Perform(WM_XBUTTONDOWN, X2, PointToLParam({20, Btn.Height() / 2}));
    ASSERT_TRUE(C.IsEditorVisible());
    auto* Window = dynamic_cast<TPluginForm*>(C.EditorForm.get());
    ASSERT_NE(Window, nullptr);
    auto& Route = dynamic_cast<TCustomWheel&>(*Window->ChannelControls().ControlByName(u"FXRouteSelect"));
    EXPECT_TRUE(Route.IsPressed());
    EXPECT_GT(C.TargetFXTrack(), Track) << "it steps up while the button is held";
    Route.Perform(WM_XBUTTONUP, X2, PointToLParam({2, 2}));
    EXPECT_FALSE(Route.IsPressed());
    EXPECT_FALSE(Mixer->Visible());

    const int32_t Held = C.TargetFXTrack();
    Btn.DoMouseWheel(ssCtrl, -120, Btn.ClientToScreen({20, 10}));
    EXPECT_EQ(C.TargetFXTrack(), Held + 1);
    EXPECT_TRUE(Mixer->Visible());
    EXPECT_EQ(EngineObjects->Mixer().CurrentFXTrack, Held + 1);
    SetAppFormMaker(TAppForm::FX, nullptr);
}

// A row's name button is pressed exactly while the channel's settings window shows, whoever
// opens or closes it: the button, the channel, or the window's own close button.
TEST(RackWindow, ANameButtonFollowsTheSettingsWindow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TChannelSetBtn& Btn = *StepSeqForm->RowOf(C)->SetBtn;
    C.ShowEditor(1);
    EXPECT_TRUE(Btn.Down());
    C.ShowEditor(-1);
    EXPECT_FALSE(Btn.Down());
    Btn.SetDown(true); // as the press leaves it
    Btn.Click();
    auto* Window = dynamic_cast<TPluginForm*>(C.EditorForm.get());
    ASSERT_NE(Window, nullptr);
    ASSERT_TRUE(Window->Visible());
    Window->Close();
    Application->ProcessMessages();
    EXPECT_EQ(C.EditorForm, nullptr);
    EXPECT_FALSE(Btn.Down());
}

// A row writes its name at 0.42 of the row height.
TEST(RackWindow, ARowsNameIsSizedToTheRow)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    EXPECT_FLOAT_EQ(StepSeqForm->RowOf(C)->SetBtn->QuickFont().Height(), 0.42f * float(StepSeqForm->RowHeight));
}

// With the linked auto-select option a name button's click closes the other selected channels'
// windows and makes a clip channel's clip the playlist's paint item.
TEST(RackWindow, ANameButtonsClickClosesTheOtherSelectedWindowsAndPicksTheClipToPaint)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TChannelRack& Rack = EngineObjects->Rack();
    TPublicChannel& Clip = InsertChannel(Rack, InsertAtEnd, true);
    TPublicChannel& Other = InsertChannel(Rack, InsertAtEnd, true);
    EngineObjects->PLClips().SetPLClip(Clip, true);
    EngineObjects->PLClips().PaintItem.ID = 0;
    StepSeqForm->Layout.AutoSelectLinked = true;
    Other.Selected = true;
    Other.ShowEditor(1);
    ASSERT_TRUE(Other.IsEditorVisible());
    TChannelSetBtn& Btn = *StepSeqForm->RowOf(Clip)->SetBtn;
    Btn.SetDown(true); // as the press leaves it
    Btn.Click();
    EXPECT_FALSE(Other.IsEditorVisible());
    EXPECT_TRUE(Clip.IsEditorVisible());
    EXPECT_EQ(EngineObjects->PLClips().PaintItem.ID, Clip.RECEventID + 0x5000);
}

TEST(RackWindow, TheRefreshsFramesLightThePlayStep)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TSongState& Song = EngineObjects->Song();
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    EngineObjects->Steps().PRSetBit(C, 3, 1);
    Song.SongMode = false;
    Song.StoppedPos = 3 * Song.TicksPerStep;
    Song.UpdatePositionDisplays();
    EXPECT_EQ(StepSeqForm->Layout.PlayStep, 3);
    Start.Main().Refresh->VisualTimerTimer();
    EXPECT_EQ(StepSeqForm->LastLedStep, 3);
    EXPECT_EQ(StepSeqForm->RowOf(C)->Grid->LocatorPos, 3);
}

TEST(RackWindow, SamplesDroppedOnARowLoadIntoItAndNewChannelsAfterIt)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    TChannelRack& Rack = EngineObjects->Rack();
    while (Rack.ChanList.Count() < 2)
        InsertChannel(Rack, InsertAtEnd, true);
    TPublicChannel* Second = Rack.ChanList.GetChannel(1);
    TDragData Data;
    for (const char* Name : {"kick.wav", "snare.wav", "hat.wav"}) {
        const std::string Path = Env.Temp.Folder + "/" + Name;
        WriteTestWAV(Path, 44100, 441, [](int32_t I) { return (I % 40) / 40.0 - 0.5; });
        Data.Files.push_back(Utf8ToUtf16(Path));
    }
    TChannelSetBtn& Btn = *StepSeqForm->RowOf(*Rack.ChanList.GetChannel(0))->SetBtn;
    const TPoint At = Btn.ClientToScreen({20, Btn.Height() / 2});
    EXPECT_EQ(FeedIncomingDrag(Data, DROPEFFECT_COPY, {{TDragStep::Move, At}, {TDragStep::Release, At}}),
              DWORD(DROPEFFECT_COPY));
    Application->ProcessMessages();
    ASSERT_EQ(Rack.ChanList.Count(), 4);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(Rack.ChanList.GetChannel(I)->WAVSample->SampleFileName, Data.Files[size_t(I)]) << I;
    EXPECT_EQ(Rack.ChanList.GetChannel(3), Second);
    EXPECT_NE(StepSeqForm->RowOf(*Rack.ChanList.GetChannel(2)), nullptr);
}

// The wheel over the rows steps the main window's pattern selector and makes the current
// pattern the playlist's paint item; the play button plays the pattern with the transport's
// buttons, a right press stops.
TEST_F(RackMainLinks, ItsWheelAndPlayButtonWorkThroughTheMainWindow)
{
    const int32_t Before = Main.PatSelect->Value();
    EngineObjects->PLClips().PaintItem.ID = 0;
    FeedMouseMove(StepSeqForm->BackWP->ClientToScreen({60, 20}));
    FeedMouseWheel(-120);
    Application->ProcessMessages();
    EXPECT_EQ(Main.PatSelect->Value(), Before + 1);
    EXPECT_EQ(EngineObjects->PLClips().PaintItem.ID, PatternItemBaseID + PLClipItem + (Song.CurPatNum << 16));

    Main.PatBtn->UpdateState(false, true);
    ASSERT_TRUE(Song.SongMode);
    ClickAt(*StepSeqForm->SSPlayBtn, VK_LBUTTON);
    EXPECT_FALSE(Song.SongMode) << "the pattern plays";
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_TRUE(Main.StartBtn->Down());
    ClickAt(*StepSeqForm->SSPlayBtn, VK_RBUTTON);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
    EXPECT_EQ(EngineObjects->Transport().SongPosTicks(), 0);
}

TEST_F(RackMainLinks, ItsAddButtonOpensTheAddChannelMenuOrThePluginPickerForANewChannel)
{
    // The database's generators, which this machine has none of.
    auto* Generator = new TQuickMenuItem(&Main);
    Generator->Caption = u"Generator";
    Main.ChanAddMenu->Add(Generator);
    TMenuItem* Opened = nullptr;
    {
        TMenuScript Script;
        Script.Then([&] {
            if (auto* Menu = dynamic_cast<TQuickPopupMenu*>(GetActivePopupMenu()))
                Opened = Menu->PopupItem();
        });
        ClickAt(*StepSeqForm->AddChanBtn, VK_LBUTTON);
    }
    EXPECT_EQ(Opened, Main.ChanAddMenu);

    ClickAt(*StepSeqForm->AddChanBtn, VK_RBUTTON);
    ASSERT_NE(PlugListForm, nullptr);
    EXPECT_EQ(PlugListForm->List.Mode, PluginPickerMode);
    EXPECT_EQ(PlugListForm->List.Target, NewChannelTargetFirst);
    HidePluginPicker();
}

// The steps shown follow the rack's width; the main window's settings place the columns and
// scroll the steps with the play position.
TEST_F(RackMainLinks, ItsStepsFollowItsWidthAndTheMainWindowsSettings)
{
    TPatInfo& Pat = Song.PatternTable[size_t(Song.CurPatNum)];
    Pat.SSLength = 64;
    Pat.PatLength = 64 * Song.TicksPerStep;
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TStepSeqForm& Rack = *StepSeqForm;
    const int32_t Step = Rack.Layout.StepWidth;
    Rack.SetMinMax({0, 0, 0, 0});
    Rack.SetClientSize(Rack.RackLeftWidth + 2 * Rack.GridMargin + 20 * Step, Rack.ClientHeight());
    EXPECT_EQ(EngineObjects->Rack().StepView.nStepsShown, 20);
    EXPECT_EQ(Rack.TimeScroller->Max(), 44);
    EXPECT_EQ(Rack.RowOf(C)->Grid->Width(), Rack.GridWidth());

    Main.Settings->SSShowMixerTracks = true;
    Rack.DisplayOptionsHaveChanged();
    EXPECT_EQ(Rack.RackColumns.SetBtn, Rack.RackColumns.Track + Rack.Scaled(41));
    Main.Settings->SSShowMixerTracks = false;
    Rack.DisplayOptionsHaveChanged();
    EXPECT_EQ(Rack.RackColumns.SetBtn, Rack.RackColumns.Track);

    TTransport& Transport = EngineObjects->Transport();
    Song.SongMode = false;
    Song.StoppedPos = 40 * Song.TicksPerStep;
    Transport.AutoScrollOption = true;
    Song.UpdatePositionDisplays();
    Main.Refresh->VisualTimerTimer();
    EXPECT_EQ(Rack.TimeScroller->Position(), 40 - EngineObjects->Rack().StepView.nStepsShown / 2);
    Transport.AutoScrollOption = false;
}

// A step set in the rack and its loop switch mark the project changed: closing it asks to save.
TEST_F(RackMainLinks, ItsEditsMarkTheProjectChanged)
{
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    EngineObjects->Rack().StepView.InteractiveSteps = true;
    StepSeqForm->RearrangeChannels(false);
    TProjectState& Project = EngineObjects->Project();
    const struct {
        const char* Edit;
        std::function<void()> Make;
    } Edits[] = {
        {"a step clicked", [&] { ClickAt(*StepSeqForm->RowOf(C)->Grid, VK_LBUTTON); }},
        {"the loop switch", [&] { StepSeqForm->LoopSelectClick(true); }},
    };
    for (const auto& E : Edits) {
        Project.SetProjectChanged(0);
        E.Make();
        TakePresentedMsgBoxes();
        ScriptMsgBoxAnswers({{IDCANCEL}});
        EXPECT_EQ(Main.ProjectCommands->CheckIfSaved(), ProjectCloseCancelled) << E.Edit;
        EXPECT_EQ(TakePresentedMsgBoxes().size(), 1u) << E.Edit << ": the save question";
    }
    EXPECT_NE(C.SSGrid.PRGetBit(StepSeqForm->RowOf(C)->Grid->Width() / 2 / StepSeqForm->Layout.StepWidth), 0);
}

// A clicked step is one step of the history: undone, the grid shows the step cleared again;
// redone, set.
TEST_F(RackMainLinks, AClickedStepIsUndoneAndRedone)
{
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    EngineObjects->Rack().StepView.InteractiveSteps = true;
    StepSeqForm->RearrangeChannels(false);
    TSSGrid& Grid = *StepSeqForm->RowOf(C)->Grid;
    const int32_t Step = Grid.Width() / 2 / StepSeqForm->Layout.StepWidth;
    ClickAt(Grid, VK_LBUTTON);
    ASSERT_NE(C.SSGrid.PRGetBit(Step), 0);
    TUndoHistory& Undo = EngineObjects->Undo();
    EXPECT_EQ(Undo.GetUndoItem(0)->Name, u"step seq edit");

    Undo.UndoToggle();
    EXPECT_EQ(C.SSGrid.PRGetBit(Step), 0);
    Undo.UndoToggle();
    EXPECT_NE(C.SSGrid.PRGetBit(Step), 0);
}

// The rack's step scroller follows the steps of the current pattern when its length grows,
// when another pattern becomes current and when a project finishes loading.
TEST_F(RackMainLinks, ItsStepScrollerFollowsThePatternsSteps)
{
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    EngineObjects->Rack().StepView.InteractiveSteps = true;
    StepSeqForm->RearrangeChannels(false);
    const auto Range = [&] {
        return Song.PatternTable[size_t(Song.CurPatNum)].SSLength - EngineObjects->Rack().StepView.nStepsShown;
    };
    EngineObjects->Steps().PRSetBit(C, 100, 1);
    ASSERT_GT(Song.PatternTable[size_t(Song.CurPatNum)].SSLength, 100);
    EXPECT_EQ(StepSeqForm->TimeScroller->Max(), Range()) << "a longer pattern";

    const int32_t First = Song.CurPatNum, Other = First + 1;
    Song.PatternTable[size_t(Other)].SSLength = 32;
    EngineObjects->Transport().SetCurrentPattern(Other);
    EXPECT_EQ(StepSeqForm->TimeScroller->Max(), Range()) << "another pattern";

    EngineObjects->Transport().SetCurrentPattern(First);
    const std::u16string File = Utf8ToUtf16(Env.Temp.Path("Long.vnp"));
    ASSERT_EQ(EngineObjects->SaveProject(File), 0);
    EngineObjects->Transport().SetCurrentPattern(Other);
    ASSERT_EQ(EngineObjects->LoadProject(File), 0);
    EXPECT_EQ(StepSeqForm->TimeScroller->Max(), Range()) << "a loaded project";
}

// "Select linked modules", on unless stored off, fits the rack's height to its rows, down to the
// work area's bottom.
TEST(RackWindow, TheLinkedSelectOptionIsOnUnlessStoredOff)
{
    for (const bool StoredOff : {false, true}) {
        TStartEnvironment Env;
        if (StoredOff)
            TQuickRegIniFile(u"Software\\Quorvane\\Velvona 12").WriteString(u"General\\MIDIForm", u"AutoSelectBox", u"0");
        TMainWindowStart Start;
        ASSERT_NE(StepSeqForm, nullptr);
        EXPECT_EQ(StepSeqForm->Layout.AutoSelectLinked, !StoredOff);
        const int32_t Desktop = Screen->DesktopRect().Bottom - Screen->DesktopRect().Top;
        EXPECT_EQ(StepSeqForm->MinMax().Bottom < Desktop, !StoredOff) << StoredOff;
        InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
        EXPECT_EQ(StepSeqForm->ClientHeight() == StepSeqForm->MinMax().Bottom, !StoredOff) << "a new row shows";
        if (StoredOff)
            continue;
        // Rows past the work area: the rack stops at its bottom.
        while (EngineObjects->Rack().ChanList.Count() < 40)
            InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
        TControl& Work = *Start.Main().WorkPanel;
        EXPECT_LE(StepSeqForm->Top() + StepSeqForm->Height(), Work.ClientHeight());
        EXPECT_LT(StepSeqForm->ClientHeight(), StepSeqForm->RowsHeight());
    }
}

// The controllers hear of the rack's activation and deactivation, and on activation a browser
// that follows the focus shows the plugin database.
TEST(RackWindow, ItsActivationReachesTheControllersAndTheBrowser)
{
    TStartEnvironment Env;
    InstallMixerWindow();
    TMainWindowStart Start;
    ASSERT_NE(StepSeqForm, nullptr);
    auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
    ASSERT_NE(Mixer, nullptr);
    Mixer->Show();
    Mixer->SetFocus();
    TAutoStateBrowser Browser;
    uint32_t& Flags = EngineObjects->MIDIDevices().Controllers().ControllerRefreshFlags;
    Flags = 0;
    StepSeqForm->SetFocus();
    EXPECT_TRUE(Flags & crfState);
    ASSERT_FALSE(Browser.Shown.empty());
    EXPECT_EQ(Browser.Shown, std::vector<bool>(Browser.Shown.size(), true)) << "the plugin database";
    const size_t Shown = Browser.Shown.size();
    Flags = 0;
    Mixer->SetFocus();
    EXPECT_TRUE(Flags & crfState);
    EXPECT_EQ(Browser.Shown.size(), Shown) << "not as the rack loses the focus";
    SetAppFormMaker(TAppForm::FX, nullptr);
}

// Notes in the current pattern turn a row's grid into their overview, which then follows the
// play position; without them the row shows its steps again.
TEST_F(RackMainLinks, ARowWithNotesShowsTheirOverview)
{
    TPublicChannel& C = InsertChannel(EngineObjects->Rack(), InsertAtEnd, true);
    TSSGrid& Grid = *StepSeqForm->RowOf(C)->Grid;
    auto& Notes = Song.PatternTable[size_t(Song.CurPatNum)].NoteRecChan;
    if (!Notes)
        Notes = std::make_unique<TNoteRecChannel>();
    Notes->AddNoteEvent(30, C.RECEventID + PianoRollItemID, 48, 60, 0, DefaultNoteLevels);
    EngineObjects->Steps().UpdateChannelPatternViews();
    EXPECT_EQ(Grid.Mode(), PRViewNotes);
    const auto& Overviews = StepSeqForm->Layout.PRGridList;
    EXPECT_NE(std::find(Overviews.begin(), Overviews.end(), &Grid), Overviews.end()) << "the play line follows";

    Notes->Clear();
    EngineObjects->Steps().UpdateChannelPatternViews();
    EXPECT_NE(Grid.Mode(), PRViewNotes);
    EXPECT_EQ(std::find(Overviews.begin(), Overviews.end(), &Grid), Overviews.end());
}

} // namespace main_form_test
