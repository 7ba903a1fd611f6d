/*
 * Runs a plugin scan from the search folders to the stored presets. Scan settles the options and
 * then calls ScanWork directly or through a scan thread. ScanWork first reads what the database
 * holds, then goes through native, VST and VST3 folders, and finally combines, names and stores
 * the results. ResultList gathers the results, and FIsScanning is both the running state and the
 * stop signal that the loops and steps test. The database has to be read before StorePresets
 * rebuilds it.
 */
#include "Units/host/PluginScanner.h"

#include <algorithm>
#include <iterator>

#include "Units/base/AllTools_Progress.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/host/PlugLibraryName.h"
#include "Units/host/PluginCandidates.h"
#include "Units/host/PluginDatabaseNames.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginPresetStore.h"
#include "Units/host/PluginProbes.h"
#include "Units/host/PluginResultCombining.h"
#include "Units/host/RackwiseLaunch.h"
#include "Units/host/ScanThread.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// The file's name without folder and extension, for the progress text; the text itself when
// that leaves nothing.
std::u16string ScanDisplayName(const std::u16string& FileName)
{
    std::u16string Path = FileName;
    // A path ending in a slash has no file name after it: "/plugins/vst/" is shown as "vst" only
    // because the slash goes first.
    while (!Path.empty() && (Path.back() == u'/' || Path.back() == u'\\'))
        Path.pop_back();
    const std::u16string Name = ExtractFileNameNoExt(Path);
    return Name.empty() ? FileName : Name;
}

bool IsInNewFolder(const std::u16string& FileName)
{
    // The last separator is kept for the comparison below. Without a separator npos + 1 wraps to
    // 0, so the folder is empty and the answer false.
    const std::u16string Folder = UpperCase(FileName.substr(0, FileName.find_last_of(u"/\\") + 1));
    return Folder.ends_with(u"NEW/") || Folder.ends_with(u"NEW\\");
}

// Compares class, name and all five file slots exactly, letter case included. Preset path, vendor
// and flags are left out, so descriptions differing only in these count as one.
bool IsSamePluginEntry(const TPluginScanResult& A, const TPluginScanResult& B)
{
    return A.PlugClass == B.PlugClass && A.Name == B.Name &&
           std::equal(std::begin(A.FPluginFilenames), std::end(A.FPluginFilenames), std::begin(B.FPluginFilenames));
}

} // namespace

// The search list is given the program folder before it looks for its default paths.
TPluginScanner::TPluginScanner(const std::u16string& ProgramFolder)
{
    SetVNPath(ProgramFolder);
    SearchPaths.FindDefaultPaths();
}

TPluginScanner::~TPluginScanner()
{
    // Set before the thread is stopped, so that an end reported from now on no longer reaches
    // OnScanFinished.
    IsDestroying = true;
    StopScanThread();
}

void TPluginScanner::SetVNPath(const std::u16string& Folder)
{
    FVNPath = Folder;
    AddTrailingBackslash(FVNPath);
    // With a missing folder on the first call the four paths stay empty. The scan steps test for
    // that and then leave the database alone.
    if (DirExists(FVNPath)) {
        PresetStoragePath = FVNPath + PluginDatabaseFolder + InstalledFolder;
        DefaultPresetPath = FVNPath + u"Data/System/Default/";
        LegacyPresetPath = DefaultPresetPath + u"Installed plugins/";
        PluginIDsPath = PresetStoragePath + PluginIDsFolder;
    }
    SearchPaths.SetVNPath(FVNPath);
}

std::u16string TPluginScanner::GetPathForVNPlugin(int32_t PlugClass, const std::u16string& PluginName) const
{
    for (int32_t I = 0; I < SearchPaths.GetCount(); ++I) {
        const TPluginSearchPath P = SearchPaths.GetItems(I);
        if (P.PlugClass == PlugClass)
            return P.Path + PluginName + u"/";
    }
    return {};
}

// The entry belongs to FPreviouslyScannedObjects; the pointer holds until the next scan reads the
// database again. It is not const, since the scan marks the entry as met and processed.
TPreviouslyScannedFile* TPluginScanner::PreviouslyScanned(const std::u16string& FileName) const
{
    if (PreviouslyScannedFiles.empty()) // a first scan: no file needs upper-casing
        return nullptr;
    const auto Found = PreviouslyScannedFiles.find(UpperCase(FileName));
    return Found == PreviouslyScannedFiles.end() ? nullptr : Found->second;
}

void TPluginScanner::Scan(TScanOptions Options)
{
    FSearchPathReload.ReloadIfDue();
    // The caller's bit is dropped because the PreventPopups member decides; ScanFormatPlugins puts
    // the bit back from it for the probes.
    Options &= ~soPreventPopups;
    // Joining VST2 with VST3 is a part of combining, so it cannot stay on alone.
    if (!(Options & soCombinePlugins))
        Options &= ~soCombineVST2And3;
    // The engine never verifies in its own process.
    if ((Options & soVerify) && !(Options & soNoLoadScannerExe)) {
        // Nothing is scanned here in this case: ResultList keeps its former content and
        // OnScanFinished is not fired.
        LaunchRackwise(FVNPath);
        return;
    }
    // A scan still running would fill the list while this one empties it.
    EndScanThread();
    // Must be set before the work starts, as ScanWork skips its scan steps while this is false.
    FIsScanning = true;
    ResultList.clear();
    if (Options & soThreadedScan) {
        ScanThread = std::make_unique<TScanThread>(*this, Options, [this] { ScanThreadEnded(); });
        ScanThread->Start();
        return;
    }
    // A scan on the caller's thread is over when Scan returns, and no OnScanFinished follows; that
    // event belongs to threaded scans.
    ScanWork(Options);
    FIsScanning = false;
}

void TPluginScanner::ScanWork(TScanOptions Options)
{
    ClearPluginIDsFolder();
    // Taken before the installed folder is rebuilt, because the preset store is given this list of
    // what was there at the start.
    CollectExistingPresetFiles();
    ReadPreviouslyScannedFiles(Options);
    if (FIsScanning)
        ScanNativePlugins();
    if (FIsScanning)
        ScanFormatPlugins(0, Options);
    if (FIsScanning)
        ScanFormatPlugins(7, Options);
    // Combining needs the results of all three passes, as the files of one plugin can come from
    // different folders and formats.
    if (FIsScanning)
        CombineScanResults(ResultList, Options);
    MakeDisplayNamesUnique(ResultList);
    // A stopped scan stores nothing, since rebuilding the installed folder from a partial list
    // would lose the plugins not reached.
    if (FIsScanning && (Options & soStorePresets) && !PresetStoragePath.empty())
        StorePresets();
}

void TPluginScanner::StopScanThread()
{
    if (!ScanThread)
        return;
    // The flag goes down first, so the loops leave at their next test and the wait in
    // EndScanThread is short.
    FIsScanning = false;
    EndScanThread();
}

void TPluginScanner::EndScanThread()
{
    if (!ScanThread)
        return;
    ScanThread->TryToTerminate();
    ScanThread.reset();
}

void TPluginScanner::ScanThreadEnded()
{
    if (IsDestroying)
        return;
    FIsScanning = false;
    DoScanFinished();
}

void TPluginScanner::ClearPluginIDsFolder()
{
    if (PluginIDsPath.empty())
        return;
    DeleteDirTree(PluginIDsPath);
    MakeDirs(PluginIDsPath);
}

void TPluginScanner::CollectExistingPresetFiles()
{
    ExistingPresetFiles.Clear();
    if (PresetStoragePath.empty())
        return;
    TStringList Files;
    ListFilesInFolder(PresetStoragePath, {u".BST"}, Files, lfRelativeNames | lfRecursive | lfIncludeHidden);
    for (int32_t I = 0; I < Files.Count(); ++I)
        ExistingPresetFiles.AddAbc(Files.Strings(I));
}

void TPluginScanner::ReadPreviouslyScannedFiles(TScanOptions Options)
{
    // The map only points into the owned objects, so it is emptied before they are destroyed. The
    // objects are held by unique_ptr, which keeps the pointers valid while the vector grows.
    PreviouslyScannedFiles.clear();
    FPreviouslyScannedObjects.clear();
    if (PresetStoragePath.empty())
        return;
    TStringList Files;
    ListFilesInFolder(PresetStoragePath, {u".NFO"}, Files, lfRecursive | lfIncludeHidden);
    for (int32_t I = 0; I < Files.Count(); ++I) {
        if (IsInNewFolder(Files.Strings(I)))
            continue;
        TPluginScanResult R;
        ReadScanResultFromFile(Files.Strings(I), R, true);
        // A result neither verified nor failed is never kept, so a plugin known only from a fast
        // scan is probed again. With soRescanExisting, verified results are no longer reason to
        // keep, and with soRescanFailed the same goes for failed ones.
        const bool Keep = (R.Has(srfWasVerified) && !(Options & soRescanExisting)) ||
                          (R.Has(srfError) && !(Options & soRescanFailed));
        if (R.PlugClass == -1 || !Keep)
            continue;
        R.Flags |= srfPrevious;
        // The files of one plugin (32- and 64-bit, VST and VST3) share one entry.
        TPreviouslyScannedFile* Entry = nullptr;
        // One shared file is enough to join an entry. If one description names files A and B and
        // the next names B and C, the second finds the entry through B, and C is then registered
        // for it too.
        R.ForEachPluginFilename([&](int32_t, const std::u16string& Name, bool& Stop) {
            if (!Name.empty() && (Entry = PreviouslyScanned(Name)))
                Stop = true;
        });
        if (!Entry)
            Entry = FPreviouslyScannedObjects.emplace_back(std::make_unique<TPreviouslyScannedFile>()).get();
        // A plugin stored as effect and as generator has a description in each: taken over once.
        if (std::any_of(Entry->ScanResults.begin(), Entry->ScanResults.end(),
                        [&R](const TPluginScanResult& Known) { return IsSamePluginEntry(Known, R); }))
            continue;
        Entry->ScanResults.push_back(R);
        R.ForEachPluginFilename([&](int32_t, const std::u16string& Name, bool&) {
            // emplace leaves an existing key alone, so a file stays with the entry that claimed it
            // first.
            if (!Name.empty())
                PreviouslyScannedFiles.emplace(UpperCase(Name), Entry);
        });
    }
}

// Native plugins are not probed: the folder name gives the plugin's name, and the search path's
// class tells effect from generator.
void TPluginScanner::ScanNativePlugins()
{
    AddToLog(u"Brivo", 1);
    for (int32_t I = 0; I < SearchPaths.GetCount() && FIsScanning; ++I) {
        const TPluginSearchPath P = SearchPaths.GetItems(I);
        if (!P.IsEnabled || (P.PlugClass != 2 && P.PlugClass != 3))
            continue;
        const std::vector<std::u16string> Entries = ListPluginFolderEntries(P.Path);
        for (size_t J = 0; J < Entries.size() && FIsScanning; ++J) {
            const std::u16string Folder = P.Path + Entries[J] + u"/";
            const std::u16string Named32 = Folder + Entries[J] + u".dll";
            // Only placeholders of the 32-bit files exist here; the 64-bit one is what loads.
            std::u16string File32 = FindFileIgnoringCase(Named32);
            if (File32.empty())
                File32 = FindFileIgnoringCase(Folder + u"BrivoPlug.dll");
            const std::u16string Library = NativePlugLibraryFile(Named32);
            const bool Has64 = SafeFileExists(Library);
            // Reported before the files are judged, so the progress also counts folders that turn
            // out to hold no plugin.
            DoScanPlugin(Named32, P.PlugClass, int64_t(J), int64_t(Entries.size()));
            if (File32.empty() && !Has64) {
                DoScanPluginFinished(Named32, P.PlugClass, false);
                continue;
            }
            TPluginScanResult R;
            // Without a 32-bit file this name only fills the slot for the moment; the library's
            // path replaces it below, as both bitnesses of a native plugin use slot 0.
            R.Init(File32.empty() ? Folder + u"BrivoPlug.dll" : File32, Has64, P.PlugClass);
            // Init took the name from the file, which may be the general "BrivoPlug"; the folder's
            // name tells the plugins apart.
            R.Name = Entries[J];
            R.NumInputs = P.PlugClass == 2 ? 2 : 0;
            R.NumOutputs = 2;
            // Set without loading, as the class is known from the folder. The effect, generator
            // and type answers depend on this flag.
            R.Flags |= srfWasVerified;
            if (File32.empty())
                R.WritePluginFilename(Library, P.PlugClass, true, false);
            ResultList.push_back(R);
            DoScanPluginResult(ResultList.back());
            DoScanPluginFinished(Named32, P.PlugClass, true);
        }
    }
    AddToLog(u"Finished (Brivo)", -1);
}

void TPluginScanner::ScanFormatPlugins(int32_t PassClass, TScanOptions Options)
{
    const bool IsVST3 = PassClass == 7;
    const std::u16string Title = IsVST3 ? u"VST3" : u"VST";
    AddToLog(Title, 1);
    // PreventPopups is read once per pass, so a change during a pass counts from the next one.
    const TScanOptions ProbeOptions = (Options & ~soPreventPopups) | (PreventPopups ? TScanOptions(soPreventPopups) : 0);
    for (int32_t I = 0; I < SearchPaths.GetCount() && FIsScanning; ++I) {
        const TPluginSearchPath P = SearchPaths.GetItems(I);
        if (!P.IsEnabled || P.PlugClass != PassClass)
            continue;
        // Position and count are 0 while folders are searched, because the number of files is not
        // known yet.
        DoScanPlugin(P.Path, PassClass, 0, 0);
        // Linux plugins are ".so" files where Windows has ".dll".
        const std::vector<std::u16string> Files =
            CollectPluginCandidates(P.Path, IsVST3 ? ".VST3" : ".SO", IsVST3, [&](const std::u16string& Folder) {
                if (!FIsScanning)
                    return false;
                DoScanPlugin(Folder, PassClass, 0, 0);
                return true;
            });
        for (size_t J = 0; J < Files.size() && FIsScanning; ++J) {
            const std::u16string& File = Files[J];
            DoScanPlugin(File, PassClass, int64_t(J), int64_t(Files.size()));
            std::vector<TPluginScanResult> Found;
            // A known plugin is not probed. If its 32-bit and 64-bit files are both present, the
            // first one met brings all stored results and the second leaves Found empty.
            if (TPreviouslyScannedFile* Known = PreviouslyScanned(File)) {
                Known->StillExists = true;
                Known->AddToScanResults(Found);
            } else {
                ProbePlugin(PassClass, File, Found, ProbeOptions);
            }
            for (TPluginScanResult& R : Found) {
                ResultList.push_back(std::move(R));
                // The event gets the element in the list, because R has just been moved from.
                DoScanPluginResult(ResultList.back());
            }
            DoScanPluginFinished(File, PassClass, true);
        }
    }
    AddToLog(u"Finished (" + Title + u")", -1);
}

void TPluginScanner::StorePresets()
{
    DoStorePresetsStarted();
    const TPluginPresetStore Store({PresetStoragePath, DefaultPresetPath, LegacyPresetPath, PluginIDsPath},
                                   ExistingPresetFiles, [this](const std::u16string& Text) { AddToLog(Text); });
    // Must come before the loop, which stores each plugin into the rebuilt folder.
    Store.RebuildInstalledFolder();
    for (TPluginScanResult& R : ResultList)
        Store.Store(R);
    DoStorePresetsFinished();
}

// Any class other than 7 goes to the VST probe, so callers must pass 0 or 7.
bool TPluginScanner::ProbePlugin(int32_t PassClass, const std::u16string& FileName,
                                 std::vector<TPluginScanResult>& Results, TScanOptions Options)
{
    const TProbeLogEvent Log = [this](const std::u16string& Text) { AddToLog(Text); };
    return PassClass == 7 ? ScanPlugin_VST3(FileName, Results, Options, FVNPath, Log)
                          : ScanPlugin_VST(FileName, Results, Options, FVNPath, Log);
}

void TPluginScanner::DoScanPlugin(const std::u16string& FileName, int32_t PlugClass, int64_t Position, int64_t Count)
{
    if (OnScanPlugin)
        OnScanPlugin(*this, FileName, PlugClass);
    ReportThreadProgressText(
        this, Utf16ToUtf8(u"Scanning " + ScanDisplayName(FileName) + u" [" + PlugClassShortLabel(PlugClass) + u"]"),
        Position, Count);
}

void TPluginScanner::DoScanPluginResult(const TPluginScanResult& Result)
{
    if (OnScanPluginResult)
        OnScanPluginResult(*this, Result);
}

void TPluginScanner::DoScanPluginFinished(const std::u16string& FileName, int32_t PlugClass, bool Success)
{
    if (OnScanPluginFinished)
        OnScanPluginFinished(*this, FileName, PlugClass, Success);
}

void TPluginScanner::DoScanFinished()
{
    if (OnScanFinished)
        OnScanFinished(*this);
}

void TPluginScanner::DoStorePresetsStarted()
{
    // Indents the log by one, and DoStorePresetsFinished takes it back. A derived class replacing
    // only one of the two leaves the log indentation unbalanced.
    AddToLog(u"Storing presets", 1);
    if (OnStorePresetsStarted)
        OnStorePresetsStarted(*this);
    ReportThreadProgressText(this, "Storing plugin presets", 0, 0);
}

void TPluginScanner::DoStorePresetsFinished()
{
    AddToLog(u"Finished storing presets", -1);
    if (OnStorePresetsFinished)
        OnStorePresetsFinished(*this);
}

void TPluginScanner::AddToLog(const std::u16string& Text, int32_t IndentChange)
{
    if (OnAddToLog)
        OnAddToLog(*this, Text, false, IndentChange);
}
