// The hint bar's busy indicator and the folder state files are kept in.
#include "engine/app/SearchProgress.h"
#include "engine/app/StateFileFolder.h"

#include "Units/base/ProgramPaths.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

TEST(SearchProgress, FramesStepOncePerInterval)
{
    TRecordingGUIPosts Posts;
    TWaitMsgInfo Info;
    // An interval far longer than the test: no step can reach the next frame.
    StartSearchProgress(Info, u"Searching", true, 1 << 30, Posts);
    ASSERT_EQ(Posts.Hints.size(), 1u);
    EXPECT_EQ(Posts.Hints[0], u"^.aSearching");
    StepSearchProgress(Info, Posts);
    StepSearchProgress(Info, Posts);
    EXPECT_EQ(Info.Pos, 0);
    EXPECT_EQ(Info.Count, 2);
    EXPECT_EQ(Posts.Hints.size(), 1u);

    // Three intervals gone: three frames on, from 20 round to 2.
    Info.Step = 10;
    Info.Pos = 20;
    Info.Time -= 30;
    StepSearchProgress(Info, Posts);
    EXPECT_EQ(Info.Pos, 2);
    EXPECT_EQ(Posts.Hints.back(), u"^.cSearching");
}

TEST(StateFileFolder, FallsBackWhenTheParentIsGone)
{
    vntest::TTempFolder Temp;
    vntest::TScopedOverride<std::u16string> Program{ProgramFolder, Temp.Path16("Program/")};
    const std::u16string Data = Temp.Path16("User/Data");
    std::filesystem::create_directories(Temp.Path("User"));
    EXPECT_EQ(GetStateFileFolder(u"Data/Patches", Data), Data + u"/");
    EXPECT_EQ(GetStateFileFolder(u"Data/Patches", u""), ProgramFolder + u"Data/Patches/");
    std::filesystem::remove_all(Temp.Path("User"));
    EXPECT_EQ(GetStateFileFolder(u"Data/Patches", Data), ProgramFolder + u"Data/Patches/");
}
