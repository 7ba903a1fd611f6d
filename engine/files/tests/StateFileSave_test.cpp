// Saving to files: a failing writer, a write failing part way, a file that cannot be replaced,
// and the backup history.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>

#include "engine/files/ProjectBackup.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateWriter.h"
#include "engine/files/tests/StateRig.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"
#include "testing/PermissionOverride.h"

namespace fs = std::filesystem;

namespace {

// Saves a project over a file that already holds three known bytes, and checks the result code and
// what is on disk afterwards. The rig builds the project and writes the old bytes, SaveProject
// runs SaveStateFile on that path, and the file is read back and compared with the old bytes or
// with the same project saved in memory. Failures are provoked from outside the saving code, by a
// plugin that reports an error, a file size limit, a folder in the file's place and a folder
// without write permission.
std::vector<uint8_t> SaveTestRead(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete on return.
void SaveTestWrite(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// A channel whose plugin fails to save its state.
class TFailingPluginEvents : public TStateEngineEvents {
public:
    // Returns the error without writing any events, which is how a failing plugin reaches the
    // saving code.
    int32_t WriteChannelEvents(TStreamFrameWriter&, TPublicChannel&, TStreamFormat) override { return StateSavePluginFailed; }
};

// Members with initialisers are ready before the constructor body runs, so Folder.Path and Old can
// be used there. Every test thus starts with a target that exists.
struct TSaveTestRig : TStateRig {
    TSaveTestRig()
    {
        BuildProject();
        Target = Folder.Path + "x.vnp";
        SaveTestWrite(Target, Old);
    }
    int32_t SaveProject(bool KeepBackup) { return SaveStateFile(Utf8ToUtf16(Target), sfProject, {}, KeepBackup, Model); }

    TStateProgramFolder Folder;
    std::string Target;
    const std::vector<uint8_t> Old{'o', 'l', 'd'};
};

} // namespace

TEST(StateFileSave, SavesWhatTheWriterWrites)
{
    TSaveTestRig Rig;
    // The second pass overwrites the result of the first, so both settings are tried on an
    // existing file. Neither may leave the "~" file behind.
    for (const bool KeepBackup : {false, true}) {
        EXPECT_EQ(Rig.SaveProject(KeepBackup), StateSaveOK);
        EXPECT_EQ(SaveTestRead(Rig.Target), Rig.Save());
    }
    EXPECT_TRUE(IsStateFileOfFormat(Utf8ToUtf16(Rig.Target), sfProject));
    EXPECT_FALSE(IsStateFileOfFormat(Utf8ToUtf16(Rig.Target), sfChannel));
    EXPECT_FALSE(fs::exists(Rig.Target + "~"));
}

TEST(StateFileSave, FailingPluginLeavesTheFileAndPutsTheBytesBeside)
{
    TSaveTestRig Rig;
    TFailingPluginEvents Failing;
    // Same project as the rig's, with only the events exchanged for the failing ones.
    TStateModel WithFailing{Rig.Song, Rig.Patterns, Rig.Channels.Rack, Rig.MainWindow, Rig.Controllers,
                            Rig.Editor, Rig.Settings, Failing};
    EXPECT_EQ(SaveStateFile(Utf8ToUtf16(Rig.Target), sfProject, {}, true, WithFailing), StateSavePluginFailed);
    EXPECT_EQ(SaveTestRead(Rig.Target), Rig.Old);
    TStateRig Reader;
    EXPECT_EQ(LoadStateFile(Utf8ToUtf16(Rig.Target + "~"), sfProject, {}, Reader.Model), StateLoadOK);
    // Checked besides the result, because a load that falls back to the empty project reports it
    // here.
    EXPECT_EQ(LastLoadError, 0);
}

TEST(StateFileSave, WriteFailingPartWayKeepsTheOldFile)
{
    TSaveTestRig Rig;
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error instead.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit Small = Old;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    Small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &Small);
    const int32_t Result = Rig.SaveProject(true);
    // The limit holds for the whole process and would hit other files written later, so it is put
    // back before anything is checked.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_EQ(Result, StateSaveException);
    EXPECT_EQ(SaveTestRead(Rig.Target), Rig.Old);
}

TEST(StateFileSave, FileThatCannotBeReplaced)
{
    TSaveTestRig Rig;
    // A folder in the file's place: the rename fails after the bytes were written.
    const std::string Blocked = Rig.Folder.Path + "blocked.vnp";
    fs::create_directories(Blocked + "/inside");
    EXPECT_EQ(SaveStateFile(Utf8ToUtf16(Blocked), sfProject, {}, true, Rig.Model), StateSaveNotReplaced);
    EXPECT_TRUE(fs::is_directory(Blocked + "/inside"));
}

TEST(StateFileSave, ReadOnlyFolderKeepsTheOldFile)
{
    TSaveTestRig Rig;
    // Without write permission no new file can be created in the folder, though the old one can
    // still be read.
    fs::permissions(Rig.Folder.Path, fs::perms::owner_read | fs::perms::owner_exec);
    int32_t Result = -1;
    // Root is not bound by permission bits, so the save has to run without that privilege for the
    // failure to occur.
    WithoutPermissionOverride([&] { Result = Rig.SaveProject(true); });
    fs::permissions(Rig.Folder.Path, fs::perms::owner_all);
    EXPECT_EQ(Result, StateSaveException);
    EXPECT_EQ(SaveTestRead(Rig.Target), Rig.Old);
}

TEST(StateFileSave, BackupHistoryKeepsTwenty)
{
    TSaveTestRig Rig;
    TStringList List;
    InstallBackupList(&List);
    // Each save overwrites the target and so makes one copy, five more than the history keeps. The
    // first copy holds the rig's old bytes, which makes it easy to recognise as gone.
    for (int32_t I = 0; I < BackupHistoryLength + 5; ++I) {
        Rig.Settings.Info.Title = u"Save " + Utf8ToUtf16(std::to_string(I));
        ASSERT_EQ(Rig.SaveProject(true), StateSaveOK);
    }
    // The installed pointer refers to a local list, so it is withdrawn before the list goes out of
    // scope.
    InstallBackupList(nullptr);
    std::vector<std::string> Backups;
    for (const auto& Entry : fs::directory_iterator(Utf16ToUtf8(BackupFolder())))
        Backups.push_back(Entry.path().filename().string());
    ASSERT_EQ(Backups.size(), size_t(BackupHistoryLength));
    ASSERT_EQ(List.Count(), BackupHistoryLength);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The x is the target's name without its extension.
    for (const std::string& Name : Backups)
        EXPECT_EQ(Name.rfind("x (overwritten at ", 0), 0u) << Name;
    // The oldest went: the very first copy (of the old bytes) is no longer there.
    for (const auto& Entry : fs::directory_iterator(Utf16ToUtf8(BackupFolder())))
        EXPECT_NE(SaveTestRead(Entry.path().string()), Rig.Old);
    EXPECT_TRUE(fs::exists(Utf16ToUtf8(List.Strings(0))));
}
