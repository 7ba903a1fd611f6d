/*
 * Brings an instance up, from the host's record to a running window. StartBrivoInstance installs
 * the message-box hooks, checks version, CPU and instance count, and reads the host's flags;
 * InitEngineInstance then sets the paths, runs the standalone checks and creates the settings file
 * and engine objects. The GUI follows, since the forms and the start sound come after those
 * objects. A hosted start returns once the forms are up, while a standalone one stays in the
 * message loop until the program quits.
 */
#include "engine/app/EngineStart.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CPUFeatures.h"
#include "Units/base/CommandLine.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/mt19937.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/host/QVBridgeIntf.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/CloseSignals.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/GUIUnits.h"
#include "engine/app/MainForms.h"
#include "engine/app/RunCounter.h"
#include "engine/app/RunningInstance.h"
#include "engine/app/SetupActions.h"
#include "engine/app/SkinFolders.h"
#include "engine/app/SplashWindow.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/PreviewCache.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"
#include "platform/win/PriorityClass.h"
#include "platform/win/TimerQueues.h"

bool Hosted = false;
bool PluginMode = false;
int32_t EngineInstanceCount = 0;
TEngineHostRecord* EngineHost = nullptr;
bool StartupDone = false;
TQuickRegIniFile* AppSettingsFile = nullptr;
std::u16string WindowsSection, DevicesSection;
std::u16string DefaultSkinFolder, NewsFile, VersionsFile, HelpFolder, HelpFile, MappingFolder;
std::u16string RunTempFolder, RunZipFolder;
uint32_t StartTime = 0;
TEngineObjects* EngineObjects = nullptr;

namespace {

const std::u16string AppKey = u"Software\\Quorvane\\Velvona 12";

// There is no message-box window yet: boxes are recorded, and told on stderr so that a user
// starting the program from a terminal reads them.
int32_t TellMsgBox(TMsgBoxContent& Box)
{
    std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(Box.Caption).c_str(), Utf16ToUtf8(Box.Body).c_str());
    return RecordMsgBox(Box);
}

void ShowError(const std::u16string& Text) { ShowMsgBox(u"Error|" + Text, MB_ICONHAND); }

std::u16string ExecutableFolder()
{
    // With an error_code the link read reports failure without throwing. Exe is then empty and the
    // folder comes out as "/". Normally /opt/app/prog gives /opt/app/.
    std::error_code E;
    const std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", E);
    std::u16string Folder = Utf8ToUtf16(Exe.parent_path().string());
    // InitProgramPaths appends names with no separator, so the folder has to end in a slash.
    if (!Folder.ends_with(u'/'))
        Folder += u'/';
    return Folder;
}

} // namespace

void InitProgramPaths()
{
    ProgramFolder = ExecutableFolder();
    DefaultSkinFolder = ProgramFolder + u"Artwork/Skins/Default/";
    NewsFile = ProgramFolder + u"System/Internet/Default news.rss";
    VersionsFile = ProgramFolder + u"System/Internet/Versions.xml";
    HelpFolder = ProgramFolder + u"Help/";
    HelpFile = HelpFolder + u"VN.chm";
    MappingFolder = ProgramFolder + u"System/Config/Mapping/";
    SetBridgeFolder(ProgramFolder + u"System/Tools/Bridge/");
    std::u16string Temp = GetTempFolder();
    if (Temp.empty())
        Temp = u"/tmp/";
    // The fresh GUID gives each run its own folder, so that deleting it at the end cannot remove
    // another run's files.
    RunTempFolder = Temp + u"Quorvane/" + NewGUIDString() + u"/";
    RunZipFolder = RunTempFolder + u"Zip/";
    ForceDirs(RunZipFolder);
}

int32_t InitEngineInstance()
{
    // The paths are set before any check can refuse the start, so the temp folder already exists
    // when an error is returned.
    InitProgramPaths();
    if (!Hosted) {
        // Setup actions come before the search for a running instance, so they are carried out
        // even when that search ends the start.
        const bool SetupRan = RunSetupActions(ProgramCommandLine());
        if (FindRunningInstance())
            return BrivoAlreadyRunning;
        const TCPUFeatures& CPU = CPUFeatures();
        const bool CPUOk = CPU.MMX && CPU.SSE && CPU.SSE2;
        if (!CPUOk)
            ShowError(u"Velvona 12 requires your CPU to support MMX, SSE1 & SSE2 (released in 2001) in order to run.\r\r"
                      u"The program will not run. Please update your system to meet the minimum requirements.");
        // A run that did setup work ends here without starting the program, even on a suitable
        // CPU, and gives the same answer as an unsuitable one.
        if (SetupRan || !CPUOk)
            return BrivoRefused;
    }
    CreateBrivoInstances();
    // Counted only after the checks, so a refused start leaves the count at 0 and a later try is
    // not taken for a second instance. FreeEngineGlobals takes it back.
    ++EngineInstanceCount;

    DSTITFSection = AppKey + u"\\DSTITF";
    AppSettingsFile = new TQuickRegIniFile(AppKey);
    CountThisRun(*AppSettingsFile);
    WindowsSection = u"Windows";
    DevicesSection = u"Devices";
    StartTime = timeGetTime();
    EngineObjects = new TEngineObjects();
    EngineObjects->Random().Randomize();
    return BrivoStarted;
}

void PlayStartSound()
{
    // Needs EngineObjects, so it can run only after InitEngineInstance has succeeded.
    PreviewFile(EngineObjects->SampleWork(), GetSkinFile(u"StartSnd.wv"));
    EngineObjects->VisualUpdates().ShowHintMsg(u"");
}

int32_t StartBrivoInstance(TEngineHostRecord* Host, TBrivoComInstance** Instance)
{
    *Instance = nullptr;
    // Installed before the first check, because the checks below report through ShowError.
    SetMsgBoxPresenter(TellMsgBox);
    // An error at start-up never hides behind the splash.
    SetMsgBoxBeforeShow(CloseSplash);
    if (Host->Version != 0) {
        ShowError(u"This version of Velvona doesn't match.");
        return BrivoWrongVersion;
    }
    // This check holds for hosted starts too, whereas the MMX and SSE checks in InitEngineInstance
    // are for standalone ones.
    if (!CPUFeatures().CMov) {
        ShowError(u"This CPU is not supported (might be too old).");
        return BrivoRefused;
    }
    if (EngineInstanceCount > 0) {
        ShowError(u"Another instance of Velvona is already opened.");
        return BrivoAlreadyRunning;
    }
    // Must be set before InitEngineInstance, which skips its setup, running-instance and CPU
    // checks when Hosted is true.
    Hosted = Host->Flags & hfHosted;
    PluginMode = Host->Flags & hfPluginMode;
    if (!Hosted && !ProgramCommandLine().Error.empty()) {
        std::fprintf(stderr, "velvona: %s\n%s", Utf16ToUtf8(ProgramCommandLine().Error).c_str(),
                     CommandLineUsage().c_str());
        return BrivoUsageError;
    }
    // The temp folder was made before the failing check, so it is removed here; ShutdownEngine has
    // no part in a start that failed.
    if (const int32_t Result = InitEngineInstance(); Result != BrivoStarted) {
        DeleteDirTree(RunTempFolder);
        return Result;
    }
    EngineHost = Host;

    StartGUIUnits();
    // An Application that already exists is kept and reused.
    if (!Application)
        CreateEngineApplication();
    Application->MainFormOnTaskBar = true;
    if (!Hosted) {
        Application->Title = u"Velvona";
        SetPriorityClass(ABOVE_NORMAL_PRIORITY_CLASS); // refused without the right to: not needed
    }
    if (!(Host->Flags & hfNoSplash))
        ShowSplashIfWanted();
    CreateMainForms();
    if (!(Host->Flags & hfNoStartSound))
        PlayStartSound();
    *Instance = BrivoInstanceA;
    // A hosted instance gives control back to its host at once and does not enter the loop below.
    if (Hosted)
        return BrivoStarted;
    // The signals close the main window, as its close button does.
    const TCloseSignals Signals(MainFormHandle());
    // Blocks until the loop ends. Signals is a local of this function, so it lives until the loop
    // has returned.
    Application->Run();
    return BrivoStarted;
}
