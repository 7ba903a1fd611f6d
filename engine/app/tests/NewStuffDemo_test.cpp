// The first-run demo project: the committed file is what its writer makes of the committed
// samples, and it opens with every sample found, from the program folder.
#include "engine/app/tests/NewStuffDemo.h"

#include "Units/base/ProgramPaths.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/tests/EngineRig.h"
#include "Units/audio/WAV.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

std::u16string DemoFile() { return ProgramFolder + u"Data/Projects/NewStuff.vnp"; }

// The build's program folder by its whole path: a test before may have moved the working folder
// (opening a plugin moves it to the program folder it sees).
class NewStuffDemo : public ::testing::Test {
protected:
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(VN_PROGRAM_FOLDER)};
};

TEST_F(NewStuffDemo, TheCommittedFileIsWhatTheWriterMakes)
{
    vntest::TTempFolder Out;
    TEngineObjects E;
    newstuff::BuildNewStuff(E, ProgramFolder + u"Data/Patches/Demo/");
    ASSERT_EQ(E.SaveProject(Utf8ToUtf16(Out.Path("NewStuff.vnp"))), 0);
    const std::vector<uint8_t> Committed = FileBytes(Utf16ToUtf8(DemoFile()));
    ASSERT_FALSE(Committed.empty());
    EXPECT_TRUE(FileBytes(Out.Path("NewStuff.vnp")) == Committed)
        << "run vn_newstuff_writer data/ data/Data/Projects/NewStuff.vnp";
}

TEST_F(NewStuffDemo, OpensWithEverySampleFoundAndNoBox)
{
    TEngineObjects E;
    TakePresentedMsgBoxes();
    ASSERT_EQ(E.LoadProject(DemoFile()), 0);
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
    const TChanList& List = E.Rack().ChanList;
    ASSERT_EQ(List.Count(), int32_t(newstuff::Samples.size()));
    for (int32_t I = 0; I < List.Count(); ++I) {
        const TPublicChannel& C = *List.GetChannel(I);
        ASSERT_TRUE(C.WAVSample);
        EXPECT_GT(C.WAVSample->Length, 0) << I;
        EXPECT_TRUE(C.WAVSample->SampleFileName.starts_with(u"%VelvonaData%Patches/Demo/"))
            << Utf16ToUtf8(C.WAVSample->SampleFileName);
    }
    EXPECT_DOUBLE_EQ(E.Song().GetProjectTempo(), newstuff::Tempo);
}

} // namespace
