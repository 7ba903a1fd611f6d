#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "host/tests/ProgramRun.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace program_desktop_test {

using namespace programtest;

// The window wmctrl lists for a process: its id, 0 when it has none.
unsigned long WindowOfProcess(pid_t Pid)
{
    std::istringstream Lines(x11test::RunOnDisplay("wmctrl -l -p"));
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::istringstream Fields(Line);
        std::string Id, Desktop;
        pid_t Owner = 0;
        if (Fields >> Id >> Desktop >> Owner && Owner == Pid)
            return std::stoul(Id, nullptr, 16);
    }
    return 0;
}

// What the X server knows of a window's place: "X Y W H".
TRect WindowRect(unsigned long Window)
{
    std::istringstream Info(x11test::RunOnWindow("xwininfo -id", Window));
    std::string Line;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    while (std::getline(Info, Line)) {
        std::sscanf(Line.c_str(), "  Absolute upper-left X: %d", &X);
        std::sscanf(Line.c_str(), "  Absolute upper-left Y: %d", &Y);
        std::sscanf(Line.c_str(), "  Width: %d", &W);
        std::sscanf(Line.c_str(), "  Height: %d", &H);
    }
    return {X, Y, X + W, Y + H};
}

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
    ASSERT_TRUE(AwaitTrue([&] { return (Window = WindowOfProcess(Run.Pid())) != 0; }, 30000)) << Run.Errors();

    TRect Area;
    std::vector<uint32_t> Pixels;
    // Painted once it is mapped: more than one colour inside its frame.
    EXPECT_TRUE(AwaitTrue([&] {
        Area = WindowRect(Window);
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
