/*
 * Checks the folder lookups against XDG variables and the user-dirs.dirs file, the trimming of
 * environment variables, the taskbar progress calls and the temporary folder. The environment and
 * the taskbar list maker belong to the whole process, so TEnv restores each variable a test names,
 * and the taskbar test takes its maker out again. Within a test the steps build on each other: a
 * later lookup sees the variables and files set up so far.
 */
#include "Units/base/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "Units/base/FileFolderTools.h"
#include "Units/base/x32x64.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back.
class TEnv {
public:
    // A null Value removes the variable. Only the first Set of a name records the old value;
    // recording on later calls would restore a value the test itself had set.
    void Set(const std::string& Name, const char* Value)
    {
        if (!FOld.count(Name)) {
            const char* Old = getenv(Name.c_str());
            // Copied at once, since the pointer from getenv may not outlive the next setenv. An
            // empty optional means the variable did not exist, which is not the same as an empty
            // value.
            FOld[Name] = Old ? std::optional<std::string>(Old) : std::nullopt;
        }
        if (Value)
            setenv(Name.c_str(), Value, 1);
        else
            unsetenv(Name.c_str());
    }
    ~TEnv()
    {
        for (const auto& [Name, Value] : FOld)
            Value ? setenv(Name.c_str(), Value->c_str(), 1) : unsetenv(Name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> FOld;
};

} // namespace

TEST(SpecialFolders, FollowTheXdgVariablesAndUserDirs)
{
    const vntest::TTempFolder Temp;
    const fs::path Home = Temp.Folder;
    // Declared after Temp and so destroyed first: HOME is restored before the temporary folder
    // object goes.
    TEnv Env;
    Env.Set("HOME", Home.c_str());
    // Clears what the desktop session may have set, so that the results depend on HOME alone.
    Env.Set("XDG_CONFIG_HOME", nullptr);
    Env.Set("XDG_DATA_HOME", nullptr);
    Env.Set("XDG_DATA_DIRS", nullptr);
    Env.Set("XDG_DOCUMENTS_DIR", nullptr);
    Env.Set("XDG_MUSIC_DIR", nullptr);
    const std::string H = Home.string();

    // Nothing configured: the documents folder is home itself, as the desktop has it.
    EXPECT_EQ(Utf16ToUtf8(GetMyDocumentsFolder()), H + "/");
    EXPECT_EQ(Utf16ToUtf8(GetAppDataFolder()), H + "/.local/share/");
    EXPECT_EQ(Utf16ToUtf8(GetCommonAppDataFolder()), "/usr/local/share/");
    EXPECT_EQ(Utf16ToUtf8(GetSpecialFolderPath(CSIDL_PROGRAMS)), H + "/.local/share/applications/");
    EXPECT_EQ(Utf16ToUtf8(GetShellFolderPath(CSIDL_FONTS)), H + "/.local/share/fonts/");
    // An unknown folder number gives an empty text from one function and the temporary folder from
    // the other.
    EXPECT_EQ(GetSpecialFolderPath(0x7777), u"");
    EXPECT_EQ(GetShellFolderPath(0x7777), GetTempFolder());

    fs::create_directories(Home / ".config");
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    // $HOME in an entry is expanded; the relative music path is ignored, and that folder falls
    // back to home.
    std::ofstream(Home / ".config" / "user-dirs.dirs")
        << "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"relative\"\n";
    Env.Set("XDG_DATA_HOME", (H + "/data").c_str());
    // The relative entry is passed over, and the next one, /srv/share, becomes the common folder.
    Env.Set("XDG_DATA_DIRS", "relative:/srv/share");
    EXPECT_EQ(Utf16ToUtf8(GetMyDocumentsFolder()), H + "/Dokumente/");
    EXPECT_EQ(Utf16ToUtf8(GetSpecialFolderPath(CSIDL_MYMUSIC)), H + "/");
    EXPECT_EQ(Utf16ToUtf8(GetAppDataFolder()), H + "/data/");
    EXPECT_EQ(Utf16ToUtf8(GetSpecialFolderPath(CSIDL_FONTS)), H + "/data/fonts/");
    EXPECT_EQ(Utf16ToUtf8(GetCommonAppDataFolder()), "/srv/share/");
    // The variable takes precedence over the entry in user-dirs.dirs.
    Env.Set("XDG_DOCUMENTS_DIR", "/mnt/docs");
    EXPECT_EQ(Utf16ToUtf8(GetMyDocumentsFolder()), "/mnt/docs/");
    EXPECT_EQ(Utf16ToUtf8(GetShellFolderFromRegistry(u"Personal")), "/mnt/docs");

    EXPECT_EQ(GetShellFolderPathA(CSIDL_PROGRAM_FILES, true), "/opt/");
    EXPECT_EQ(GetShellFolderPathA(CSIDL_PROGRAM_FILES_COMMON, false), "/usr/local/lib/");
}

TEST(SpecialFolders, EnvironmentVariablesAreTrimmed)
{
    TEnv Env;
    // SetEnvVar changes the real environment; naming the variable here first lets Env put it back.
    Env.Set("VN_TEST_VAR", nullptr);
    EXPECT_TRUE(SetEnvVar(u" VN_TEST_VAR\t", u"  on "));
    EXPECT_STREQ(getenv("VN_TEST_VAR"), "on");
    EXPECT_FALSE(SetEnvVar(u"   ", u"x"));
    EXPECT_FALSE(SetEnvVar(u"A=B", u"x"));
    EXPECT_EQ(getenv("A"), nullptr);
}

namespace {

// Records the calls that reach the list. Log has no initial value, so the maker must set it before
// the first progress call.
struct TFakeTaskbar : TTaskbarList {
    bool InitOk = true, Progress = true;
    std::vector<std::string>* Log;
    bool Init() override { return InitOk; }
    bool HasProgress() override { return Progress; }
    void SetProgressState(HWND, uint32_t Flags) override { Log->push_back("state " + std::to_string(Flags)); }
    void SetProgressValue(HWND, uint64_t C, uint64_t T) override
    {
        Log->push_back(std::to_string(C) + "/" + std::to_string(T));
    }
};

} // namespace

TEST(SpecialFolders, TaskbarProgressNeedsAListThatShowsIt)
{
    std::vector<std::string> Log;
    int Made = 0;
    bool Progress = true, InitOk = false;
    // The maker holds references to locals of this test. Each new fake copies Progress and InitOk
    // when it is made, so a change to them only shows after DoneTaskbarList.
    SetTaskbarListMaker([&] {
        ++Made;
        auto L = std::make_unique<TFakeTaskbar>();
        L->Log = &Log;
        L->Progress = Progress;
        L->InitOk = InitOk;
        return L;
    });
    // A failed creation is not tried again until DoneTaskbarList.
    SetTaskbarProgressState(nullptr, TBPF_NORMAL);
    SetTaskbarProgressValue(nullptr, 1, 2);
    EXPECT_EQ(Made, 1);
    EXPECT_TRUE(Log.empty());

    DoneTaskbarList();
    InitOk = true;
    SetTaskbarProgressState(nullptr, TBPF_NORMAL);
    // Three calls leave a single entry, "3/3": 5 of 3 and -1 of 10 lie outside their range, while
    // the full total still counts as valid.
    SetTaskbarProgressValue(nullptr, 5, 3);
    SetTaskbarProgressValue(nullptr, -1, 10);
    SetTaskbarProgressValue(nullptr, 3, 3);
    EXPECT_EQ(Made, 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"state 2", "3/3"}));
    EXPECT_FALSE(InitTaskbarList());

    DoneTaskbarList();
    // The list is created this time, but without progress support the value is not passed on.
    Progress = false;
    Log.clear();
    SetTaskbarProgressValue(nullptr, 1, 2);
    EXPECT_TRUE(Log.empty());
    // Removes the maker before the locals it refers to go out of scope.
    SetTaskbarListMaker(nullptr);
    EXPECT_FALSE(InitTaskbarList());
}

TEST(SpecialFolders, TheTemporaryFolderIsTheUsersOwn)
{
    TEnv Env;
    Env.Set("TMPDIR", "/srv/scratch");
    EXPECT_EQ(GetTempFolder(), u"/srv/scratch/");
    Env.Set("TMPDIR", nullptr);
    // Without TMPDIR the folder carries the user's number, so user 1000 gets /tmp/velvona-1000/.
    const std::string Folder = Utf16ToUtf8(GetTempFolder());
    EXPECT_EQ(Folder, "/tmp/velvona-" + std::to_string(getuid()) + "/");
    struct stat St;
    ASSERT_EQ(lstat(Folder.c_str(), &St), 0);
    EXPECT_TRUE(S_ISDIR(St.st_mode));
    EXPECT_EQ(St.st_uid, getuid());
    // No permission bit for group or others may be set: mode 0700 passes, 0755 does not.
    EXPECT_EQ(St.st_mode & 077, 0u);
}
