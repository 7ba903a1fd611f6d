// A VST3 plugin's editor view on the fake's view, without a desktop: opening, closing and the
// plugin's unload, sizes both ways, keys and the wheel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Units/host/VST3Editor.h"
#include "Units/host/VST3KeyCodes.h"
#include "Units/host/VST3Panel.h"
#include "Units/host/tests/VST3FakeCalls.h"
#include "Units/host/tests/VST3InProcessPlugin.h"
#include "platform/win/Focus.h"
#include "platform/win/WindowTree.h"
#include "testing/ScopedOverride.h"

namespace {

using vntest::TScopedOverride;

class TEditorHost : public TBaseAudioPluginHost {
public:
    // Only the argument is recorded, so "EditorChange 0" stands for a call with RetrieveProperties
    // false.
    void OnEditorChange(bool RetrieveProperties) override
    {
        Events.push_back("EditorChange " + std::to_string(RetrieveProperties));
    }
    std::vector<std::string> Events;
};

// Only the view's calls.
TFakeCallList ViewCalls()
{
    // Returns the view's calls since the last time and empties the whole record, other calls
    // included. Tests also call it just to discard what a setup step such as Open has recorded.
    TFakeCallList Calls;
    for (const std::string& C : FakeCalls())
        if (C.rfind("View.", 0) == 0)
            Calls.push_back(C);
    FakeCalls().clear();
    return Calls;
}

// Without Made the editor tests would have no view to open.
TFakeConfig WithView()
{
    TFakeConfig Config;
    Config.View.Made = true;
    return Config;
}

class VST3Editor : public ::testing::Test {
protected:
    explicit VST3Editor(const TFakeConfig& Config = WithView()) : Fake(&Host, RecordFakeCall, Config)
    {
        // The record is shared by all tests in the process and already holds the calls from
        // loading the plugin, so it is emptied before a test starts.
        FakeCalls().clear();
        Plugin().AddEditor(Editor);
    }
    TVST3Plugin& Plugin() { return *Fake.Plugin; }
    TFakeView& View() { return *static_cast<TFakeView*>(Editor->View); }
    HWND MakeParent()
    {
        TWndClass Class;
        // The class outlives a single test, so it is registered only the first time.
        if (!GetClassInfo("VNVST3HostWindow", Class)) {
            Class.lpszClassName = "VNVST3HostWindow";
            Class.lpfnWndProc = DefWindowProc;
            RegisterClass(Class);
        }
        Parent = CreateWindowEx(0, "VNVST3HostWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, 0,
                                nullptr, nullptr);
        return Parent;
    }
    void TearDown() override
    {
        // The plugin goes first, while its panel's parent still exists. Destroying the parent
        // first would take the child windows with it and leave the editor with a dead handle.
        Fake.Plugin.reset();
        if (Parent)
            DestroyWindow(Parent);
    }

    TEditorHost Host;
    TVST3InProcessPlugin Fake;
    // Declared after Fake because its initializer already needs the plugin.
    TVST3Editor* Editor = new TVST3Editor(Fake.Plugin.get());
    HWND Parent = nullptr;
};

TEST_F(VST3Editor, OpensTheViewInItsPanelAtTheViewsSizeAndClosesIt)
{
    // Replaces the scaling for this test only; the 1.5 comes back in setContentScaleFactor below.
    TScopedOverride<float (*)()> Scaling(VST3ViewScaling, [] { return 1.5f; });
    Editor->Open(nullptr, MakeParent(), 30, 40, false);
    ASSERT_TRUE(Editor->IsOpen);
    // Without a desktop the panel has no X window: the view is attached to 0.
    EXPECT_EQ(ViewCalls(), (TFakeCallList{"View.isPlatformTypeSupported X11EmbedWindowID",
                                          "View.setContentScaleFactor 1.5", "View.setFrame",
                                          "View.attached 0 X11EmbedWindowID"}));
    EXPECT_EQ(Editor->Width, 320);
    EXPECT_EQ(Editor->Height, 200);
    ASSERT_NE(Editor->GetWindowHandle(), nullptr);
    EXPECT_EQ(GetParent(Editor->GetWindowHandle()), Parent);
    TRect R;
    GetWindowRect(Editor->GetWindowHandle(), R);
    // The size is the view's own 320 by 200 with no scaling applied: 30 + 320 = 350 and 40 + 200 =
    // 240.
    EXPECT_EQ(R, (TRect{30, 40, 350, 240}));
    // The editor's own placing is no user resize.
    Editor->SetPosition(50, 60);
    // Size changes are told at idle, so only after this call do the empty events prove anything.
    Plugin().Idle();
    EXPECT_TRUE(Host.Events.empty());

    Editor->Show(false);
    EXPECT_FALSE(IsWindowVisible(Editor->GetWindowHandle()));
    Editor->Close();
    EXPECT_FALSE(Editor->IsOpen);
    EXPECT_EQ(Editor->GetWindowHandle(), nullptr);
    // Moving, idling and hiding caused no call to the view. Closing detaches it but does not
    // destroy it; that is left to the unload.
    EXPECT_EQ(ViewCalls(), TFakeCallList{"View.removed"});
}

TEST_F(VST3Editor, AViewRefusingToAttachLeavesTheEditorClosedWithItsPanel)
{
    // The fake's views read this configuration while they run, so a change after loading still
    // takes effect.
    Fake.Config.View.AttachResult = kResultFalse;
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    EXPECT_FALSE(Editor->IsOpen);
    EXPECT_NE(Editor->MyPanel, nullptr);
    ViewCalls();
    Editor->Close();
    // The view was never attached, so Close must not call removed on it.
    EXPECT_TRUE(ViewCalls().empty());
    EXPECT_NE(Editor->MyPanel, nullptr);
}

TEST_F(VST3Editor, UnloadingThePluginClosesTheEditorAndDropsTheView)
{
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    ASSERT_TRUE(Editor->IsOpen);
    ViewCalls();
    Plugin().UnloadPlugin(true);
    // The frame is taken away after detaching and before the view is released, so the view is not
    // left with a pointer to a frame that may go.
    EXPECT_EQ(ViewCalls(), (TFakeCallList{"View.removed", "View.setFrame nil", "View.destroyed"}));
    EXPECT_EQ(Editor->View, nullptr);
    EXPECT_FALSE(Editor->IsOpen);
}

TEST_F(VST3Editor, ResizesByThePluginOrTheUserAreToldAtTheNextIdle)
{
    Editor->Open(nullptr, MakeParent(), 10, 10, false);
    ASSERT_TRUE(Editor->IsOpen);
    ViewCalls();
    // Plays the plugin asking for a new size. The panel keeps its corner and grows to 10 + 400 and
    // 10 + 250, then the view is told the size through onSize.
    EXPECT_EQ(View().AskForSize(400, 250), kResultOk);
    TRect R;
    GetWindowRect(Editor->GetWindowHandle(), R);
    EXPECT_EQ(R, (TRect{10, 10, 410, 260}));
    EXPECT_EQ(Editor->Width, 400);
    EXPECT_EQ(ViewCalls(), TFakeCallList{"View.onSize 400x250"});
    EXPECT_TRUE(Plugin().BeenIdled);
    Plugin().Idle();
    EXPECT_EQ(Host.Events, std::vector<std::string>{"EditorChange 0"});
    // The change is told once; a second idle has nothing more to report.
    Plugin().Idle();
    EXPECT_EQ(Host.Events.size(), 1u);

    // The user's resize of the panel.
    Editor->MyPanel->SetBounds(10, 10, 200, 100);
    EXPECT_TRUE(Plugin().BeenIdled);
}

TEST_F(VST3Editor, AViewWithoutOurPlatformTypeIsDroppedAndTheEditorNotImplemented)
{
    Fake.Config.View.SupportsPlatform = false;
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    EXPECT_FALSE(Editor->IsOpen);
    EXPECT_FALSE(Editor->Implemented);
    EXPECT_EQ(Editor->View, nullptr);
    EXPECT_EQ(Editor->MyPanel, nullptr);
    // The platform type is asked first, so a refused view sees no scale, frame or attach call, and
    // no panel is made for it.
    EXPECT_EQ(ViewCalls(), (TFakeCallList{"View.isPlatformTypeSupported X11EmbedWindowID", "View.destroyed"}));
}

TEST_F(VST3Editor, KeysReachTheViewWithTheirCharacterCodeAndModifiers)
{
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    ViewCalls();
    // The character depends on the keyboard translation, so it is taken from the same function
    // instead of being fixed here.
    const char A = Plugin().VirtualKeyToAscii('A', ssCtrl | ssShift);
    EXPECT_TRUE(Plugin().KeyDown('A', ssCtrl | ssShift));
    EXPECT_TRUE(Plugin().KeyUp(VK_F5, ssAlt));
    // 'A' keeps its code 65, with Ctrl and Shift as 8 + 1 = 9. F5 has no character, so it sends 0,
    // with code 44 (F1 is 40) and 2 for Alt.
    EXPECT_EQ(ViewCalls(), (TFakeCallList{"View.onKeyDown " + std::to_string(int(uint8_t(A))) + " 65 9",
                                          "View.onKeyUp 0 44 2"}));
}

TEST_F(VST3Editor, AKeyForAFocusedEditOfThePluginsWindowStaysThere)
{
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    TWndClass Class;
    if (!GetClassInfo("RichEdit20W", Class)) {
        Class.lpszClassName = "RichEdit20W";
        Class.lpfnWndProc = DefWindowProc;
        RegisterClass(Class);
    }
    HWND Field = CreateWindowEx(0, "RichEdit20W", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                Editor->GetWindowHandle(), 0, nullptr, nullptr);
    SetFocus(Field);
    // Without the focus on the field, the refusal below would not test what it is meant to.
    ASSERT_EQ(GetFocus(), Field);
    ViewCalls();
    EXPECT_FALSE(Plugin().KeyDown('A', 0));
    EXPECT_TRUE(ViewCalls().empty());
}

TEST(VST3Keys, KeyCodesFollowTheTable)
{
    // Windows key, VST3 code.
    const std::vector<std::pair<uint16_t, int32_t>> Cases = {
        {8, 1},    {9, 2},    {12, 3},   {13, 4},   {16, 54},  {17, 55},  {19, 5},   {27, 6},   {32, 7},
        {33, 15},  {34, 16},  {35, 9},   {36, 10},  {37, 11},  {40, 14},  {41, 17},  {42, 18},  {44, 20},
        {45, 21},  {47, 23},  {93, 58},  {96, 24},  {105, 33}, {106, 34}, {111, 39}, {112, 40}, {123, 51},
        {144, 52}, {145, 53}, {174, 64}, {175, 63}, {176, 62}, {177, 61}, {178, 60}, {179, 59},
        // Any other key keeps its code: letters, digits, Alt, F13, print's neighbour 43.
        {'A', 'A'}, {'7', '7'}, {18, 18}, {124, 124}, {43, 43}, {0x1FF, 0x1FF},
    };
    for (const auto& [Key, Code] : Cases)
        EXPECT_EQ(VST3KeyCode(Key), Code) << Key;
}

TEST(VST3Keys, ControlsOfTheseClassesKeepTheirKeys)
{
    for (const char* Name : {"TQuickEdit", "EDIT", "Button", "ScrollBar", "ComboBox", "listbox"})
        EXPECT_TRUE(ClassKeepsKeys(Name)) << Name;
    // The whole class name has to match: "TButton" and "ComboBoxEx32" contain listed names but do
    // not count.
    for (const char* Name : {"VelvonaControl", "TButton", "ComboBoxEx32", ""})
        EXPECT_FALSE(ClassKeepsKeys(Name)) << Name;
}

TEST_F(VST3Editor, TheWheelGoesToTheViewsInOrderUntilOneTakesIt)
{
    auto* Second = new TVST3Editor(Fake.Plugin.get());
    Plugin().AddEditor(Second);
    Editor->Open(nullptr, MakeParent(), 0, 0, false);
    // Uses the existing Parent, since a second MakeParent would overwrite the handle and TearDown
    // would miss the first window.
    Second->Open(nullptr, Parent, 0, 0, false);
    ViewCalls();
    // Neither takes it.
    EXPECT_FALSE(Plugin().SendMousewheel(240));
    // The distance is passed in notches of 120, so 240 becomes 2. Both views refuse, so both are
    // asked.
    EXPECT_EQ(ViewCalls(), (TFakeCallList{"View.onWheel 2", "View.onWheel 2"}));
    Fake.Config.View.WheelResult = kResultOk;
    EXPECT_TRUE(Plugin().SendMousewheel(-60));
    // Both views now accept, but the first one takes the wheel and the second is not asked. -60 is
    // half a notch backwards.
    EXPECT_EQ(ViewCalls(), TFakeCallList{"View.onWheel -0.5"});
}

TEST(VST3EditorNoView, WithoutAViewKeysAndTheWheelAreNotTaken)
{
    TVST3InProcessPlugin Fake(nullptr, RecordFakeCall);
    Fake.Plugin->AddEditor(new TVST3Editor(Fake.Plugin.get()));
    EXPECT_FALSE(Fake.Plugin->KeyDown('A', 0));
    EXPECT_FALSE(Fake.Plugin->SendMousewheel(120));
    // This plugin has no editor at all, which must end the same way as an editor without a view.
    TVST3InProcessPlugin Bare;
    EXPECT_FALSE(Bare.Plugin->KeyUp('A', 0));
}

} // namespace
