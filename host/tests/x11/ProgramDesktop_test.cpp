#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "host/tests/ProgramRun.h"
#include "host/tests/x11/DesktopWindows.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace program_desktop_test {

using namespace programtest;

// As a new user would: the run command's program on a desktop with a window manager, settings
// empty, audio null. Its main window maps and shows something; the window manager's close
// ends the program cleanly.
TEST(ProgramDesktop, TheMainWindowMapsAndTheWindowManagerClosesIt)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xwininfo", "xwd");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TUserFolders Folders;
    TProgramRun Run(Folders, {}, Folders.Path("work"), {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11"});
    unsigned long Window = 0;
    ASSERT_TRUE(AwaitTrue([&] { return (Window = TitledWindowOf(Run.Pid()).first) != 0; }, 30000)) << Run.Errors();

    TRect Area;
    std::vector<uint32_t> Pixels;
    // Painted once it is mapped: more than one colour inside its frame.
    EXPECT_TRUE(AwaitTrue([&] {
        Area = XWindowRect(Window);
        Pixels = x11test::Screenshot(Area);
        return std::set<uint32_t>(Pixels.begin(), Pixels.end()).size() > 1;
    })) << Run.Errors();
    EXPECT_GT(Area.Right - Area.Left, 400);

    x11test::RunOnDisplay("wmctrl -i -c " + std::to_string(Window));
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
    EXPECT_TRUE(Folders.SocketsGone());
}

} // namespace program_desktop_test
