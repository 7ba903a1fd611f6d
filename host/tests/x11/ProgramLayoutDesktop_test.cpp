// The window layout of the screen on a desktop with a window manager: a tool bar the user drags
// into the bottom dock site is still there when the program starts again (the picture of that
// start is kept in the build folder for review).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/tests/ProgramRun.h"
#include "host/tests/x11/DesktopWindows.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/GoldenPng.h"
#include "testing/OutsideTools.h"

namespace program_layout_desktop_test {

using namespace programtest;

const TRect FullScreen{0, 0, 1920, 1080};
// The layout of this screen at 96 pixels per inch, its tool bars in rows of 41 pixels.
const std::string ToolbarsKey = "[Software\\Quorvane\\Velvona 12\\Windows\\1920x1080x0\\Toolbars\\41\\";

// A value of the settings hive's key, as the file writes it ("sz:\"…\"", "dword:…"); empty when
// the key or the value is not there.
std::string HiveValue(const TUserFolders& Folders, const std::string& Key, const std::string& Name)
{
    std::ifstream In(Folders.Path("home/user.registry"));
    std::string Line;
    bool InKey = false;
    while (std::getline(In, Line)) {
        if (Line.starts_with("["))
            InKey = Line == Key;
        else if (InKey && Line.starts_with("\"" + Name + "\"="))
            return Line.substr(Name.size() + 3);
    }
    return {};
}

int32_t HiveNumber(const TUserFolders& Folders, const std::string& Key, const std::string& Name)
{
    // The layout keeps its numbers as texts.
    const std::string Value = HiveValue(Folders, Key, Name);
    return Value.starts_with("sz:\"") ? std::stoi(Value.substr(4)) : -1;
}

class TDesktopRun {
public:
    TDesktopRun(const TUserFolders& Folders, const std::string& Display)
        : Run(Folders, {}, Folders.Path("work"), {"DISPLAY=" + Display, "VELVONA_PLATFORM=x11"})
    {
        // The main window by its caption: the channel rack's window may come first.
        AwaitTrue([&] { return (Window = TitledWindowOf(Run.Pid(), "Velvona").first) != 0; }, 30000);
    }
    // Maximized over the whole screen, painted, and the same picture twice running.
    std::vector<uint32_t> SettledScreen()
    {
        std::vector<uint32_t> Screen;
        EXPECT_TRUE(AwaitTrue([&] {
            if (XWindowRect(Window) != FullScreen)
                return false;
            std::vector<uint32_t> Now = x11test::BlendedScreenshot(FullScreen);
            const bool Same = !Now.empty() && Now == Screen;
            Screen = std::move(Now);
            return Same;
        }, 30000)) << Run.Errors() << x11test::RunOnDisplay("wmctrl -l -p -G");
        return Screen;
    }
    int Close()
    {
        x11test::RunOnDisplay("wmctrl -i -c " + std::to_string(Window));
        return Run.Wait();
    }

    TProgramRun Run;
    unsigned long Window = 0;
};

std::vector<uint32_t> Rows(const std::vector<uint32_t>& Screen, int32_t From, int32_t To)
{
    return {Screen.begin() + From * 1920, Screen.begin() + To * 1920};
}

TEST(ProgramLayoutDesktop, ABarDraggedIntoTheBottomSiteIsThereAfterARestart)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xwininfo", "xdotool");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TUserFolders Folders;
    const std::string Bar = ToolbarsKey + "CPUToolBar]";
    {
        // The first start's arrangement, as the program keeps it.
        TDesktopRun First(Folders, X11->Display);
        ASSERT_NE(First.Window, 0u) << First.Run.Errors();
        First.SettledScreen();
        ASSERT_EQ(First.Close(), 0) << First.Run.Errors();
    }
    ASSERT_EQ(HiveValue(Folders, Bar, "Parent"), "sz:\"TopDockSite\"");
    // The maximized window's client, and its top site, start at the screen's corner.
    const int32_t Left = HiveNumber(Folders, Bar, "Left"), Top = HiveNumber(Folders, Bar, "Top");
    ASSERT_GE(Left, 0);
    std::vector<uint32_t> Before;
    {
        TDesktopRun Second(Folders, X11->Display);
        ASSERT_NE(Second.Window, 0u) << Second.Run.Errors();
        Before = Second.SettledScreen();
        // By its grip, down to the screen's foot, where the empty bottom site lies.
        const std::string Grip = std::to_string(Left + 4) + " " + std::to_string(Top + 10);
        x11test::RunOnDisplay("xdotool mousemove " + Grip + " mousedown 1 sleep 0.3 mousemove 400 600 sleep 0.3 "
                              "mousemove 300 1070 sleep 0.3 mousemove 304 1074 sleep 0.5 mouseup 1");
        Second.SettledScreen();
        ASSERT_EQ(Second.Close(), 0) << Second.Run.Errors();
    }
    ASSERT_EQ(HiveValue(Folders, Bar, "Parent"), "sz:\"BottomDockSite\"");

    TDesktopRun Third(Folders, X11->Display);
    ASSERT_NE(Third.Window, 0u) << Third.Run.Errors();
    const std::vector<uint32_t> After = Third.SettledScreen();
    std::vector<uint32_t> Opaque = After;
    for (uint32_t& P : Opaque)
        P |= 0xFF000000;
    std::ofstream("layout-restart-bottom-bar.png", std::ios::binary)
        << EncodePng(reinterpret_cast<const uint8_t*>(Opaque.data()), 1920 * 4, 1920, 1080);
    // The bottom site's row shows the bar; the top row lost it.
    EXPECT_NE(Rows(After, 1080 - 38, 1080), Rows(Before, 1080 - 38, 1080));
    EXPECT_NE(Rows(After, Top, Top + 10), Rows(Before, Top, Top + 10));
    ASSERT_EQ(Third.Close(), 0) << Third.Run.Errors();
    EXPECT_EQ(HiveValue(Folders, Bar, "Parent"), "sz:\"BottomDockSite\"") << "restored before it was kept again";
}

} // namespace program_layout_desktop_test
