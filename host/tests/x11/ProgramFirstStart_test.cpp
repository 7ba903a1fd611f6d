// A new user's first start on a desktop with a window manager: the README's run command with the
// demo project, settings empty; once with null audio (its screenshot kept for review), once
// through a JACK server, whose clients see the program's ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/tests/ProgramRun.h"
#include "host/tests/x11/DesktopWindows.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/GoldenPng.h"
#include "testing/JackTestServer.h"
#include "testing/OutsideTools.h"

namespace program_first_start_test {

using namespace programtest;

std::string DemoProject() { return (fs::path(VN_PROGRAM).parent_path() / "Data/Projects/NewStuff.vnp").string(); }

// The window's part on the screen.
TRect WindowArea(unsigned long Window)
{
    const TRect W = XWindowRect(Window);
    const TRect Screen = XWinInfoArea(x11test::RunOnDisplay("xwininfo -root"));
    return {std::max(W.Left, Screen.Left), std::max(W.Top, Screen.Top), std::min(W.Right, Screen.Right),
            std::min(W.Bottom, Screen.Bottom)};
}

// Waits for the program's window to carry the demo's name in its caption: the id.
unsigned long AwaitDemoWindow(const TProgramRun& Run)
{
    unsigned long Window = 0;
    AwaitTrue(
        [&] {
            const auto [Id, Title] = TitledWindowOf(Run.Pid());
            Window = Title.find("NewStuff") != std::string::npos ? Id : 0;
            return Window != 0;
        },
        60000);
    return Window;
}

TEST(ProgramFirstStart, TheDemoOpensInTheMainWindowAndTheWindowManagerClosesIt)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xwininfo");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TUserFolders Folders;
    TProgramRun Run(Folders, {DemoProject()}, Folders.Path("work"), {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11"});
    const unsigned long Window = AwaitDemoWindow(Run);
    ASSERT_NE(Window, 0u) << Run.Errors() << x11test::RunOnDisplay("wmctrl -l -p");

    // Kept in the build folder; a reviewer looks at it and it goes to docs/review/.
    const TRect Area = WindowArea(Window);
    std::vector<uint32_t> Pixels = x11test::BlendedScreenshot(Area);
    for (uint32_t& P : Pixels)
        P |= 0xFF000000;
    const int32_t Width = Area.Right - Area.Left, Height = Area.Bottom - Area.Top;
    ASSERT_EQ(Pixels.size(), size_t(Width) * size_t(Height));
    std::ofstream("first-start-demo.png", std::ios::binary)
        << EncodePng(reinterpret_cast<const uint8_t*>(Pixels.data()), Width * 4, Width, Height);

    x11test::RunOnDisplay("wmctrl -i -c " + std::to_string(Window));
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
}

TEST(ProgramFirstStart, TheJACKDeviceOfTheSettingsPlaysThroughTheServer)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "jackd", "jack_lsp");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    const vntest::TJackTestServer Server("vnfirststart" + std::to_string(getpid()));
    TUserFolders Folders;
    std::ofstream(Folders.Path("home/user.registry")) << "Velvona registry 1\n"
                                                         "[Software\\Quorvane\\Velvona 12\\Devices\\Audio output]\n"
                                                         "\"Device name\"=sz:\"1JACK\"\n"
                                                         "end\n";
    const std::string ServerEnv = "JACK_DEFAULT_SERVER=" + Server.Name;
    TProgramRun Run(Folders, {DemoProject()}, Folders.Path("work"),
                    {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11", "VELVONA_AUDIO=", ServerEnv});
    const unsigned long Window = AwaitDemoWindow(Run);
    ASSERT_NE(Window, 0u) << Run.Errors();
    EXPECT_TRUE(AwaitTrue([&] {
        return vntest::ToolOutput(ServerEnv + " jack_lsp").find("Velvona:playback_1") != std::string::npos;
    })) << vntest::ToolOutput(ServerEnv + " jack_lsp");

    x11test::RunOnDisplay("wmctrl -i -c " + std::to_string(Window));
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
}

} // namespace program_first_start_test
