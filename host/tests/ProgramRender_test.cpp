// The render switch as a script uses it, without a display: the demo's song written to a WAV
// file and the program ended, its exit code telling whether the file was made.
#include <gtest/gtest.h>

#include <regex>

#include "host/tests/ProgramRun.h"
#include "testing/OutsideTools.h"

namespace program_render_test {

using namespace programtest;

const std::vector<std::string> NoDisplay{"VELVONA_PLATFORM=headless", "DISPLAY="};

std::string DemoProject() { return (fs::path(VN_PROGRAM).parent_path() / "Data/Projects/NewStuff.vnp").string(); }

long FramesOf(const std::string& File)
{
    std::smatch Match;
    const std::string Info = vntest::ToolOutput("sndfile-info '" + File + "'");
    return std::regex_search(Info, Match, std::regex("Frames +: +([0-9]+)")) ? std::stol(Match[1]) : -1;
}

// What the independent mix (tests/data/DemoMix.py) says of a render: its residual in dB.
double ResidualOf(const TUserFolders& Folders, const std::string& Render)
{
    const std::string Samples = (fs::path(VN_PROGRAM).parent_path() / "Data/Patches/Demo").string();
    fs::create_directories(Folders.Path("mix"));
    std::smatch Match;
    const std::string Said = vntest::ToolOutput("python3 '" VN_TEST_DATA "/DemoMix.py' '" + Samples + "' '" + Render +
                                                "' '" + Folders.Path("mix") + "'");
    return std::regex_search(Said, Match, std::regex("residual_db (-?[0-9.]+)")) ? std::stod(Match[1]) : 0;
}

TEST(ProgramRender, TheRenderSwitchWritesTheSongAndEnds)
{
    VN_REQUIRE_TOOLS("sndfile-info", "python3", "sox");
    TUserFolders Folders;
    TProgramRun Run(Folders, {DemoProject(), "--render", "out.wav"}, Folders.Path("work"), NoDisplay);
    ASSERT_EQ(Run.Wait(180000), 0) << Run.Errors();
    // Eight bars at 125 BPM at 44100 Hz, and the short tail of the last notes' release.
    const long SongFrames = 8 * 4 * 60 * 44100 / 125, Frames = FramesOf(Folders.Path("work/out.wav"));
    EXPECT_GE(Frames, SongFrames);
    EXPECT_LT(Frames, SongFrames + 44100 / 2);
    // Every note where the demo has it, at its sample's pitch, all at the one default level.
    EXPECT_LT(ResidualOf(Folders, Folders.Path("work/out.wav")), -40);
    EXPECT_TRUE(Folders.TempEmpty());
}

TEST(ProgramRender, AnUnwritableFolderEndsWithItsMessageAndNoFile)
{
    TUserFolders Folders;
    // A file where the folder should be: no one may write there, the superuser neither.
    std::ofstream(Folders.Path("work/taken")) << "x";
    TProgramRun Run(Folders, {DemoProject(), "--render", "taken/out.wav"}, Folders.Path("work"), NoDisplay);
    EXPECT_EQ(Run.Wait(180000), 1) << Run.Errors();
    EXPECT_NE(Run.Errors().find("Couldn't create the out.wav file"), std::string::npos) << Run.Errors();
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folders.Path("work")))
        EXPECT_TRUE(Entry.path().filename() == "taken" || Entry.path().filename() == "rel") << Entry.path();
}

} // namespace program_render_test
