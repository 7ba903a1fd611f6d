// The launcher of the bridge program: its command line, and what the started program gets.
#include "Units/host/QVBridgeIntf.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The recorder in the bridge program's place under Folder.
void PlaceRecorder(const std::string& Folder)
{
    // The path below Folder must match BridgeProgram64, since the tests start the program by that
    // name.
    fs::create_directories(Folder + "/64bit");
    fs::copy_file(VN_LAUNCH_RECORDER, Folder + "/64bit/qvbridge", fs::copy_options::overwrite_existing);
}

// Takes over the handle, a process descriptor: waits for the exit, expects code 0 and closes it.
// Call it before ReadReport, or the report may not be complete yet.
void WaitForRecorder(TBridgeProcessHandle Process)
{
    siginfo_t Info{};
    EXPECT_EQ(waitid(idtype_t(P_PIDFD), id_t(Process), &Info, WEXITED), 0);
    EXPECT_EQ(Info.si_status, 0);
    close(Process);
}

// A missing file gives an empty string, so the comparison in the test fails rather than the read.
std::string ReadReport(const std::string& File)
{
    std::ifstream In(File);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// The bridge folder is shared by the whole process. The old value is saved before the new one is
// set and comes back even when an ASSERT leaves the test early.
class TBridgeFolderScope {
public:
    explicit TBridgeFolderScope(const std::u16string& Folder) : FSaved(GetBridgeFolder()) { SetBridgeFolder(Folder); }
    ~TBridgeFolderScope() { SetBridgeFolder(FSaved); }
    TBridgeFolderScope(const TBridgeFolderScope&) = delete;
    TBridgeFolderScope& operator=(const TBridgeFolderScope&) = delete;
private:
    std::u16string FSaved;
};

} // namespace

TEST(QVBridgeIntf, TheCommandLineQuotesTheAddressAndMayAskForDpiAwareness)
{
    EXPECT_EQ(BuildBridgeCommandLine("{AB-CD}3", false), u" -wrapper -address \"{AB-CD}3\"");
    EXPECT_EQ(BuildBridgeCommandLine("{AB-CD}3", true), u" -wrapper -address \"{AB-CD}3\" -dpiaware");
    // Splitting removes the quotes, keeps "a b" as one argument and makes no empty argument from
    // the double space.
    EXPECT_EQ(SplitBridgeCommandLine(u" -wrapper -address \"a b\"  -dpiaware"),
              (std::vector<std::string>{"-wrapper", "-address", "a b", "-dpiaware"}));
    EXPECT_EQ(std::u16string(BridgeProgram64), u"64bit/qvbridge");
}

TEST(QVBridgeIntf, AProgramOnAPathWithSpacesGetsItsArgumentsAndNoDescriptorOfOurs)
{
    vntest::TTempFolder Temp;
    const std::string Folder = Temp.Path("bridge folder");
    PlaceRecorder(Folder);
    TBridgeFolderScope Scope(Utf8ToUtf16(Folder + "/"));
    // Open without close-on-exec: only the launcher keeps it from the child.
    const int Stray = open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are expected in the child, so a stray one among them would go unnoticed.
    ASSERT_GE(Stray, 3);
    // The recorder writes its report to the path it gets as the address. The space in the name
    // makes the test depend on the quoting.
    const std::string Report = Temp.Path("the report");
    for (const bool DpiAware : {false, true}) {
        std::u16string Started;
        const std::u16string Program = GetBridgeFolder() + BridgeProgram64;
        const TBridgeProcessHandle Process = BridgeLoader().Add(
            Program, BuildBridgeCommandLine(Report, DpiAware),
            [&Started](const std::u16string& FileName, TBridgeProcessHandle) { Started = FileName; });
        ASSERT_NE(Process, InvalidBridgeProcess);
        // Checked straight after Add, so the callback must have run before Add returned.
        EXPECT_EQ(Started, Program);
        WaitForRecorder(Process);
        // The report has the program path, one argument per line, then the open descriptors. An
        // inherited Stray would add another fd line.
        EXPECT_EQ(ReadReport(Report), Folder + "/64bit/qvbridge\n-wrapper\n-address\n" + Report + "\n" +
                                       (DpiAware ? "-dpiaware\n" : "") + "fd 0\nfd 1\nfd 2\n");
    }
    close(Stray);
}

TEST(QVBridgeIntf, AnEmptyFolderResolvesAgainstTheCurrentFolder)
{
    vntest::TTempFolder Temp;
    PlaceRecorder(Temp.Folder);
    TBridgeFolderScope Scope(u"");
    const fs::path Was = fs::current_path();
    fs::current_path(Temp.Folder);
    // The program path is just 64bit/qvbridge here, and the empty callback shows that none is
    // required.
    const TBridgeProcessHandle Process =
        BridgeLoader().Add(GetBridgeFolder() + BridgeProgram64, BuildBridgeCommandLine("report", false), {});
    // Restored before the ASSERT, which could otherwise return with the process still in the
    // temporary folder. The child keeps the folder it started in, so its relative report still
    // lands in Temp.
    fs::current_path(Was);
    ASSERT_NE(Process, InvalidBridgeProcess);
    WaitForRecorder(Process);
    EXPECT_TRUE(ReadReport(Temp.Path("report")).starts_with("64bit/qvbridge\n-wrapper\n"));
}

TEST(QVBridgeIntf, AProgramThatCannotStartGivesNoHandleAndNoCallback)
{
    vntest::TTempFolder Temp;
    bool Called = false;
    // No recorder was placed, so the file does not exist. The failure has to show in Add's own
    // result, not as a child that starts and exits.
    const TBridgeProcessHandle Process =
        BridgeLoader().Add(Temp.Path16("64bit/qvbridge"), BuildBridgeCommandLine("{X}1", false),
                           [&Called](const std::u16string&, TBridgeProcessHandle) { Called = true; });
    EXPECT_EQ(Process, InvalidBridgeProcess);
    EXPECT_FALSE(Called);
}
