// A bridged plugin's editor through the real bridge program, without a desktop: external
// editors in the program's own window with a placeholder here, embedded ones that find no
// window to draw into, and a program that went away.
#include <signal.h>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include "Units/host/BridgedPluginEditor.h"
#include "Units/host/tests/BridgedPluginKit.h"
#include "Units/host/tests/plugins/EditorView.h"
#include "Units/host/tests/plugins/VST2Vendor.h"
#include "platform/win/ByteOrder.h"
#include "testing/ScopedOverride.h"

namespace {

using namespace vntest;

// What the editor does with its placeholder, and its button.
struct TPlaceholderLog {
    int Made = 0;
    int Attached = 0;
    int Detached = 0;
    bool Visible = true;
    std::function<void()> Press;
};

class TRecordingPlaceholder : public TBridgedEditorPlaceholder {
public:
    explicit TRecordingPlaceholder(TPlaceholderLog& SetLog) : Log(SetLog) {}
    void AttachTo(TWinControl*, HWND) override { ++Log.Attached; }
    void Detach() override { ++Log.Detached; }
    void SetPanelVisible(bool Visible) override { Log.Visible = Visible; }
    int32_t PanelWidth() override { return 320; }
    int32_t PanelHeight() override { return 90; }

private:
    TPlaceholderLog& Log;
};

class BridgedEditor : public ::testing::Test {
protected:
    // The program's windows stay off any desktop the test runs on.
    TScopedEnv Platform{"VELVONA_PLATFORM", "headless"};
    TUseBridgeFolder Folder;
    TBridgedHost Host;
    TPlaceholderLog Placeholders;
    TScopedOverride<TBridgedEditorPlaceholderMaker> Maker{
        MakeBridgedEditorPlaceholder, [this](std::function<void()> OnShowEditor) {
            ++Placeholders.Made;
            Placeholders.Press = std::move(OnShowEditor);
            return std::make_unique<TRecordingPlaceholder>(Placeholders);
        }};
    TBridgedPlugin Plugin{&Host, TestVSTInfo("EditorEffect"), BridgedBlockProps()};

    TBridgedEditor& Editor()
    {
        EXPECT_EQ(Plugin.GetEditorCount(), 1);
        return *static_cast<TBridgedEditor*>(Plugin.GetEditors(0));
    }
    int32_t Share3(int64_t At) { return int32_t(GetLE32(Plugin.Bridge().PluginInfo + At)); }
    void SetShare3(int64_t At, int32_t Value) { PutLE32(Plugin.Bridge().PluginInfo + At, uint32_t(Value)); }
};

} // namespace

TEST_F(BridgedEditor, AnExternalEditorReopensWhereItWasClosed)
{
    ASSERT_TRUE(Plugin.IsValid);
    EXPECT_TRUE(Plugin.HasEditor);
    TBridgedEditor& E = Editor();
    EXPECT_TRUE(E.Implemented);
    E.Open(nullptr, nullptr, 200, 150, true);
    ASSERT_TRUE(E.IsOpen);
    // The program placed its window there and says so in share 3.
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosLeftAt), 200);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosTopAt), 150);
    EXPECT_EQ(E.Width, 320);
    EXPECT_EQ(E.Height, 90);
    EXPECT_TRUE(Host.Logged("Editor RetrieveProps - left=200 top=150"));
    EXPECT_EQ(Placeholders.Made, 1);
    EXPECT_EQ(Placeholders.Attached, 1);

    E.Close();
    EXPECT_FALSE(E.IsOpen);
    EXPECT_EQ(E.Left, 200);
    EXPECT_EQ(E.Top, 150);
    EXPECT_EQ(Placeholders.Detached, 1);
    EXPECT_EQ(E.DummyForm, nullptr);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosLeftAt), 0);

    E.Open(nullptr, nullptr, 0, 0, true);
    ASSERT_TRUE(E.IsOpen);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosLeftAt), 200);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosTopAt), 150);
    EXPECT_EQ(E.Left, 200);
    EXPECT_EQ(E.Top, 150);
    EXPECT_EQ(Placeholders.Made, 2);
    E.Close();
}

TEST_F(BridgedEditor, ThePlaceholdersButtonBringsTheExternalEditorIntoView)
{
    TBridgedEditor& E = Editor();
    E.Open(nullptr, nullptr, 60, 40, true);
    ASSERT_TRUE(Placeholders.Press);
    // The program writes the window's place anew when it brings it into view.
    SetShare3(BridgePluginInfo::EditorPosLeftAt, -1);
    Placeholders.Press();
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosLeftAt), 60);

    // Hiding an external editor hides the placeholder, not the program's window.
    SetShare3(BridgePluginInfo::EditorPosLeftAt, -1);
    E.Show(false);
    EXPECT_FALSE(Placeholders.Visible);
    EXPECT_FALSE(E.IsVisible);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorPosLeftAt), -1);
    E.Show(true);
    EXPECT_TRUE(Placeholders.Visible);
    E.Close();
}

TEST_F(BridgedEditor, AnEmbeddedEditorWithoutAWindowToDrawIntoStaysClosed)
{
    TBridgedEditor& E = Editor();
    // Windows have no desktop window behind them here: the plugin has nowhere to draw.
    E.Open(nullptr, nullptr, 10, 10, false);
    EXPECT_FALSE(E.IsOpen);
    EXPECT_EQ(E.GetWindowHandle(), nullptr);
    EXPECT_EQ(Placeholders.Made, 0);
    E.Show(false);
    EXPECT_FALSE(E.IsOpen);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorWidthAt), 0);
}

TEST_F(BridgedEditor, ThePluginsNewSizeReachesTheHost)
{
    TBridgedEditor& E = Editor();
    E.Open(nullptr, nullptr, 0, 0, true);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorWidthAt), TestEditorWidth);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorHeightAt), TestEditorHeight);
    Plugin.SendVendorSpecific(TestVendorResizeEditor, (300 << 16) | 180, 0, 0);
    EXPECT_EQ(Host.EditorChanges, 1);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorWidthAt), 300);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorHeightAt), 180);
    // Once closed, the plugin's request finds no editor to size.
    E.Close();
    EXPECT_EQ(Plugin.SendVendorSpecific(TestVendorResizeEditor, (100 << 16) | 100, 0, 0), 0);
    EXPECT_EQ(Host.EditorChanges, 1);
    EXPECT_EQ(Share3(BridgePluginInfo::EditorWidthAt), 300);
}

TEST_F(BridgedEditor, AProgramThatIsGoneIsSentNothingAndShare3KeepsItsValues)
{
    TBridgedEditor& E = Editor();
    E.Open(nullptr, nullptr, 200, 150, true);
    ASSERT_EQ(kill(PidOf(Plugin.BridgeProcessHandle), SIGKILL), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Plugin.IsValid; }));
    const uint8_t* Info = Plugin.Bridge().PluginInfo;
    ASSERT_NE(Info, nullptr);
    const std::vector<uint8_t> Before(Info, Info + BridgePluginInfo::VendorNameAt);
    E.Invalidate();
    E.Close();
    EXPECT_EQ(E.Left, 200);
    EXPECT_EQ(E.Top, 150);
    E.Open(nullptr, nullptr, 0, 0, false);
    EXPECT_FALSE(E.IsOpen);
    EXPECT_EQ(std::vector<uint8_t>(Info, Info + BridgePluginInfo::VendorNameAt), Before);
}
