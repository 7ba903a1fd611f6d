/*
 * Checks how stored sample names are expanded, searched for and packed again, using real files in
 * a temporary folder tree. The rig points the global DataFilePaths and ProgramFolder at that tree,
 * and the recording links keep progress texts and log lines in the order they arrive. Tests create
 * files, call LocateDataFile and compare both the path found and the recorded calls, which show
 * how far the search had to go. LastFolder carries over from one lookup to the next, so the order
 * of the lookups inside a test matters.
 */
#include "engine/channels/DataFileLocating.h"

#include "Units/base/ProgramPaths.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TRecordingLocateLinks : public TLocateLinks {
public:
    void ShowSearchProgress(const std::u16string& Text) override { Calls.push_back(Text); }
    // Steps are counted but not put into Calls, so the expected lists do not depend on how many
    // folders were visited.
    void StepSearchProgress() override { ++Steps; }
    void EndSearchProgress() override { Calls.push_back(u"end"); }
    // With StopAfterSteps at 1 the first step goes on and the second one asks to stop.
    bool SearchStopRequested() override { return StopAfterSteps >= 0 && Steps > StopAfterSteps; }
    void DebugLog(const std::u16string& Line) override { Calls.push_back(u"log: " + Line); }
    std::vector<std::u16string> Calls;
    int32_t Steps = 0, StopAfterSteps = -1;  // -1: never stop
};

// A program folder, a project folder and two extra search folders on a temporary tree.
struct TLocateRig {
    TLocateRig()
    {
        for (const char* Folder : {"prog/Data/Rel", "project", "extra1/Sub", "extra2/Deep/Er"})
            std::filesystem::create_directories(T.Path(Folder));
        // A link loop: the search must not follow it.
        std::filesystem::create_directory_symlink(T.Path("extra1"), T.Path("extra1/Sub/Loop"));
        // Starts from default paths, so that a LastFolder remembered by an earlier test cannot
        // change where this one looks.
        DataFilePaths = TDataFilePaths();
        DataFilePaths.Links = &Links;
        DataFilePaths.ProjectFolder = T.Path16("project");
        DataFilePaths.ExtraSearchFolders = {T.Path16("extra1"), T.Path16("extra2")};
    }
    // DataFilePaths.Links points into this rig, so the global must be reset before the member goes
    // away.
    ~TLocateRig() { DataFilePaths = TDataFilePaths(); }
    // The folder must exist already. The temporary stream closes at the end of the statement, so
    // the file is on disk when this returns.
    void Make(const std::string& Name) { std::ofstream(T.Path(Name)) << "x"; }

    vntest::TTempFolder T;
    // Declared after T because its value is built from T's path; it is also destroyed first, while
    // T still exists.
    vntest::TScopedOverride<std::u16string> Program{ProgramFolder, T.Path16("prog/")};
    TRecordingLocateLinks Links;
};

TEST(DataFileLocating, ExpandsDataFolderNamesAndVariables)
{
    TLocateRig R;
    vntest::TScopedEnv Var("VN_LOCATE_TEST", "/some/where");
    struct TCase {
        std::u16string Stored, Expanded;
    };
    // One leading backslash means the program's Data folder, two mean a server path that is kept.
    // An unset variable stays as written. In the fifth row the first percent sign opens no name,
    // so it stays as text and the second one starts the variable.
    const TCase Cases[] = {
        {u"\\rel\\a.wav", R.T.Path16("prog/") + u"Data/rel\\a.wav"},
        {u"\\\\srv\\a", u"\\\\srv\\a"},
        {u"%VN_LOCATE_TEST%\\b.wav", u"/some/where\\b.wav"},
        {u"%VN_NOT_SET%\\b.wav", u"%VN_NOT_SET%\\b.wav"},
        {u"50%%VN_LOCATE_TEST%", u"50%/some/where"},
        {u"", u""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ExpandDataFileName(C.Stored), C.Expanded);
}

TEST(DataFileLocating, FindsDataFilesInAnyCase)
{
    TLocateRig R;
    R.Make("prog/Data/Rel/A.wav");
    // The result carries the spelling found on disk, not the one stored in the name.
    EXPECT_EQ(LocateDataFile(u"\\rel\\a.WAV"), R.T.Path16("prog/Data/Rel/A.wav"));
    EXPECT_TRUE(R.Links.Calls.empty());  // found at once: no search shown
    EXPECT_EQ(LocateDataFile(u""), u"");
}

TEST(DataFileLocating, SearchesBaseFoldersThenExtraFoldersInOrder)
{
    TLocateRig R;
    R.Make("project/p.wav");
    R.Make("extra1/p.wav");
    R.Make("extra2/Deep/Er/x.wav");
    R.Make("extra1/Sub/x.wav");
    R.Make("extra2/Deep/y.wav");

    // The old folder is dropped and the bare name is looked for. The project folder wins over the
    // copy in extra1, and no log line about extra folders appears.
    EXPECT_EQ(LocateDataFile(u"C:\\Old\\P.wav"), R.T.Path16("project/p.wav"));
    EXPECT_EQ(R.Links.Calls, (std::vector<std::u16string>{u"Locating: p.wav", u"end"}));

    R.Links.Calls.clear();
    EXPECT_EQ(LocateDataFile(u"C:\\Old\\x.wav"), R.T.Path16("extra1/Sub/x.wav"));  // the first extra folder wins
    EXPECT_EQ(R.Links.Calls,
              (std::vector<std::u16string>{u"Locating: x.wav",
                                           u"log: File x.wav could not be found in base folders, now starting a "
                                           u"search in all extra folders",
                                           u"end"}));
    // The folder of that hit is tried before any search.
    R.Make("extra1/Sub/z.wav");
    R.Links.Calls.clear();
    // No log line about the extra folders is expected, because the previous hit left extra1/Sub/
    // in LastFolder.
    EXPECT_EQ(LocateDataFile(u"D:\\z.wav"), R.T.Path16("extra1/Sub/z.wav"));
    EXPECT_EQ(R.Links.Calls, (std::vector<std::u16string>{u"Locating: z.wav", u"end"}));

    EXPECT_EQ(LocateDataFile(u"y.wav"), R.T.Path16("extra2/Deep/y.wav"));
    EXPECT_EQ(DataFilePaths.LastFolder, R.T.Path16("extra2/Deep/"));
}

TEST(DataFileLocating, MissingFiles)
{
    TLocateRig R;
    // With extra folders: empty after the search (which the link loop does not trap), and the
    // remembered folder is forgotten.
    DataFilePaths.LastFolder = R.T.Path16("project/");
    EXPECT_EQ(LocateDataFile(u"\\gone.wav"), u"");
    EXPECT_EQ(DataFilePaths.LastFolder, u"");
    // Without: the last name tried.
    DataFilePaths.ExtraSearchFolders.clear();
    EXPECT_EQ(LocateDataFile(u"C:\\gone.wav"), u"gone.wav");
    DataFilePaths.LastFolder = R.T.Path16("project");
    // LastFolder is given without a closing slash here, and the joined name must still get one.
    EXPECT_EQ(LocateDataFile(u"C:\\gone.wav"), R.T.Path16("project/gone.wav"));
}

TEST(DataFileLocating, UserCanAbortTheSearch)
{
    TLocateRig R;
    R.Make("extra2/late.wav");
    // The file lies in the second extra folder, so the stop comes while the first one is still
    // being searched.
    R.Links.StopAfterSteps = 1;
    EXPECT_EQ(LocateDataFile(u"late.wav"), u"");
    // Counts back from the end: the abort is logged before the progress display is closed.
    EXPECT_EQ(R.Links.Calls.end()[-2], u"log: Browser search aborted by user.");
    EXPECT_EQ(R.Links.Calls.back(), u"end");
}

TEST(DataFileLocating, AliasesPackAndExpandBack)
{
    TLocateRig R;
    vntest::TScopedEnv Home("HOME", R.T.Path("home").c_str());
    AddPathAlias(u"VelvonaData", R.T.Path16("prog/Data/"));
    R.Make("prog/Data/Rel/A.wav");
    const std::u16string Packed = PackFilePath(R.T.Path16("prog/data/Rel/A.wav"));  // prefix in any case
    // The alias was added with its closing slash, so the slash is packed along with it. HOME below
    // has none, so there the slash stays after the percent sign.
    EXPECT_EQ(Packed, u"%VelvonaData%Rel/A.wav");
    EXPECT_EQ(LocateDataFile(Packed), R.T.Path16("prog/Data/Rel/A.wav"));

    EXPECT_EQ(PackFilePath(R.T.Path16("home/Music/b.wav")), u"%HOME%/Music/b.wav");
    EXPECT_EQ(ExpandEnvVars(u"%HOME%/Music/b.wav"), R.T.Path16("home/Music/b.wav"));
    EXPECT_EQ(PackFilePath(u"/elsewhere/c.wav"), u"/elsewhere/c.wav");
    // The file is not created by this test: the call builds a name under the program's Data/System
    // folder.
    EXPECT_EQ(GetSystemDataPath(u"SoundFontTrack.bst"), R.T.Path16("prog/Data/System/SoundFontTrack.bst"));
}

} // namespace
