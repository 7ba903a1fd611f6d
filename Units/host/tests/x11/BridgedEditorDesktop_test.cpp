// A bridged plugin's editor on the desktop, through the real bridge program: embedded into a
// native child window of ours, and external in a window of the program's own.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Units/gui/tests/x11/ScreenPicture.h"
#include "Units/host/BridgedPluginEditor.h"
#include "Units/host/tests/BridgedPluginKit.h"
#include "Units/host/tests/plugins/EditorView.h"
#include "Units/host/tests/plugins/VST2Vendor.h"
#include "platform/win/Messages.h"
#include "platform/win/NativeChildWindows.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace bridged_editor_desktop_test {

using namespace vntest;

// Runs a bridged plugin's editor against a real X server and judges it from outside, by the text
// of xwininfo and by single screen pixels, as well as by the editor's own fields. The fixture
// makes the host windows, then starts the plugin and fetches its editor. The tests open that
// editor inside Child (last argument false) or as a window of its own (true). Results that arrive
// from the other process or through queued messages are awaited by pumping messages, while the
// rest must hold as soon as the call returns.
constexpr char HostClass[] = "VNEditorHostTest";
// In screen coordinates, while ChildRect is relative to Top. Top is a popup without a frame, so
// the child's corner lies on the screen at 150, 140 (100 + 50, 100 + 40).
constexpr TRect TopRect{100, 100, 600, 500};
constexpr TRect ChildRect{50, 40, 350, 240};

HWND MakeWindow(DWORD Style, const TRect& R, HWND Parent)
{
    TWndClass Existing;
    // The class outlives a single test, and registering the same name twice fails, so only the
    // first call in the process registers it.
    if (!GetClassInfo(HostClass, Existing)) {
        TWndClass Class;
        Class.lpszClassName = HostClass;
        Class.lpfnWndProc = DefWindowProc;
        RegisterClass(Class);
    }
    // TRect holds edges but creation wants a size: ChildRect 50, 40, 350, 240 becomes a window of
    // 300 by 200 at 50, 40.
    return CreateWindowEx(0, HostClass, u"Host", Style, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Parent, 0,
                          nullptr, nullptr);
}

// Writes an id the way xwininfo prints it, in lower-case hex after 0x without leading zeros, so
// that Has can find it in that text.
std::string Hex(uint64_t Id)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "0x%lx", static_cast<unsigned long>(Id));
    return Text;
}

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// A top-level window with a native child for the editor, and the plugin in the bridge program.
class BridgedEditorDesktop : public ::testing::Test {
protected:
    // The order counts: Child needs Top as its parent, and it must be made native before its own X
    // window can be awaited.
    void MakeWindows()
    {
        Top = MakeWindow(WS_POPUP | WS_VISIBLE, TopRect, nullptr);
        Child = MakeWindow(WS_CHILD | WS_VISIBLE, ChildRect, Top);
        MakeNativeChildWindow(Child);
        ChildId = x11test::AwaitXWindow(Child);
    }
    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    // Without that they would go on with a null Editor.
    void Open(const TAudioPluginInfo& Info = TestVSTInfo("EditorEffect"))
    {
        MakeWindows();
        Plugin = std::make_unique<TBridgedPlugin>(&Host, Info, BridgedBlockProps());
        ASSERT_TRUE(Plugin->IsValid);
        Editor = static_cast<TBridgedEditor*>(Plugin->GetEditors(0));
    }
    // The plugin goes first, while the window its editor may still sit in exists. Top is null if a
    // test stopped before making its windows.
    void TearDown() override
    {
        Plugin.reset();
        if (Top)
            DestroyWindow(Top);
    }

    TUseBridgeFolder Folder;
    TBridgedHost Host;
    HWND Top = nullptr, Child = nullptr;
    unsigned long ChildId = 0;
    std::unique_ptr<TBridgedPlugin> Plugin;
    TBridgedEditor* Editor = nullptr;
};

TEST_F(BridgedEditorDesktop, AnEmbeddedEditorDrawsInsideOurChildWindow)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NE(ChildId, 0u);
    Editor->Open(nullptr, Child, 0, 0, false);
    ASSERT_TRUE(Editor->IsOpen);
    const uint64_t EditorId = reinterpret_cast<uintptr_t>(Editor->GetWindowHandle());
    ASSERT_NE(EditorId, 0u);
    EXPECT_EQ(Editor->Width, TestEditorWidth);
    EXPECT_EQ(Editor->Height, TestEditorHeight);
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), Hex(EditorId)));
    // The plugin's colour at the child's place on the screen.
    const int32_t X = TopRect.Left + ChildRect.Left + 10, Y = TopRect.Top + ChildRect.Top + 10;
    // Kept outside the lambda so that a failure can print the last colour seen. The pixel read is
    // 160, 150, ten pixels inside the child's corner.
    std::vector<uint32_t> Shot;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Shot = x11test::Screenshot({X, Y, X + 1, Y + 1});
        return Shot.size() == 1 && Shot[0] == TestEditorColour;
    })) << std::hex << (Shot.empty() ? 0 : Shot[0]);

    // Neither Show is followed by pumping, so the X server must already know the new state when
    // the call returns.
    Editor->Show(false);
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -id", EditorId), "IsUnMapped"));
    Editor->Show(true);
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -id", EditorId), "IsViewable"));

    // The plugin's own new size reaches the editor here.
    Plugin->SendVendorSpecific(TestVendorResizeEditor, (300 << 16) | 180, 0, 0);
    // The message packed the width into the high 16 bits and the height into the low ones, here
    // 300 and 180. The fields change only once the plugin's request has come back, hence the wait.
    EXPECT_TRUE(x11test::PumpUntil([&] { return Editor->Width == 300 && Editor->Height == 180; }));
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -id", EditorId), "Width: 300"));

    Editor->Close();
    // EditorId was taken while the editor was open, so the search does not depend on what the
    // handle is after Close.
    EXPECT_FALSE(Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), Hex(EditorId)));
}

TEST_F(BridgedEditorDesktop, AnExternalEditorIsTheProgramsWindowAndKeepsItsPlace)
{
    VN_REQUIRE_X11("xwininfo");
    ASSERT_NO_FATAL_FAILURE(Open());
    Editor->Open(nullptr, Top, 300, 200, true);
    ASSERT_TRUE(Editor->IsOpen);
    const uint64_t EditorId = reinterpret_cast<uintptr_t>(Editor->GetWindowHandle());
    ASSERT_NE(EditorId, 0u);
    // The plugin's window sits in a top-level window that is not ours.
    const std::string Info = x11test::RunOnWindow("xwininfo -id", EditorId);
    EXPECT_TRUE(Has(Info, "Absolute upper-left X:  300")) << Info;
    EXPECT_TRUE(Has(Info, "Absolute upper-left Y:  200")) << Info;
    EXPECT_FALSE(Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), Hex(EditorId)));
    Editor->Close();
    // Opened again at 0, 0, yet expected at 300: an external editor returns to its earlier place
    // and not to the one passed in.
    Editor->Open(nullptr, Top, 0, 0, true);
    // The handle is read afresh, since the second opening need not give the same X window.
    const uint64_t Again = reinterpret_cast<uintptr_t>(Editor->GetWindowHandle());
    ASSERT_NE(Again, 0u);
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -id", Again), "Absolute upper-left X:  300"));
    Editor->Close();
}

TEST_F(BridgedEditorDesktop, AProgramKilledWithItsEditorEmbeddedLeavesOurWindowEmpty)
{
    VN_REQUIRE_X11("xwininfo");
    ASSERT_NO_FATAL_FAILURE(Open());
    Editor->Open(nullptr, Child, 0, 0, false);
    ASSERT_TRUE(Editor->IsOpen);
    // SIGKILL cannot be caught, so the program gets no chance to close its editor or say goodbye.
    ASSERT_EQ(kill(PidOf(Plugin->BridgeProcessHandle), SIGKILL), 0);
    // The disconnect is handed to this thread through its synchronize queue.
    ASSERT_TRUE(vntest::PumpUntil([&] { return !Plugin->IsValid; }));
    EXPECT_TRUE(IsWindow(Child));
    // The X server destroys a client's windows once its connection ends, which happens in its own
    // time, so the empty tree is awaited.
    EXPECT_TRUE(x11test::PumpUntil(
        [&] { return Has(x11test::RunOnWindow("xwininfo -tree -id", ChildId), "0 children"); }));
    // Closing with the program already gone must still return and leave our own child window
    // mapped.
    Editor->Close();
    EXPECT_TRUE(Has(x11test::RunOnWindow("xwininfo -id", ChildId), "IsViewable"));
}

TEST_F(BridgedEditorDesktop, OurNativeChildWindowFollowsItsPlaceAndItsParents)
{
    VN_REQUIRE_X11("xwininfo");
    MakeWindows();
    ASSERT_NE(ChildId, 0u);
    // Polls until xwininfo reports the given text for the child. Each round invalidates Top and
    // its children first, so there is painting to do while messages are pumped.
    auto Shown = [&](const char* State) {
        return x11test::PumpUntil([&] {
            RedrawWindow(Top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            return Has(x11test::RunOnWindow("xwininfo -id", ChildId), State);
        });
    };
    EXPECT_TRUE(Shown("Relative upper-left X:  50"));
    // The X position is relative to the parent's window, so 80 is expected and not 180, the place
    // on the screen.
    MoveWindow(Child, 80, 60, 200, 100, true);
    EXPECT_TRUE(Shown("Relative upper-left X:  80"));
    EXPECT_TRUE(Shown("Width: 200"));
    ShowWindow(Child, SW_HIDE);
    EXPECT_TRUE(Shown("IsUnMapped"));
    ShowWindow(Child, SW_SHOWNA);
    EXPECT_TRUE(Shown("IsViewable"));
    // Hidden with its top-level window, and back with it.
    ShowWindow(Top, SW_HIDE);
    EXPECT_TRUE(Shown("IsUn")); // unmapped or unviewable
    ShowWindow(Top, SW_SHOWNA);
    EXPECT_TRUE(Shown("IsViewable"));
}

// Reviewed by a person, not compared: a real plugin's own editor, embedded.
TEST_F(BridgedEditorDesktop, ARealPluginsEditorEmbedded)
{
    VN_REQUIRE_X11("xwininfo", "xwd");
    VN_REQUIRE_FILES("/usr/lib/vst/3BandEQ-vst.so");
    // The assertions in Open apply here too, with this plugin in place of the default test effect.
    ASSERT_NO_FATAL_FAILURE(Open(VSTInfo("/usr/lib/vst/3BandEQ-vst.so")));
    ASSERT_TRUE(Plugin->HasEditor);
    Editor->Open(nullptr, Child, 0, 0, false);
    ASSERT_TRUE(Editor->IsOpen);
    EXPECT_GT(Editor->Width, 0);
    // Our window takes the editor's size, as a plugin window does.
    MoveWindow(Child, ChildRect.Left, ChildRect.Top, Editor->Width, Editor->Height, true);
    // Its first frames come from its idle calls.
    x11test::PumpUntil([] { return false; }, 1500);
    // In screen coordinates, starting at 150, 140 and as large as the editor, which is the size
    // Child was just given.
    const TRect Area{TopRect.Left + ChildRect.Left, TopRect.Top + ChildRect.Top,
                     TopRect.Left + ChildRect.Left + Editor->Width, TopRect.Top + ChildRect.Top + Editor->Height};
    KeepScreenPicture(Area, "bridged-3bandeq-embedded.png");
    Editor->Close();
}

} // namespace bridged_editor_desktop_test
