/*
 * Runs the program's start with set-up switches on its command line and checks what it leaves
 * behind. A test fills the registry or scripts box answers, calls Start, then reads back registry
 * values, shortcut files and the recorded boxes. The command line, box script, folder browser and
 * CPU features are process-wide state, so TSetupStart sets or clears them and a test makes a fresh
 * one for each start. The tests expect BrivoRefused from a start that did its set-up work, because
 * such a start ends without an instance.
 */
#include "engine/app/SetupSwitches.h"

#include <pthread.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "Units/base/CPUFeatures.h"
#include "Units/base/CommandLine.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/DesktopFileTypes.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/SetupActions.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "platform/win/ShellBrowse.h"
#include "testing/OutsideTools.h"
#include "testing/ProgramFolderLock.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

namespace setup_switches_test {

namespace fs = std::filesystem;
using TParams = std::vector<std::u16string>;

struct TQuietHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// A start of the program with a command line, on a desktop of its own: private settings,
// data, configuration and desktop folders; boxes are recorded and answered from a script.
struct TSetupStart {
    // The members below are initialised before this body runs, so the switches are installed with
    // the environment already pointing to the private folders. The CPU features are fixed so that
    // a start does not depend on the machine's processor.
    TSetupStart()
    {
        InstallSetupSwitches();
        SetCPUFeatures(TCPUFeatures{true, true, true, true});
    }
    // This body runs before the members are destroyed, so the process-wide hooks and answers are
    // gone while the folders and environment still stand. The boxes are taken and dropped so that
    // a later test does not find them in its own record.
    ~TSetupStart()
    {
        SetSetupAction(nullptr);
        SetFolderBrowser(nullptr);
        ReplaceProgramCommandLine(std::nullopt);
        SetCPUFeatures(std::nullopt);
        ScriptMsgBoxAnswers({});
        TakePresentedMsgBoxes();
    }
    // Replaces the process's command line and makes one start with it. The host lives on the stack
    // just for this call, which is enough because no instance may remain to use it; the two
    // expectations check that for each switch tested here.
    int32_t Start(const TParams& Params)
    {
        ReplaceProgramCommandLine(ParseCommandLine(Params));
        TQuietHost Host;
        TBrivoComInstance* Instance = nullptr;
        const int32_t Result = StartBrivoInstance(&Host, &Instance);
        EXPECT_EQ(Instance, nullptr);
        EXPECT_EQ(AppForm(TAppForm::MainForm), nullptr);
        return Result;
    }
    // Gives each box as "Caption|Body" in the order of their presentation, so that one vector
    // comparison covers number, order and text. The boxes are taken from the recorder, so call
    // this once per start and keep the result.
    std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> Texts;
        for (const TMsgBoxContent& Box : TakePresentedMsgBoxes())
            Texts.push_back(Box.Caption + u"|" + Box.Body);
        return Texts;
    }
    // The folder that XDG_DATA_HOME names, with a slash at the end so that callers can append to
    // it.
    std::string Data() const { return Root.Slashed() + "data/"; }
    std::string MenuFolder() const { return Data() + "applications/Quorvane/Velvona 12/"; }

    vntest::TTempVelvonaHome Home;
    // Has to stay above the environment members: members are initialised in the order of their
    // declaration, and those below build their paths from Root. Destruction runs the other way, so
    // the variables are dealt with before the folder goes.
    vntest::TTempFolder Root;
    vntest::TScopedEnv DataHome{"XDG_DATA_HOME", (Root.Slashed() + "data").c_str()};
    vntest::TScopedEnv ConfigHome{"XDG_CONFIG_HOME", (Root.Slashed() + "config").c_str()};
    vntest::TScopedEnv Desktop{"XDG_DESKTOP_DIR", (Root.Slashed() + "Desktop").c_str()};
    vntest::TScopedEnv TempDir{"TMPDIR", Root.Folder.c_str()};
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", "null"};
};

// The calling thread runs on the first processor it may use only, for one scope.
class TOneProcessor {
public:
    // Saves the thread's affinity mask, then sets one with just the lowest processor of it: a mask
    // of {2, 3} becomes {2}. The choice is made from the old mask because processor 0 need not be
    // among those the thread may use.
    TOneProcessor()
    {
        pthread_getaffinity_np(pthread_self(), sizeof(FOld), &FOld);
        cpu_set_t One;
        CPU_ZERO(&One);
        for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
            if (CPU_ISSET(Cpu, &FOld)) {
                CPU_SET(Cpu, &One);
                break;
            }
        pthread_setaffinity_np(pthread_self(), sizeof(One), &One);
    }
    // Gives the thread its saved mask back, so that code after the scope sees the former number of
    // processors.
    ~TOneProcessor() { pthread_setaffinity_np(pthread_self(), sizeof(FOld), &FOld); }

private:
    cpu_set_t FOld;
};

// Reads a value as text for comparison. A key or value that is not there gives "(missing)", and a
// value that is not a string is read as an integer and put in parentheses. A stored integer 6 thus
// reads "(6)" and does not match an expected "6", which checks the type along with the data.
std::u16string ReadText(HKEY Root, const std::u16string& Key, const std::u16string& Name)
{
    TRegistry R(KEY_READ);
    R.SetRootKey(Root);
    if (!R.OpenKeyReadOnly(Key) || !R.ValueExists(Name))
        return u"(missing)";
    return R.GetDataType(Name) == TRegDataType::rdString ? R.ReadString(Name) : u"(" + Utf8ToUtf16(std::to_string(R.ReadInteger(Name))) + u")";
}

// Looks in HKEY_CURRENT_USER alone; a missing key counts as a missing value.
bool ValueExists(const std::u16string& Key, const std::u16string& Name)
{
    TRegistry R(KEY_READ);
    R.SetRootKey(HKEY_CURRENT_USER);
    return R.OpenKeyReadOnly(Key) && R.ValueExists(Name);
}

// Makes one shell word of S, whatever spaces or quotes it holds. Within single quotes a quote
// cannot be escaped, so it closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string ShellQuoted(const std::string& S)
{
    std::string Out = "'";
    for (char C : S)
        Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Out + "'";
}

// Runs Command in a shell and returns its standard output without the newlines at the end. Error
// output is not captured unless the command redirects it, and the exit status is dropped, so a
// caller who needs it lets the command echo it. If the pipe cannot be opened the result is empty.
std::string ShellOutput(const std::string& Command)
{
    std::string Out;
    if (FILE* P = popen(Command.c_str(), "r")) {
        char Buf[512];
        // A line longer than the buffer comes in several pieces, which are simply joined.
        while (fgets(Buf, sizeof Buf, P))
            Out += Buf;
        pclose(P);
    }
    while (!Out.empty() && Out.back() == '\n')
        Out.pop_back();
    return Out;
}

const std::u16string General = u"Software\\Quorvane\\Velvona 12\\General";
const std::u16string Paths = u"Software\\Quorvane\\Shared\\Paths";

TEST(SetupSwitches, SetupInAnyCaseWritesTheValuesAndEndsWithoutAWindow)
{
    // Each spelling gets a TSetupStart of its own, so the values found were written by that start
    // and not by the one before.
    for (const char16_t* Word : {u"--setup", u"/SETUP", u"/Setup"}) {
        TSetupStart S;
        ASSERT_EQ(S.Start({Word}), BrivoRefused) << Utf16ToUtf8(Word);
        EXPECT_EQ(S.Boxes(), std::vector<std::u16string>{});
        const std::u16string Program = SetupProgramPath();
        // The shell puts the opened file's path in place of %1. Both parts are quoted because
        // either path may contain spaces.
        const std::u16string Open = u"\"" + Program + u"\" \"%1\"";
        // An empty Name stands for the key's default value, which is where file types and commands
        // keep their data.
        const struct {
            HKEY Root;
            std::u16string Key, Name, Data;
        } Values[] = {
            {HKEY_CURRENT_USER, General, u"Program location", Program},
            {HKEY_CURRENT_USER, General, u"Skin", u"Default"},
            {HKEY_CURRENT_USER, General, u"Run counter", u"0"},
            {HKEY_CURRENT_USER, General + u"\\WAVRenderForm", u"IPBox", u"6"},
            {HKEY_CURRENT_USER, Paths, u"Velvona", Program},
            {HKEY_CURRENT_USER, Paths, u"Beat slicing tool", ProgramFolder + u"System/Tools/Chopline/dq_cl_d"},
            {HKEY_CURRENT_USER, u"Software\\SoftVoice\\Quorvane", u"Tamborel", u"0"},
            {HKEY_CURRENT_USER, u"Software\\Classes\\.VNP", u"", u"VN64.VNP.12"},
            {HKEY_CURRENT_USER, u"Software\\Classes\\VN64.VNP.12", u"", u"Velvona project file"},
            {HKEY_CURRENT_USER, u"Software\\Classes\\VN64.VNP.12\\shell\\open\\command", u"", Open},
            {HKEY_CURRENT_USER, u"Software\\Classes\\.BST", u"", u"VN64.BST.12"},
            {HKEY_CURRENT_USER, u"Software\\Classes\\VN64.BSC.12", u"", u"Velvona score file"},
            {HKEY_CLASSES_ROOT, u"VNPFile\\shell\\Open with Velvona 12", u"", u"Open with Velvona 12"},
            {HKEY_CLASSES_ROOT, u"VNPFile\\shell\\Open with Velvona 12\\command", u"", Open},
            {HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velvona", u"",
             ProgramFolder + u"velvona"},
        };
        for (const auto& V : Values)
            EXPECT_EQ(ReadText(V.Root, V.Key, V.Name), V.Data) << Utf16ToUtf8(V.Key + u" " + V.Name);
        // Where the engine is: this process's own file here.
        EXPECT_TRUE(fs::exists(Utf16ToUtf8(ReadText(HKEY_CURRENT_USER, Paths, u"Velvona engine"))));
        TQuickRegIniFile Root;
        // The date comes from the time of the run, so no exact value can be expected. The default
        // of 0 makes a missing value fail too.
        EXPECT_GT(Root.ReadDateTime(General, u"Last news date", 0), 0);
        EXPECT_TRUE(ValueExists(u"Software\\Quorvane\\Shared\\General", u"Input device type"));
        // Without the full set-up no menu shortcuts.
        EXPECT_FALSE(fs::exists(S.MenuFolder()));
    }
}

TEST(SetupSwitches, ASecondSetupKeepsTheBeatSlicingTool)
{
    TSetupStart S;
    TQuickRegIniFile Root;
    // Written before the one start of this test, in place of what an earlier set-up would have
    // left. The test above shows that without it the value becomes the Chopline path, so
    // /opt/slicer can remain only if the set-up respects an existing value.
    Root.WriteString(Paths, u"Beat slicing tool", u"/opt/slicer");
    ASSERT_EQ(S.Start({u"/Setup"}), BrivoRefused);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, Paths, u"Beat slicing tool"), u"/opt/slicer");
}

TEST(SetupSwitches, MultithreadingValuesOnlyWithMoreThanOneProcessor)
{
    {
        TSetupStart S;
        // Declared after S and before the start: the set-up runs on this thread and must already
        // find a single processor. The inner block ends both objects before the second half
        // begins.
        const TOneProcessor One;
        ASSERT_EQ(S.Start({u"/Setup"}), BrivoRefused);
        EXPECT_FALSE(ValueExists(General + u"\\MIDIForm", u"MultithreadGenBox"));
        EXPECT_FALSE(ValueExists(General + u"\\MIDIForm", u"MultithreadFXBox"));
    }
    // Read after the block, so this is the restored mask. With fewer than two processors in it the
    // second half cannot be shown and the test is skipped, though the first half has been checked
    // by then.
    cpu_set_t Set;
    pthread_getaffinity_np(pthread_self(), sizeof(Set), &Set);
    if (CPU_COUNT(&Set) < 2)
        GTEST_SKIP() << "one processor only";
    TSetupStart S;
    ASSERT_EQ(S.Start({u"/Setup"}), BrivoRefused);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, General + u"\\MIDIForm", u"MultithreadGenBox"), u"1");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, General + u"\\MIDIForm", u"MultithreadFXBox"), u"1");
}

TEST(SetupSwitches, TheDesktopOpensProjectsWithTheProgram)
{
    VN_REQUIRE_TOOLS("gio", "xdg-mime", "update-mime-database", "desktop-file-validate");
    TSetupStart S;
    // Both switches go into one start, because the list of entries below covers the menu folders
    // as well as the desktop icon.
    ASSERT_EQ(S.Start({u"--full-setup", u"/IconSetup"}), BrivoRefused);
    const std::string Song = S.Root.Slashed() + "Song.vnp";
    // The content is a single letter, which tells nothing about the type, so the type has to come
    // from the file's ending.
    std::ofstream(Song) << "x";
    // As a prefix these assignments reach the command directly behind them. In the pipeline below
    // that is gio; sed does not need them.
    const std::string Env =
        "XDG_DATA_HOME=" + ShellQuoted(S.Data()) + " XDG_CONFIG_HOME=" + ShellQuoted(S.Root.Slashed() + "config") + " ";
    // With -n and the p flag, sed prints just the text behind "content-type: " and drops gio's
    // other lines.
    const std::string Type =
        ShellOutput(Env + "gio info -a standard::content-type " + ShellQuoted(Song) + " | sed -n 's/.*content-type: //p'");
    EXPECT_EQ(Type, DesktopFileType(u".VNP"));
    EXPECT_EQ(ShellOutput(Env + "xdg-mime query default " + Type), "velvona.desktop");
    EXPECT_EQ(Type, "application/x-velvona-project");

    // Menu entries are kept relative to the applications folder and desktop ones with their full
    // path, so the first character later tells them apart. The desktop folder is listed without a
    // filter: a stray file of another kind there fails the comparison.
    std::vector<std::string> Entries;
    for (const auto& E : fs::recursive_directory_iterator(S.Data() + "applications"))
        if (E.path().extension() == ".desktop")
            Entries.push_back(fs::relative(E.path(), S.Data() + "applications").string());
    for (const auto& E : fs::directory_iterator(S.Root.Slashed() + "Desktop"))
        Entries.push_back(E.path().string());
    // Directory iteration has no fixed order. In the sorted list the full path comes first, as '/'
    // sorts before letters, and the lower-case velvona.desktop comes last.
    std::sort(Entries.begin(), Entries.end());
    const std::vector<std::string> Expected = {
        S.Root.Slashed() + "Desktop/Velvona 12.desktop",
        "Quorvane/Velvona 12/Advanced/Install plugin version.desktop",
        "Quorvane/Velvona 12/Advanced/Reset settings.desktop",
        "Quorvane/Velvona 12/Advanced/Uninstall DXi plugin.desktop",
        "Quorvane/Velvona 12/Advanced/Unregister ReWire client.desktop",
        "Quorvane/Velvona 12/Help.desktop",
        "Quorvane/Velvona 12/Velvona 12.desktop",
        "Quorvane/Velvona 12/Velvona online.desktop",
        "Quorvane/Velvona 12/What's new.desktop",
        "velvona.desktop",
    };
    EXPECT_EQ(Entries, Expected);
    for (const std::string& E : Entries) {
        const std::string Path = E[0] == '/' ? E : S.Data() + "applications/" + E;
        // The output is compared together with the exit status, so a mere warning fails as well:
        // its text would stand before the 0.
        EXPECT_EQ(ShellOutput("desktop-file-validate " + ShellQuoted(Path) + " 2>&1; echo $?"), "0") << E;
    }
    std::ifstream Help(S.MenuFolder() + "Help.desktop");
    const std::string HelpText((std::istreambuf_iterator<char>(Help)), std::istreambuf_iterator<char>());
    EXPECT_NE(HelpText.find("Exec=xdg-open \"" + Utf16ToUtf8(ProgramFolder) + "Help/VN.chm\""), std::string::npos);
    std::ifstream Reset(S.MenuFolder() + "Advanced/Reset settings.desktop");
    const std::string ResetText((std::istreambuf_iterator<char>(Reset)), std::istreambuf_iterator<char>());
    // The newline in the searched text makes sure that nothing follows the switch.
    EXPECT_NE(ResetText.find("Exec=\"" + Utf16ToUtf8(SetupProgramPath()) + "\" /Reset\n"), std::string::npos);
}

TEST(SetupSwitches, ResetAsksBeforeEmptyingTheSettings)
{
    const std::u16string Question = u"Warning|Your personal Velvona settings will be reset. Is that what you want?";
    for (const int32_t Answer : {IDNO, IDYES}) {
        TSetupStart S;
        TQuickRegIniFile Root;
        Root.WriteString(General, u"Skin", u"Dark");
        Root.WriteInteger(u"Software\\Quorvane\\Velvona 12\\Devices", u"Buffer", 512);
        // The question is asked inside Start, so its answer has to be scripted before.
        ScriptMsgBoxAnswers({{Answer}});
        ASSERT_EQ(S.Start({u"/Reset"}), BrivoRefused);
        EXPECT_EQ(S.Boxes(), std::vector<std::u16string>{Question});
        const bool Reset = Answer == IDYES;
        // After a yes the skin is not missing but back at its default, and the program path and
        // menu shortcuts exist too: emptying the settings is followed by setting them up again.
        // After a no the values written above stand and nothing is added.
        EXPECT_EQ(ReadText(HKEY_CURRENT_USER, General, u"Skin"), Reset ? u"Default" : u"Dark");
        // This value is not one of the defaults, so its absence shows that old settings are
        // removed and not just overwritten.
        EXPECT_EQ(ValueExists(u"Software\\Quorvane\\Velvona 12\\Devices", u"Buffer"), !Reset);
        EXPECT_EQ(fs::exists(S.MenuFolder() + "Advanced/Reset settings.desktop"), Reset);
        EXPECT_EQ(ValueExists(Paths, u"Velvona"), Reset);
    }
}

// One run of the plug-in set-up: whether the folder browser returns a folder or nothing, whether
// plug-in builds lie in the program folder, and the answers to the DXi and ReWire questions.
struct TPluginSetupCase {
    bool ChooseFolder;
    bool SourcesThere;
    int32_t DXi, ReWire;
    std::vector<std::u16string> Boxes; // after the two questions
};

TEST(SetupSwitches, PluginSetupReportsOnlyWhatItInstalled)
{
    const std::u16string DXi = u"Velvona 12 DXi installation|Do you want the Velvona 12 DXi plugin to be installed?";
    const std::u16string ReWire =
        u"Velvona 12 ReWire installation|Do you want Velvona 12 to be registered as a ReWire client?";
    const std::u16string Note = u"\r\rImportant note: not every VSTi, DXi or ReWire host supports what's required for "
                                u"the Velvona 12 plugins to work properly.";
    // The cases put builds into the program folder itself, which is not private to a start, so the
    // lock is held over all of them.
    const vntest::TProgramFolderLock Lock;
    // The first case does nothing at all and so expects no report. In the others a single box
    // joins the lines of what was and was not done, and any failure turns its caption to
    // "incomplete".
    const TPluginSetupCase Cases[] = {
        {false, false, IDNO, IDNO, {}},
        {true, true, IDNO, IDNO,
         {u"Installation successful|The plugin versions of Velvona 12 have been installed." + Note}},
        {true, false, IDNO, IDNO,
         {u"Installation incomplete|\"libVelvona VSTi.so\" could not be copied.\r\"libVelvona VSTi (Multi).so\" "
          u"could not be copied." + Note}},
        // Neither the DXi nor the ReWire libraries exist here: their registrations fail.
        {false, false, IDYES, IDYES,
         {u"Installation incomplete|The DXi plugin could not be registered.\rVelvona 12 could not be registered as "
          u"a ReWire client." + Note}},
        {true, true, IDYES, IDNO,
         {u"Installation incomplete|The plugin versions of Velvona 12 have been installed.\rThe DXi plugin could "
          u"not be registered." + Note}},
    };
    for (const TPluginSetupCase& C : Cases) {
        TSetupStart S;
        const std::string Target = S.Root.Slashed() + "vst/";
        fs::create_directories(Target);
        // An older build there is replaced whole, or kept when the copy fails.
        std::ofstream(Target + "libVelvona VSTi.so") << "old";
        const std::string Sources = Utf16ToUtf8(ProgramFolder) + "System/Plugin/VSTi/";
        const bool HadSources = fs::exists(Sources);
        // Builds already there would spoil the cases that need them missing, and the clean-up
        // below would delete them.
        ASSERT_FALSE(HadSources) << "the program folder holds no plugin builds";
        if (C.SourcesThere) {
            fs::create_directories(Sources);
            std::ofstream(Sources + "libVelvona VSTi.so") << "a";
            std::ofstream(Sources + "libVelvona VSTi (Multi).so") << "b";
        }
        std::u16string Title;
        // Stands in for the folder dialog; a null result means that the user chose none. The
        // lambda refers to locals of this round, and S takes it out again when the round ends.
        SetFolderBrowser([&](TBrowseSession& Session) -> std::unique_ptr<TShellItem> {
            Title = Session.Info.Title;
            if (!C.ChooseFolder)
                return nullptr;
            return std::make_unique<TShellItem>(TShellItem{Utf8ToUtf16(Target), u"vst"});
        });
        // Answers are used up in the order of the boxes: DXi first, then ReWire, as in Expected.
        ScriptMsgBoxAnswers({{C.DXi}, {C.ReWire}});
        ASSERT_EQ(S.Start({u"/PluginSetup"}), BrivoRefused);
        // Clears the way for the next round, which insists on finding no builds.
        if (C.SourcesThere)
            fs::remove_all(Utf16ToUtf8(ProgramFolder) + "System/Plugin");
        std::vector<std::u16string> Expected = {DXi, ReWire};
        Expected.insert(Expected.end(), C.Boxes.begin(), C.Boxes.end());
        EXPECT_EQ(S.Boxes(), Expected);
        EXPECT_NE(Title.find(u"please select the folder in which your other VSTi plugins are..."), std::u16string::npos);
        // Copying needs a target and a source. In the third case a folder is chosen but no build
        // exists, so the Multi file stays absent and the older file still reads "old"; in the
        // second it reads "a".
        const bool Copied = C.ChooseFolder && C.SourcesThere;
        EXPECT_EQ(fs::exists(Target + "libVelvona VSTi (Multi).so"), Copied);
        std::ifstream Old(Target + "libVelvona VSTi.so");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Old), {}), Copied ? "a" : "old");
    }
}

} // namespace setup_switches_test
