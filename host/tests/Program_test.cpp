#include <gtest/gtest.h>

#include <sstream>

#include "host/tests/ProgramRun.h"
#include "testing/OutsideTools.h"

namespace program_test {

using namespace programtest;

const std::vector<std::string> Headless{"VELVONA_PLATFORM=headless"};

// One copy runs; a second start with a file from another folder hands it over and ends at once
// with no box; a second start without one is a full program; a termination signal closes each
// as the close button would, and nothing of either is left.
TEST(Program, ASecondStartHandsItsFileOverAndSignalsEndTheRuns)
{
    TUserFolders Folders;
    TProgramRun First(Folders, {}, Folders.Path("work"), Headless);
    ASSERT_TRUE(AwaitTrue([&] { return !Folders.SocketsGone(); })) << First.Errors();

    TProgramRun Handing(Folders, {"/NoSplash", "rel/song.vnp"}, Folders.Path("work"), Headless);
    EXPECT_EQ(Handing.Wait(), 3) << Handing.Errors();
    EXPECT_EQ(Handing.Errors().find("Error"), std::string::npos) << Handing.Errors();

    TProgramRun Another(Folders, {"/NoSplash"}, Folders.Path("work"), Headless);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Another.Wait(0), -1) << "a copy without a file runs on: " << Another.Errors();

    Another.Signal(SIGTERM);
    EXPECT_EQ(Another.Wait(), 0) << Another.Errors();
    First.Signal(SIGINT);
    EXPECT_EQ(First.Wait(), 0) << First.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
    EXPECT_TRUE(Folders.SocketsGone());
}

// A close signal that comes while the program is still starting ends it once it has started,
// as a close would, instead of killing it half made.
TEST(Program, ACloseSignalDuringTheStartEndsTheProgramCleanly)
{
    TUserFolders Folders;
    TProgramRun Run(Folders, {"/NoSplash"}, Folders.Path("work"), Headless);
    ASSERT_TRUE(AwaitTrue([&] { return !Folders.TempEmpty(); })) << Run.Errors(); // under way
    Run.Signal(SIGTERM);
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
    EXPECT_TRUE(Folders.SocketsGone());
}

TEST(Program, TheEngineLibraryExportsOnlyItsEntry)
{
    VN_REQUIRE_TOOLS("nm");
    std::istringstream Symbols(vntest::ToolOutput("nm -D --defined-only " VN_ENGINE_LIBRARY));
    std::vector<std::string> Names;
    std::string Address, Kind, Name;
    while (Symbols >> Address >> Kind >> Name)
        Names.push_back(Name);
    EXPECT_EQ(Names, std::vector<std::string>{"CreateBrivoInstance"});
}

TEST(Program, ABadCommandLineIsAUsageError)
{
    TUserFolders Folders;
    TProgramRun Run(Folders, {"--bogus"}, Folders.Path("work"), Headless);
    EXPECT_EQ(Run.Wait(), 2);
    EXPECT_NE(Run.Errors().find("--no-splash"), std::string::npos) << Run.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
}

} // namespace program_test
