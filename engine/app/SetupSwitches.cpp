/*
 * Carries out the set-up switches by writing registry values, creating shortcuts, copying plugin
 * files and registering libraries. InstallSetupSwitches hands RunSetupAction to the start, which
 * calls it once per switch given; it sets up message boxes for the duration of that action and
 * picks the function to run. The plain and full set-up share RunSetupSwitch, and a reset ends in
 * the full one. Errors in the set-up itself travel as exceptions up to RunSetupSwitch, while the
 * plugin functions answer with a bool or a list of failed names.
 */
#include "engine/app/SetupSwitches.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>

#include "Units/base/AllTools_Text.h"
#include "Units/base/DXPluginReg.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProcessorCount.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/FolderDialog.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/TouchTools.h"
#include "Units/host/PluginSearchPaths.h"
#include "engine/app/DesktopFileTypes.h"
#include "engine/app/GUIUnits.h"
#include "engine/app/MainForms.h"
#include "engine/app/SetupActions.h"
#include "engine/files/StateMainWindowLinks.h"
#include "engine/files/StateModel.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"
#include "platform/win/WindowBackend.h"

namespace {

const std::u16string ProductKey = u"Software\\Quorvane\\Velvona 12";
// Must stay below ProductKey: globals of one file are initialised in the order they are written.
// Being under that key, these values go when the settings are reset.
const std::u16string GeneralKey = ProductKey + u"\\General";
const std::u16string SharedPathsKey = u"Software\\Quorvane\\Shared\\Paths";
const std::u16string MenuFolder = u"Quorvane/Velvona 12";
const std::u16string ProductName = u"Velvona 12";
const std::u16string OpenVerb = u"Open with Velvona 12";

// The x64 build's prefix of the registry's type names.
constexpr char16_t TypePrefix[] = u"VN64";

// Ends in a slash, so that callers append the file name directly.
std::u16string PluginFolder(const std::u16string& Kind) { return ProgramFolder + u"System/Plugin/" + Kind + u"/"; }

// Both parts are quoted so that paths with blanks stay one argument each; %1 marks the place of
// the opened file.
std::u16string OpenCommand() { return u"\"" + SetupProgramPath() + u"\" \"%1\""; }

// "12.3" gives "12"; a text without a dot is returned whole, since find then answers npos.
std::u16string MajorVersion()
{
    const std::u16string Version = ProgramVersionText;
    return Version.substr(0, Version.find(u'.'));
}

// The engine library's own file, as its loader knows it.
std::u16string EngineLibraryPath()
{
    // The address of a function of this file leads dladdr to the binary that holds it. Without an
    // answer the path stays empty.
    Dl_info Info{};
    if (!dladdr(reinterpret_cast<void*>(&RunSetupSwitch), &Info) || !Info.dli_fname)
        return {};
    // Only the main program's own name can come relative (as it was started): linked into it,
    // the engine is that program.
    std::error_code E;
    std::string Path = Info.dli_fname[0] == '/' ? std::string(Info.dli_fname)
                                                : std::filesystem::read_symlink("/proc/self/exe", E).string();
    // The minimum matters: resizing a shorter path to 260 would pad it with null characters.
    Path.resize(std::min<size_t>(Path.size(), 260));
    return AnsiToUnicode(Path);
}

void CreateMenuShortcuts()
{
    const std::u16string Program = SetupProgramPath();
    CreateShortcut(Program, ProductName, u"", u"Programs", MenuFolder);
    CreateShortcut(ProgramFolder + u"Help/VN.chm", u"Help", u"", u"Programs", MenuFolder);
    CreateShortcut(ProgramFolder + u"WhatsNew.rtf", u"What's new", u"", u"Programs", MenuFolder);
    CreateShortcutForFile(ProgramFolder + u"System/Internet/Velvona online.url", u"", u"Programs", MenuFolder);
    const std::u16string Advanced = MenuFolder + u"/Advanced";
    // The advanced entries start this same program again, each with one set-up switch as its
    // argument.
    CreateShortcut(Program, u"Reset settings", u"/Reset", u"Programs", Advanced);
    CreateShortcut(Program, u"Install plugin version", u"/PluginSetup", u"Programs", Advanced);
    CreateShortcut(Program, u"Uninstall DXi plugin", u"/RemoveDXi", u"Programs", Advanced);
    CreateShortcut(Program, u"Unregister ReWire client", u"/RemoveReWire", u"Programs", Advanced);
}

void WriteSharedPaths(TQuickRegIniFile& Root)
{
    const std::u16string Program = SetupProgramPath();
    Root.WriteString(SharedPathsKey, u"Velvona", Program);
    Root.WriteString(SharedPathsKey, u"Velvona engine", EngineLibraryPath());
    // Written only when no path is there, so that one already registered is kept; the two paths
    // above are replaced at every set-up.
    if (Root.ReadString(SharedPathsKey, u"Beat slicing tool", u"").empty())
        Root.WriteString(SharedPathsKey, u"Beat slicing tool",
                         ProgramFolder + u"System/Tools/Chopline/" + LinuxLibraryName(u"dq_cl_d.exe"));
}

void WriteAppPath()
{
    TRegistry R;
    R.SetRootKey(HKEY_LOCAL_MACHINE);
    const std::u16string Name = LinuxLibraryName(u"VN.exe");
    // The exception passes through WriteSetupValues to RunSetupSwitch, which shows the failure
    // message.
    if (!R.OpenKey(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + Name, true))
        throw ERegistryException(u"The program's path could not be registered.");
    // The empty name addresses the key's default value.
    R.WriteString(u"", ProgramFolder + Name);
}

// A repeated set-up overwrites these values too: the skin goes back to the default and the run
// counter to 0. WriteAppPath comes last, so when it throws, the calls for the user's own values
// have already been made.
void WriteSetupValues()
{
    TQuickRegIniFile Root; // sections are keys of the current user
    Root.WriteString(GeneralKey, u"Program location", SetupProgramPath());
    Root.WriteString(GeneralKey, u"Skin", u"Default");
    Root.WriteInteger(GeneralKey, u"Run counter", 0);
    Root.WriteInteger(GeneralKey + u"\\WAVRenderForm", u"IPBox", 6);
    // The floor drops the time of day: 45000.75 is stored as 45000.
    Root.WriteDateTime(GeneralKey, u"Last news date", std::floor(NowAsDays()));
    Root.WriteInteger(u"Software\\Quorvane\\Shared\\General", u"Input device type", InputDeviceType);
    // With a single processor nothing is written here, so values already stored stay as they are.
    if (CountUsableProcessors() > 1) {
        Root.WriteBool(GeneralKey + u"\\MIDIForm", u"MultithreadGenBox", true);
        Root.WriteBool(GeneralKey + u"\\MIDIForm", u"MultithreadFXBox", true);
    }
    WriteSharedPaths(Root);
    Root.WriteInteger(u"Software\\SoftVoice\\Quorvane", u"Tamborel", 0);
    WriteAppPath();
}

bool AskYesNo(const std::u16string& Text) { return ShowMsgBox(Text, MB_YESNO | MB_ICONQUESTION) == IDYES; }

// A library of the same name there stays whole until the copy is complete.
bool CopyThroughTemp(const std::string& From, const std::string& To)
{
    // The source is opened first, so a missing one ends the copy before the target is touched.
    const int In = open(From.c_str(), O_RDONLY | O_CLOEXEC);
    if (In < 0)
        return false;
    // The callback writes the content to the descriptor it is given and answers whether all of it
    // got there. Mode 0755 lets everyone read and execute the library but only the owner write it.
    const bool Copied = SaveFileThroughTemp(
        To,
        [In](int Out) {
            char Buffer[65536];
            for (;;) {
                const ssize_t Got = read(In, Buffer, sizeof Buffer);
                // A read interrupted by a signal has failed at nothing; it is simply repeated.
                if (Got < 0 && errno == EINTR)
                    continue;
                // Zero is the end of the file and means success; a negative count is a read error
                // and fails the whole copy.
                if (Got <= 0)
                    return Got == 0;
                if (!WriteAllBytes(Out, Buffer, size_t(Got)))
                    return false;
            }
        },
        0755);
    // Reached after success and failure alike, since the callback only returns and never closes
    // In.
    close(In);
    return Copied;
}

// The two VSTi files copied into the folder the user picks; the names of those that failed.
std::vector<std::u16string> CopyVSTiPlugins(bool& Chosen)
{
    TFolderDialog Dialog(nullptr);
    Dialog.SetTitle(ProductName + u" VSTi installation");
    Dialog.Text = u"If you wish to install the Velvona 12 VSTi plugin, please select the folder in which your "
                  u"other VSTi plugins are...";
    std::u16string Start = TPluginSearchPathList::GetRegistryVSTPath(0);
    if (Start.empty())
        Start = TPluginSearchPathList::GetRegistryVSTPath(1);
    // Cuts at the last separator: "/usr/lib/vst/" opens "/usr/lib/vst", but "/usr/lib/vst" opens
    // "/usr/lib". Without a separator the dialog is given no folder.
    if (const size_t Slash = Start.find_last_of(u"/\\"); Slash != std::u16string::npos)
        Dialog.SetDirectory(Start.substr(0, Slash));
    std::vector<std::u16string> Failed;
    Chosen = Dialog.Execute(nullptr);
    // A cancelled dialog also gives an empty list, so the caller needs Chosen to tell it from two
    // good copies.
    if (!Chosen)
        return Failed;
    std::u16string Target = Dialog.Directory();
    AddTrailingBackslash(Target);
    // One failed copy does not stop the other.
    for (const char16_t* Name : {u"Velvona VSTi.dll", u"Velvona VSTi (Multi).dll"}) {
        const std::u16string File = LinuxLibraryName(Name);
        if (!CopyThroughTemp(Utf16ToUtf8(PluginFolder(u"VSTi") + File), Utf16ToUtf8(Target + File)))
            Failed.push_back(File);
    }
    return Failed;
}

// On the desktop the set-up asks and reports in the program's own message boxes, whose units
// run for the action alone: the set-up comes before the program's start, and a question left
// to the start's recorder would be answered for the user.
class TSetupBoxes {
public:
    // The presenter is remembered before StartGUIUnits runs, so that the destructor can put the
    // earlier one back.
    TSetupBoxes() : FDesktop(!HeadlessBackend()), FPresenter(MsgBoxPresenter())
    {
        if (!FDesktop)
            return;
        StartGUIUnits();
        // An application that already exists is used and left alone at the end.
        if (!Application) {
            CreateEngineApplication();
            FOwnApplication = true;
        }
    }
    // Undoes the constructor and restores the presenter last, after the units have stopped. On a
    // headless backend neither of them changes anything.
    ~TSetupBoxes()
    {
        if (!FDesktop)
            return;
        StopGUIUnits();
        if (FOwnApplication)
            DestroyAppForms();
        SetMsgBoxPresenter(FPresenter);
    }
    // A copy would stop the units and restore the presenter a second time.
    TSetupBoxes(const TSetupBoxes&) = delete;
    TSetupBoxes& operator=(const TSetupBoxes&) = delete;

private:
    const bool FDesktop;
    const TMsgBoxPresenter FPresenter;
    bool FOwnApplication = false;
};

void RunSetupAction(TCommandSwitch Switch)
{
    // Declared before the switch so that it outlives the action and every message box the action
    // shows.
    const TSetupBoxes Boxes;
    switch (Switch) {
    case TCommandSwitch::Setup: RunSetupSwitch(false); break;
    case TCommandSwitch::FullSetup: RunSetupSwitch(true); break;
    case TCommandSwitch::IconSetup: CreateDesktopIcon(); break;
    case TCommandSwitch::PluginSetup: InstallPluginVersion(); break;
    // The argument true means unregister; the same functions register when InstallPluginVersion
    // passes false.
    case TCommandSwitch::RemoveDXi: RegisterDXiPlugins(true); break;
    case TCommandSwitch::RemoveReWire: RegisterReWireClient(true); break;
    case TCommandSwitch::Reset: ResetSettings(); break;
    default: break;
    }
}

} // namespace

// Follows the Linux link to the running executable. With the error code passed in, a failed lookup
// gives an empty path and no exception.
std::u16string SetupProgramPath()
{
    std::error_code E;
    return Utf8ToUtf16(std::filesystem::read_symlink("/proc/self/exe", E).string());
}

void RegisterFileTypes()
{
    try {
        const std::u16string Program = SetupProgramPath();
        const struct { const char16_t* Extension; const char16_t* Description; } Types[] = {
            {u".VNP", u"Velvona project file"},
            {u".BST", u"Velvona channel state file"},
            {u".BSC", u"Velvona score file"},
        };
        // For major version 12 the first type is named "VN64.VNP.12". An exception at one type
        // skips the remaining ones and the desktop registration below.
        for (const auto& T : Types)
            RegisterFileAssociation(T.Extension, Program, TypePrefix + std::u16string(T.Extension) + u"." + MajorVersion(),
                                    T.Description, true);
        RegisterDesktopFileTypes(Program);
    } catch (const std::exception&) {
        // the types are a convenience: the set-up goes on without them
    }
}

// The steps run in order and the first exception ends them, with what was done before left in
// place. RegisterFileTypes catches its own exceptions, so a failure there does not stop the values
// from being written.
void RunSetupSwitch(bool Full)
{
    try {
        if (Full)
            CreateMenuShortcuts();
        RegisterFileTypes();
        RegisterShellVerb(u"VNPFile", OpenVerb, OpenVerb, OpenCommand());
        WriteSetupValues();
    } catch (const std::exception&) {
        ShowMsgBox(u"Error|Installation failed! Please make sure that you logged in as administrator, and "
                   u"reinstall the application.",
                   MB_ICONHAND);
    }
}

void CreateDesktopIcon()
{
    try {
        CreateShortcut(SetupProgramPath(), ProductName, u"", u"Desktop", u"");
    } catch (const std::exception&) {
        // a missing desktop folder is no failure of the set-up
    }
}

bool RegisterDXiPlugins(bool Unregister)
{
    bool Done = true;
    // The call stands left of && so that the second library is handled even when the first one
    // failed.
    for (const char16_t* Name : {u"Velvona DXi.dll", u"Velvona DXi (Multi).dll"})
        Done = RegisterServerDLL(Utf16ToUtf8(PluginFolder(u"DXi") + LinuxLibraryName(Name)), Unregister) == S_OK && Done;
    return Done;
}

bool RegisterReWireClient(bool Unregister)
{
    return RegisterServerDLL(Utf16ToUtf8(PluginFolder(u"ReWire") + LinuxLibraryName(u"VNReWire.dll")), Unregister) ==
           S_OK;
}

// Asks about VSTi, DXi and ReWire in turn and gathers the outcome for one closing report. Refusing
// a part is not a failure and adds no line.
void InstallPluginVersion()
{
    // What failed is named, and no success is claimed for it.
    bool Chosen = false;
    std::vector<std::u16string> Failed;
    for (const std::u16string& Name : CopyVSTiPlugins(Chosen))
        Failed.push_back(u"\"" + Name + u"\" could not be copied.");
    // A cancelled folder dialog leaves this false without a failure; an accepted DXi registration
    // can still set it.
    bool Installed = Chosen && Failed.empty();
    if (AskYesNo(ProductName + u" DXi installation|Do you want the Velvona 12 DXi plugin to be installed?")) {
        if (RegisterDXiPlugins(false))
            Installed = true;
        else
            Failed.push_back(u"The DXi plugin could not be registered.");
    }
    std::vector<std::u16string> Lines;
    if (Installed)
        Lines.push_back(u"The plugin versions of " + ProductName + u" have been installed.");
    if (AskYesNo(ProductName + u" ReWire installation|Do you want Velvona 12 to be registered as a ReWire client?")) {
        if (RegisterReWireClient(false))
            Lines.push_back(ProductName + u" has been registered as a ReWire client.");
        else
            Failed.push_back(ProductName + u" could not be registered as a ReWire client.");
    }
    // Failures come after the successes, whatever order the questions had.
    Lines.insert(Lines.end(), Failed.begin(), Failed.end());
    // Empty when every question was declined: there is nothing to report then.
    if (Lines.empty())
        return;
    std::u16string Report;
    // The separator goes in front of each line but the first.
    for (const std::u16string& Line : Lines)
        Report += (Report.empty() ? u"" : u"\r") + Line;
    // The part before the bar serves as the box's caption. A single failure makes it "incomplete",
    // even if other parts succeeded.
    const std::u16string Caption = Failed.empty() ? u"Installation successful|" : u"Installation incomplete|";
    ShowMsgBox(Caption + Report + u"\r\rImportant note: not every VSTi, DXi or ReWire host supports what's required for the " +
                   ProductName + u" plugins to work properly.",
               MB_ICONEXCLAMATION);
}

void ResetSettings()
{
    if (!AskYesNo(u"Warning|Your personal Velvona settings will be reset. Is that what you want?"))
        return;
    TRegistry R;
    R.SetRootKey(HKEY_CURRENT_USER);
    // False keeps OpenKey from creating the key; if it does not exist, there is nothing to delete
    // and the set-up below still runs.
    if (R.OpenKey(ProductKey, false)) {
        for (const std::u16string& Value : R.GetValueNames())
            R.DeleteValue(Value);
        for (const std::u16string& Key : R.GetKeyNames())
            R.DeleteKey(Key);
    }
    // Must follow the deletion, which would otherwise take away the values the set-up writes under
    // the same key.
    RunSetupSwitch(true);
}

// Has to be called before RunSetupActions, which otherwise accepts the switches without doing
// anything for them.
void InstallSetupSwitches() { SetSetupAction(RunSetupAction); }
