// A VST3 plugin's editor view on the desktop: the view of the test bundle "Viewer" makes its
// window inside the editor's panel in our window, and in the bridge program embedded in ours
// or in a window of the program's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Units/host/BridgedPluginEditor.h"
#include "Units/host/VST3Editor.h"
#include "Units/host/VST3Panel.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/BridgedPluginKit.h"
#include "Units/host/tests/plugins/EditorView.h"
#include "Units/host/tests/plugins/VST3Fake.h"
#include "platform/win/NativeChildWindows.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace vst3_editor_desktop_test {

using namespace vntest;

// Checks one plugin view along three routes: loaded into this process and drawn in a panel,
// embedded from the bridge program in a native child window, and shown in a window of that
// program. The fixture supplies the top-level window and a host for either kind of plugin, and a
// test fills Plugin or Bridged, not both. Each test opens editor 0, takes the id of an X window
// and compares what xwininfo and a screen pixel show with what was asked for. MakeTop has to come
// first, because the editors need Top as their parent or as the parent of Child.
constexpr char HostClass[] = "VNViewerHostTest";
constexpr TRect TopRect{100, 100, 700, 500};
// Relative to Top, so the editor's corner falls on the screen at 150, 140.
constexpr int32_t PanelLeft = 50, PanelTop = 40;

TAudioPluginInfo ViewerInfo()
{
    TAudioPluginInfo Info;
    Info.Kind = 7;
    Info.GUID = FakeComponentClass;
    // The file name is appended without a separator, so the folder macro has to end in a slash.
    SetAudioPluginText(Info.Filename, std::string(VN_TEST_VST3_PLUGINS) + "Viewer.vst3");
    SetAudioPluginText(Info.Name, "Viewer");
    return Info;
}

HWND MakeWindow(DWORD Style, const TRect& R, HWND Parent)
{
    TWndClass Existing;
    // Later tests in the same process find the class already registered and skip this, as a second
    // registration of the name would fail.
    if (!GetClassInfo(HostClass, Existing)) {
        TWndClass Class;
        Class.lpszClassName = HostClass;
        Class.lpfnWndProc = DefWindowProc;
        RegisterClass(Class);
    }
    return CreateWindowEx(0, HostClass, u"Host", Style, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Parent, 0,
                          nullptr, nullptr);
}

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// The test editor's colour at a point of the screen, once it is drawn.
bool ShowsEditorColour(int32_t X, int32_t Y)
{
    // The right and bottom edges are exclusive, so this reads one pixel. A shot that comes back
    // empty counts as not drawn yet and is tried again until the wait runs out.
    return x11test::PumpUntil([&] {
        const std::vector<uint32_t> Shot = x11test::Screenshot({X, Y, X + 1, Y + 1});
        return Shot.size() == 1 && Shot[0] == TestEditorColour;
    });
}

class VST3EditorDesktop : public ::testing::Test {
protected:
    // Returns void because ASSERT_NE needs it. The wait makes sure that Top has its X window
    // before an editor is opened in it.
    void MakeTop()
    {
        Top = MakeWindow(WS_POPUP | WS_VISIBLE, TopRect, nullptr);
        ASSERT_NE(x11test::AwaitXWindow(Top), 0u);
    }
    // Both plugins are released before Top, so an editor left open by a failed test does not lose
    // its parent window first. Resetting the unused pointer does nothing.
    void TearDown() override
    {
        Plugin.reset();
        Bridged.reset();
        if (Top)
            DestroyWindow(Top);
    }

    HWND Top = nullptr;
    TBaseAudioPluginHost Host;
    std::unique_ptr<TVST3Plugin> Plugin;
    TUseBridgeFolder Folder;
    TBridgedHost BridgedHost;
    // Declared after the folder and the host it is built with, so it would be destroyed before
    // them even without TearDown.
    std::unique_ptr<TBridgedPlugin> Bridged;
};

TEST_F(VST3EditorDesktop, TheViewDrawsInsideThePanelInOurWindow)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    ASSERT_NO_FATAL_FAILURE(MakeTop());
    const TAudioPluginInfo Info = ViewerInfo();
    Plugin = std::make_unique<TVST3Plugin>(&Host, &Info, BridgedBlockProps());
    ASSERT_TRUE(Plugin->IsValid);
    ASSERT_TRUE(Plugin->HasEditor);
    auto* Editor = static_cast<TVST3Editor*>(Plugin->GetEditors(0));
    Editor->Open(nullptr, Top, PanelLeft, PanelTop, false);
    ASSERT_TRUE(Editor->IsOpen);
    // The panel has an X window of its own between Top and the view. The view's window is expected
    // as its one child.
    const unsigned long PanelId = Editor->MyPanel->NativeWindow();
    ASSERT_NE(PanelId, 0u);
    EXPECT_TRUE(x11test::PumpUntil(
        [&] { return Has(x11test::RunOnWindow("xwininfo -tree -id", PanelId), "1 child"); }));
    EXPECT_TRUE(ShowsEditorColour(TopRect.Left + PanelLeft + 10, TopRect.Top + PanelTop + 10));
    Editor->Close();
    // Closing must also clear the picture: the same pixel, 160, 150, has to lose the editor's
    // colour. That takes a repaint, so it is awaited.
    EXPECT_TRUE(x11test::PumpUntil([&] {
        const std::vector<uint32_t> Shot =
            x11test::Screenshot({TopRect.Left + PanelLeft + 10, TopRect.Top + PanelTop + 10,
                                 TopRect.Left + PanelLeft + 11, TopRect.Top + PanelTop + 11});
        return Shot.size() == 1 && Shot[0] != TestEditorColour;
    }));
}

TEST_F(VST3EditorDesktop, ThroughTheBridgeProgramTheViewDrawsEmbeddedInOurWindow)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    ASSERT_NO_FATAL_FAILURE(MakeTop());
    // Made 400 by 300, larger than the view, so that the size checks below can tell the view's own
    // size from the child's.
    HWND Child = MakeWindow(WS_CHILD | WS_VISIBLE, {PanelLeft, PanelTop, PanelLeft + 400, PanelTop + 300}, Top);
    MakeNativeChildWindow(Child);
    const unsigned long ChildId = x11test::AwaitXWindow(Child);
    ASSERT_NE(ChildId, 0u);
    Bridged = std::make_unique<TBridgedPlugin>(&BridgedHost, ViewerInfo(), BridgedBlockProps());
    ASSERT_TRUE(Bridged->IsValid);
    ASSERT_TRUE(Bridged->HasEditor);
    auto* Editor = static_cast<TBridgedEditor*>(Bridged->GetEditors(0));
    // The position is relative to Child, which already stands at the panel's place. The view
    // therefore lands on the same screen spot as in the test without the bridge.
    Editor->Open(nullptr, Child, 0, 0, false);
    ASSERT_TRUE(Editor->IsOpen);
    const uint64_t ViewId = reinterpret_cast<uintptr_t>(Editor->GetWindowHandle());
    ASSERT_NE(ViewId, 0u);
    // The view's own 320 by 200 must come through the bridge, not the 400 by 300 of the window
    // around it.
    EXPECT_EQ(Editor->Width, 320);
    EXPECT_EQ(Editor->Height, 200);
    char Hex[24];
    std::snprintf(Hex, sizeof Hex, "0x%lx", static_cast<unsigned long>(ViewId));
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), Hex));
    EXPECT_TRUE(ShowsEditorColour(TopRect.Left + PanelLeft + 10, TopRect.Top + PanelTop + 10));
    Editor->Close();
    // Hex still holds the id formatted before Close, so this looks for the very window that was
    // embedded.
    EXPECT_FALSE(Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), Hex));
}

TEST_F(VST3EditorDesktop, ThroughTheBridgeProgramTheViewDrawsInTheProgramsWindow)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    ASSERT_NO_FATAL_FAILURE(MakeTop());
    Bridged = std::make_unique<TBridgedPlugin>(&BridgedHost, ViewerInfo(), BridgedBlockProps());
    ASSERT_TRUE(Bridged->IsValid);
    auto* Editor = static_cast<TBridgedEditor*>(Bridged->GetEditors(0));
    // With true the position is one on the screen, not one inside Top, as the check for 300 below
    // shows.
    Editor->Open(nullptr, Top, 300, 200, true);
    ASSERT_TRUE(Editor->IsOpen);
    const uint64_t ViewId = reinterpret_cast<uintptr_t>(Editor->GetWindowHandle());
    ASSERT_NE(ViewId, 0u);
    const std::string Info = x11test::RunOnWindow("xwininfo -id", ViewId);
    EXPECT_TRUE(Has(Info, "Absolute upper-left X:  300")) << Info;
    // Below the frame's caption.
    EXPECT_TRUE(ShowsEditorColour(310, 300));
    Editor->Close();
}

} // namespace vst3_editor_desktop_test
