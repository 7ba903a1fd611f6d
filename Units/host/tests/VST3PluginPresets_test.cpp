// The VST3 host's preset list on the fake's module: its three programs, the preset files of
// the three folders, selecting either kind, and names that cannot be changed.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3UnitHandler.h"
#include "Units/host/tests/VST3FakeModule.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

namespace {

using namespace vst3test;
namespace fs = std::filesystem;

// Makes missing folders first. The stream is a temporary that closes at the end of the statement,
// so the whole file is on disk before a plugin looks for it.
void WriteFile(const fs::path& Path, const std::string& Bytes)
{
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Each test gets a new folder tree, with the environment pointing at it, and a plugin made only
// after the files exist. Members are destroyed in reverse order: the plugin goes first, while the
// module is still open, then the variables are dropped and the folder last.
class VST3Presets : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path Below = fs::path("VST3 Presets") / "Side_Works" / "Fake _Quoted_";
        // One preset lies in the documents folder and one in a subfolder of the data folder, with
        // its extension in capitals. The text file must not be listed, and the shared folder is
        // never made, so a missing folder has to be coped with.
        WriteFile(Root / "docs" / Below / "Init.vstpreset", ComponentPresetFile("init state"));
        WriteFile(Root / "data" / Below / "Pads" / "Warm.VSTPRESET", ComponentPresetFile("warm state"));
        WriteFile(Root / "data" / Below / "Pads" / "readme.txt", "not a preset");
        TAudioPluginInfo Info = FakeInfo(FakeComponentClass);
        // The quotes become underscores in the folder name, which is why the files above lie in
        // "Fake _Quoted_". The name has to be set before the plugin is made from Info.
        SetAudioPluginText(Info.Name, "Fake \"Quoted\"");
        Plugin = MakePlugin(nullptr, Info);
        ASSERT_TRUE(Plugin->IsValid) << Plugin->LastErrorMessage();
        // Drops what was recorded while the plugin was made, so a test sees only the calls it
        // causes.
        TakeCalls();
    }

    vntest::TTempFolder Temp;
    // Declared after Temp and before the variables, because members are initialised in that order
    // and each uses the one above.
    const fs::path Root = Temp.Folder;
    vntest::TScopedEnv Documents{"XDG_DOCUMENTS_DIR", (Root / "docs").c_str()};
    vntest::TScopedEnv DataHome{"XDG_DATA_HOME", (Root / "data").c_str()};
    vntest::TScopedEnv DataDirs{"XDG_DATA_DIRS", (Root / "shared").c_str()};
    TFakeModule Fake;
    std::unique_ptr<TVST3Plugin> Plugin;
};

} // namespace

TEST_F(VST3Presets, FoldersReplaceForbiddenCharactersInVendorAndName)
{
    const std::string Below = "VST3 Presets/Side_Works/Fake _Quoted_/";
    EXPECT_EQ(Utf16ToUtf8(Plugin->FilePreset_UserPath), (Root / "docs").string() + "/" + Below);
    EXPECT_EQ(Utf16ToUtf8(Plugin->FilePreset_UserFactoryPath), (Root / "data").string() + "/" + Below);
    EXPECT_EQ(Utf16ToUtf8(Plugin->FilePreset_SharedFactoryPath), (Root / "shared").string() + "/" + Below);
}

TEST_F(VST3Presets, ProgramsComeFirstThenTheFilesOfEachFolder)
{
    // Three programs and two files make five presets, so files start at index 3.
    EXPECT_EQ(Plugin->InternalPresetCount, 3);
    ASSERT_EQ(Plugin->PresetCount, 5);
    // A file's name is its folder's label, a backslash, and its path below that folder without the
    // extension.
    const char16_t* Names[] = {u"Program A", u"Program B", u"Program C", u"VST - User\\Init",
                               u"VST - User factory\\Pads/Warm"};
    for (int32_t I = 0; I < 5; ++I)
        EXPECT_EQ(Plugin->GetPresetName(I, true), Names[I]) << I;
    EXPECT_EQ(Plugin->GetPresetName(5, false), u"");
    EXPECT_EQ(Plugin->GetPresetName(-1, false), u"");
}

TEST_F(VST3Presets, SelectingAFileLoadsItAndKeepsTheCurrentPreset)
{
    // Index 4 is the second file, Warm. Its state goes to the component first and then to the
    // controller, so both sides agree.
    Plugin->SetPreset(4, false);
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setState warm state", "Controller.setComponentState warm state"}));
    Plugin->SetPreset(3, false);
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setState init state", "Controller.setComponentState init state"}));
    // Choosing a file leaves the current preset at program 0; only programs become current.
    EXPECT_EQ(Plugin->GetPreset(), 0);

    // A file gone from the disk is skipped.
    fs::remove(Root / "docs" / "VST3 Presets" / "Side_Works" / "Fake _Quoted_" / "Init.vstpreset");
    Plugin->SetPreset(3, false);
    EXPECT_EQ(TakeCalls(), TFakeCallList{});
}

TEST_F(VST3Presets, SelectingAProgramHandsItsDataToTheUnitAndMakesItCurrent)
{
    // A program reaches the controller as unit data; the component gets no state.
    Plugin->SetPreset(2, false);
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Controller.setUnitProgramData 7 2 program 2"});
    EXPECT_EQ(Plugin->GetPreset(), 2);
}

TEST_F(VST3Presets, RenamingIsRefused)
{
    // Name is passed in and out: the refused text is overwritten with the name the preset keeps,
    // for programs and files alike.
    std::u16string Name = u"Mine";
    Plugin->SetPresetName(0, Name, true);
    EXPECT_EQ(Name, u"Program A");
    Name = u"Mine";
    Plugin->SetPresetName(4, Name, true);
    EXPECT_EQ(Name, u"VST - User factory\\Pads/Warm");
}

TEST_F(VST3Presets, AProgramListNoticeReadsTheListAgain)
{
    // Program 2 is chosen first to show that reading the list again keeps the current preset.
    // Removing the data folder takes Warm away, leaving 3 + 1 = 4.
    Plugin->SetPreset(2, false);
    fs::remove_all(Root / "data");
    EXPECT_EQ(Plugin->UnitHandler->notifyProgramListChange(FakeProgramList, 0), kResultOk);
    EXPECT_EQ(Plugin->PresetCount, 4);
    EXPECT_EQ(Plugin->GetPreset(), 2);
}
