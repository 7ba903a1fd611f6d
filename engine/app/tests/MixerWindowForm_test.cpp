#include "engine/app/EngineProjectReset.h"
#include "engine/app/MixerWindowForm.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/WAVRenderForm.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PlugNameBtn.h"
#include "engine/mixer/PluginRacks.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/midi/MIDIInputForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

struct TQuietHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// A hosted start of the program with its mixer window, ended with the test.
class MixerWindowForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMixerWindow();
        Host.Flags = hfHosted | 0x100;
        ASSERT_EQ(StartBrivoInstance(&Host, &Instance), 0);
        Form = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
        ASSERT_NE(Form, nullptr);
    }
    void TearDown() override
    {
        if (Instance)
            Instance->DestroyObject();
        SetAppFormMaker(TAppForm::FX, nullptr);
    }

    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    vntest::TScopedEnv TempDir{"TMPDIR", Temp.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
    TQuietHost Host;
    TBrivoComInstance* Instance = nullptr;
    TFXForm* Form = nullptr;
};

// The mixer window is made on the engine's track table; the table's window hooks, the display
// frames and the slots' changes reach it until the instance ends.
TEST_F(MixerWindowForm, TheProgramsMixerWindowTakesTheTrackHooks)
{
    EXPECT_NE(Form->Parent(), nullptr);

    TMixerTracks& Mixer = EngineObjects->Mixer();
    Mixer.Options.FXViewMode = 4;
    Mixer.Track(12).DockSide = 0;
    Mixer.CurrentFXTrack = 12;
    Mixer.Links.UpdateAll();
    EXPECT_EQ(Form->Controls(0).BackBtn->Caption(), u"Master");
    EXPECT_EQ(Form->Controls(12).BackBtn->Parent(), Form->TracksPanel(0).Panel);
    EXPECT_EQ(Mixer.MirroredFXTrack, 12);
    EXPECT_TRUE(Mixer.Track(12).Selected);

    // Each display frame repaints the meters that moved; a renamed slot shows in its row.
    Form->SetMetersVisible(true);
    Mixer.Links.UpdateMixerControls();
    const int32_t Repaints = Form->MeterInvalidations;
    for (auto& V : Mixer.Track(12).AudioMeter.BlockPH)
        V = 0.5f;
    Mixer.Links.UpdateMixerControls();
    EXPECT_EQ(Form->MeterInvalidations, Repaints + 1);
    TPluginRack& Slot = *Mixer.Track(12).PluginsT[2];
    Slot.Latency = 441;
    Slot.ShowEditor(0);
    EXPECT_EQ(Form->SlotControls(2).NameBtn->Hint.find(u"|^d^h441 samples"), 0u);

    // A new send shows its knob; the knob's change reaches the send through the event values.
    Mixer.SetRouteTo(12, 30, 1);
    TVectorWheel* Send = Form->Controls(30).SendWheel;
    ASSERT_NE(Send, nullptr);
    EXPECT_FALSE(Form->TracksPanel(1).Points.empty());
    Send->SetValue(6400);
    Send->OnChange(*Send);
    EXPECT_EQ(Mixer.Track(12).RouteSends[30].Vol_I, 6400);
    EXPECT_EQ(Form->MixOutSelect().Items().Count(), int32_t(EngineObjects->Output().MixOutItems.size()));

    // The window's commands reach the tracks through the event values: a group drag of two
    // selected volumes, a band level of the current track, a slot switched off by its key.
    Form->SetCurrentFXTrack(12, 0);
    Form->SelectFXTrack(13, true);
    Mixer.Track(13).Vol = 6400;
    Form->MixLevelMouseDown(FXEventID(12, 0, FXItemVol), TMouseButton::mbLeft);
    Form->MixLevelChange(FXEventID(12, 0, FXItemVol), 6400);
    Form->MixLevelMouseUp();
    EXPECT_EQ(Mixer.Track(12).Vol, 6400);
    EXPECT_LT(Mixer.Track(13).Vol, 6400);
    TVectorSlider& Band = Form->EQLevelSlider(1);
    Band.UpdateValue(-600, true);
    EXPECT_EQ(Mixer.Track(12).EQBandParams[1].Level, -600);
    EXPECT_TRUE(Form->FormKeyDown('3', 0));
    EXPECT_FALSE(Mixer.Track(12).PluginsT[2]->Enabled_Auto);
    EXPECT_NE(Form->Links().MixStateFiles(), nullptr);

    // The hovered items of the window's menu reach the main window's hint handler.
    TMenuItem* Hovered = nullptr;
    EngineObjects->MainWindowLinks().MenuSelectItem = [&Hovered](TMenuItem* Item) { Hovered = Item; };
    TMenuItem& Solo = Form->EffectsMenuItem(u"SoloMenu");
    Form->EffectsMenu().OnSelectItem(Form->EffectsMenu(), &Solo);
    EngineObjects->MainWindowLinks().MenuSelectItem = nullptr;
    EXPECT_EQ(Hovered, &Solo);
}

// The window's menu in the program: the levels' controller link opens the link dialog on the
// 208 volumes and pans, the audio editor reports its plugin missing, the input list's help
// reaches the help link, and the detach leaves the work panel and comes back to it.
TEST_F(MixerWindowForm, TheMenusCommandsReachTheProgram)
{
    int32_t Linked = 0;
    QueueCall([&] {
        ASSERT_NE(MIDIInputForm, nullptr);
        Linked = MIDIInputForm->EventIDSelect->Items().Count();
        MIDIInputForm->ModalResult = mrCancel;
    });
    Form->EffectsMenuItem(u"LinkParamsMenu").Click();
    EXPECT_EQ(Linked, 208);
    EXPECT_EQ(MIDIInputForm, nullptr);

    std::vector<std::u16string> Boxes;
    SetMessageBoxHook([&Boxes](const std::u16string&, const std::u16string& Message, uint32_t) {
        Boxes.push_back(Message);
        return IDOK;
    });
    Form->SetCurrentFXTrack(4, 0);
    Form->EffectsMenuItem(u"EditAudioMenu").Click();
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].find(u"Sorry but this plugin couldn't be found"), 0u);
    EXPECT_FALSE(EngineObjects->Mixer().Track(4).PluginsT[0]->IsValid());

    struct THelp final : TSettingsWindowLinks {
        void ShowHelpContext(int32_t Context) override { Contexts.push_back(Context); }
        std::vector<int32_t> Contexts;
    } Help;
    InstallSettingsWindowLinks(&Help);
    Form->SetMixIOItems({{"Out 1", ""}, {"(none)", ""}}, {{"(none)", ""}}, true, "");
    Form->MixInSelectClick();
    InstallSettingsWindowLinks(nullptr);
    EXPECT_EQ(Help.Contexts, std::vector<int32_t>{69});

    TWinControl* Work = Form->Parent();
    ASSERT_NE(Work, nullptr);
    Form->FXDetachMenuClick();
    EXPECT_EQ(Form->Parent(), nullptr);
    Form->FXDetachMenuClick();
    EXPECT_EQ(Form->Parent(), Work);
}

// The options' delay set-up runs the program's, warning first and telling that nothing needed
// it; the armed tracks' render opens the render dialog for them, only the WAV format list left.
TEST_F(MixerWindowForm, DelaySetUpAndTrackRenderReachTheProgram)
{
    TMixerTracks& Mixer = EngineObjects->Mixer();
    std::vector<std::u16string> Boxes;
    SetMessageBoxHook([&Boxes](const std::u16string& Caption, const std::u16string& Message, uint32_t) {
        Boxes.push_back(Caption + u"|" + Message);
        return IDOK;
    });
    Mixer.Options.AutoPDC = false;
    Mixer.Track(3).DelayMS = 12;
    Form->EffectsMenuPopup(false);
    ASSERT_TRUE(Form->EffectsMenuItem(u"SetupPDCMenu").Enabled);
    Form->EffectsMenuItem(u"SetupPDCMenu").Click();
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[0].find(u"Warning|This will attempt to automatically set up"), 0u);
    EXPECT_EQ(Boxes[1].find(u"Warning|Could not find any latency"), 0u);
    EXPECT_EQ(Mixer.Track(3).DelayMS, 0);

    Form->EffectsMenuPopup(false);
    EXPECT_FALSE(Form->EffectsMenuItem(u"RecRenderMenu").Enabled) << "nothing armed";
    EngineObjects->Recording().ArmRecording(1, true, false);
    EngineObjects->Recording().ArmRecording(2, true, false);
    Form->EffectsMenuPopup(false);
    ASSERT_TRUE(Form->EffectsMenuItem(u"RecRenderMenu").Enabled);
    bool Shown = false;
    QueueCall([&Shown] {
        ASSERT_NE(WAVRenderForm, nullptr);
        TWAVRenderForm& F = *WAVRenderForm;
        Shown = true;
        EXPECT_TRUE(F.Modal());
        EXPECT_TRUE(F.MixerRendering);
        EXPECT_TRUE(F.RenderFileName.empty());
        EXPECT_EQ(F.Caption(), u"Рендеринг 2 mixer tracks");
        EXPECT_FALSE(F.MiscBox->Visible());
        for (TControl* Hidden : std::initializer_list<TControl*>{F.WAVBox, F.MP3Box, F.OGGBox, F.FlacBox, F.MIDBox,
                                                                 F.MP3BitrateSlider, F.OggLabel,
                                                                 F.FlacCompressionSlider, F.FlacBitDepthBox})
            EXPECT_FALSE(Hidden->Visible()) << Utf16ToUtf8(Hidden->Name());
        EXPECT_TRUE(F.WFBox->Visible());
        // The format panel ends below its list, the hidden rows under it cut off.
        EXPECT_GT(F.FormatBox->Height(), F.WFBox->BoundsRect().Bottom);
        EXPECT_LT(F.FormatBox->Height(), F.MP3Label->BoundsRect().Bottom);
        F.ModalResult = mrCancel;
    });
    Form->EffectsMenuItem(u"RecRenderMenu").Click();
    EXPECT_TRUE(Shown);
    Application->ProcessMessages();
    EXPECT_EQ(WAVRenderForm, nullptr);
}

} // namespace
