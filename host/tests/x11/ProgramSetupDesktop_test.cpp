// The settings reset from the desktop's menu entry: the program asks in its own box, and only a
// yes empties the settings and runs the full set-up.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "host/tests/ProgramRun.h"
#include "host/tests/x11/DesktopWindows.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"

namespace program_setup_desktop_test {

using namespace programtest;

// Gives the whole file byte for byte; a file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(ProgramSetupDesktop, TheResetAsksInTheProgramsBoxFirst)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xdotool");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    // Return alone is expected to accept and Tab before it to refuse, so the cases also fix which
    // button has the focus when the box opens.
    const struct {
        const char* Keys;
        bool Reset;
    } Answers[] = {{"Tab Return", false}, {"Return", true}};
    for (const auto& A : Answers) {
        TUserFolders Folders;
        // The stream is a temporary, so the file is flushed and closed before the program starts.
        std::ofstream(Folders.Path("home/user.registry"))
            << "Velvona registry 1\n[Software\\Quorvane\\Velvona 12\\General]\n\"Skin\"=sz:\"Dark\"\nend\n";
        TProgramRun Run(Folders, {"--reset"}, Folders.Path("work"),
                        {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11", "XDG_DATA_HOME=" + Folders.Path("data"),
                         "XDG_CONFIG_HOME=" + Folders.Path("config")});
        unsigned long Box = 0;
        // Box stays 0 until the process has a window with Warning in its title, so no keys go out
        // before the box is up.
        ASSERT_TRUE(AwaitTrue([&] {
            const auto [Id, Title] = TitledWindowOf(Run.Pid());
            Box = Title.find("Warning") != std::string::npos ? Id : 0;
            return Box != 0;
        })) << Run.Errors();
        x11test::RunOnDisplay("xdotool windowfocus --sync " + std::to_string(Box) + " sleep 0.5 key " + A.Keys);
        EXPECT_EQ(Run.Wait(), 1) << Run.Errors();
        const std::string Settings = ReadFile(Folders.Path("home/user.registry"));
        // The seeded Skin value marks the old settings and Program location the full set-up: after
        // a yes the first must be gone and the second there, after a no the reverse.
        EXPECT_EQ(Settings.find("\"Dark\"") == std::string::npos, A.Reset) << Settings;
        EXPECT_EQ(Settings.find("Program location") != std::string::npos, A.Reset) << Settings;
    }
}

} // namespace program_setup_desktop_test
