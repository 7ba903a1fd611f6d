// The placeholder of a bridged plugin's external editor: its texts and button, its panel placed
// into the host's window and back, and the program's own placeholder left by an editor in the
// real bridge program.
#include "Units/host/engine/BridgedEditor.h"

#include <gtest/gtest.h>

#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/host/BridgedPluginEditor.h"
#include "Units/host/engine/WrapperPanel.h"
#include "Units/host/BridgedPlugin.h"
#include "Units/host/QVBridgeIntf.h"
#include "engine/app/EngineObjects.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/Regions.h"
#include "platform/win/WindowTree.h"
#include "testing/ScopedOverride.h"

namespace {

// Gui is a member, so the GUI services exist before SetUp makes App and outlast its deletion in
// TearDown. App owns Window, so a test must not delete Window itself.
class BridgedEditorPlaceholder : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        App = new TApplication(nullptr);
        Window = new TForm(App);
        Window->SetBounds(100, 100, 500, 300);
        Window->Show();
    }
    void TearDown() override
    {
        // Messages still waiting are handled while the windows exist; deleting App then takes
        // Window with it.
        PumpWindowMessages();
        delete App;
    }
    TGuiServicesScope Gui;
    TApplication* App = nullptr;
    TForm* Window = nullptr;
};

} // namespace

TEST_F(BridgedEditorPlaceholder, ThePanelSaysTheEditorIsDetachedAndItsButtonAsksForIt)
{
    int Asked = 0;
    auto Made = MakeBridgedEditorForm([&] { ++Asked; });
    auto& Form = *static_cast<TBridgedEditorForm*>(Made.get());
    EXPECT_EQ(Form.lblMessage1->Caption(), u"Это окно редактора плагина отсоединяется.");
    EXPECT_EQ(Form.lblMessage3->Caption(), u"Если вы не видите его, нажмите на кнопку ниже, чтобы показать его.");
    EXPECT_EQ(Form.ShowEditorBtn->Caption(), u"Ручка");
    // In a VCL hint the text before the bar is the short popup and the text after it the long one,
    // so this button has just a long hint.
    EXPECT_EQ(Form.ShowEditorBtn->Hint, u"|Редактор плагинов");
    Form.ShowEditorBtn->Click();
    EXPECT_EQ(Asked, 1);
    // With the handler gone the click has nothing to call, so Asked must stay at 1.
    Form.FOnShowEditor = nullptr;
    Form.ShowEditorBtn->Click();
    EXPECT_EQ(Asked, 1);
}

TEST_F(BridgedEditorPlaceholder, ThePanelGoesIntoTheHostsWindowAndBack)
{
    auto Made = MakeBridgedEditorForm({});
    auto& Form = *static_cast<TBridgedEditorForm*>(Made.get());
    Made->AttachTo(Window, nullptr);
    PumpWindowMessages();
    // The native parent is compared because the host may give a bare window handle, with no
    // control that could be the panel's Parent.
    EXPECT_EQ(GetParent(Form.SynthPanel->Handle()), Window->Handle());
    EXPECT_TRUE(IsWindowVisible(Form.SynthPanel->Handle()));
    EXPECT_EQ(Made->PanelWidth(), Form.SynthPanel->Width());
    Made->SetPanelVisible(false);
    EXPECT_FALSE(IsWindowVisible(Form.SynthPanel->Handle()));

    // Without a control the window given takes it.
    Made->AttachTo(nullptr, Window->Handle());
    EXPECT_EQ(GetParent(Form.SynthPanel->Handle()), Window->Handle());
    Made->Detach();
    EXPECT_EQ(Form.SynthPanel->Parent(), &Form);
}

// The caller owns the region it gets back, so both regions are deleted here after their boxes are
// read.
TEST_F(BridgedEditorPlaceholder, TheClipRegionIsTheOwnersToChange)
{
    TWrapperSynthPanel Panel(nullptr);
    Panel.SetBounds(0, 0, 40, 30);
    TRect Box;
    HRGN Region = Panel.GetRgn_BaseClip();
    GetRgnBox(Region, Box);
    EXPECT_EQ(Box, (TRect{0, 0, 40, 30}));
    DeleteObject(Region);

    Panel.FOnGetRgnBaseClip = [&](TObject& Sender, HRGN& Given) {
        EXPECT_EQ(&Sender, &Panel);
        // The handle comes by reference and whatever it holds afterwards is returned, so a handler
        // that puts in a new region must delete the old one or it leaks.
        DeleteObject(Given);
        Given = CreateRectRgn(5, 5, 20, 10);
    };
    Region = Panel.GetRgn_BaseClip();
    GetRgnBox(Region, Box);
    EXPECT_EQ(Box, (TRect{5, 5, 20, 10}));
    DeleteObject(Region);
}

TEST_F(BridgedEditorPlaceholder, TheProgramLeavesItsPlaceholderForAnExternalEditor)
{
    // Set before the plugin is made, so that a process started from here inherits it.
    vntest::TScopedEnv Platform{"VELVONA_PLATFORM", "headless"};
    // The bridge folder is shared state. It is set before the plugin is made and put back right
    // after, ahead of the ASSERT lines that can leave the test early.
    const std::u16string SavedFolder = GetBridgeFolder();
    SetBridgeFolder(Utf8ToUtf16(VN_PROGRAM_FOLDER "System/Tools/Bridge/"));
    TEngineObjects Engine;
    TBaseAudioPluginHost Host;
    TAudioPluginInfo Info;
    SetAudioPluginText(Info.Filename, VN_TEST_VST_PLUGINS "EditorEffect.so");
    TAudioProps Props;
    Props.SampleRate = 44100;
    Props.BlockSize = 256;
    TBridgedPlugin Plugin(&Host, Info, Props);
    SetBridgeFolder(SavedFolder);
    ASSERT_EQ(Plugin.GetEditorCount(), 1);
    auto& Editor = *static_cast<TBridgedEditor*>(Plugin.GetEditors(0));
    Editor.Open(Window, Window->Handle(), 200, 150, true);
    ASSERT_TRUE(Editor.IsOpen);
    auto* Form = dynamic_cast<TBridgedEditorForm*>(Editor.DummyForm.get());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(GetParent(Form->SynthPanel->Handle()), Window->Handle());
    EXPECT_EQ(Editor.Width, Form->SynthPanel->Width());

    // The button reaches the bridge program, which writes where its window now is.
    PutLE32(Plugin.Bridge().PluginInfo + BridgePluginInfo::EditorPosLeftAt, uint32_t(-1));
    // The field was just overwritten with -1, so finding 200 there, the value given to Open, shows
    // that the click had it written anew.
    Form->ShowEditorBtn->Click();
    EXPECT_EQ(int32_t(GetLE32(Plugin.Bridge().PluginInfo + BridgePluginInfo::EditorPosLeftAt)), 200);
    Editor.Close();
    // Close empties DummyForm, so Form must not be used from here on.
    EXPECT_EQ(Editor.DummyForm, nullptr);
}
