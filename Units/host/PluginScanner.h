#pragma once
// The plugin scanner: finds plugin files in the search folders, takes what the database already
// knows about a file instead of probing it again, and probes the rest; then it combines the
// results of one plugin and rebuilds the installed database from them. A fast scan loads
// nothing; a verifying one is handed to the plugin manager program unless soNoLoadScannerExe
// says to verify here (each load then runs in the probe program). A scan runs on the caller's
// thread or on a scan thread whose end is reported on the GUI thread. The plugin manager
// compiles this too and overrides the Do... steps.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Units/base/AbcString.h"
#include "Units/host/PluginScanOptions.h"
#include "Units/host/PluginScanResult.h"
#include "Units/host/PluginSearchPaths.h"

class TPluginScanner;
class TScanThread;

using TScanPluginEvent = std::function<void(TPluginScanner& Sender, const std::u16string& FileName, int32_t PlugClass)>;
using TScanPluginFinishedEvent =
    std::function<void(TPluginScanner& Sender, const std::u16string& FileName, int32_t PlugClass, bool Success)>;
using TScanPluginResultEvent = std::function<void(TPluginScanner& Sender, const TPluginScanResult& Result)>;
using TScannerNotifyEvent = std::function<void(TPluginScanner& Sender)>;
using TLogAddEx2Event =
    std::function<void(TPluginScanner& Sender, const std::u16string& Text, bool Save, int32_t IndentChange)>;

class TPluginScanner {
public:
    explicit TPluginScanner(const std::u16string& ProgramFolder);
    // Stops a running scan at its next file or folder and waits for its thread.
    virtual ~TPluginScanner();
    TPluginScanner(const TPluginScanner&) = delete;
    TPluginScanner& operator=(const TPluginScanner&) = delete;

    // The program folder, with a trailing "/"; the database folders follow it when it exists.
    void SetVNPath(const std::u16string& Folder);
    const std::u16string& VNPath() const { return FVNPath; }

    void Scan(TScanOptions Options);
    bool IsScanning() const { return FIsScanning; }
    // The search folders read again from the registry once they are due (the plugin locator).
    void ReloadSearchPathsIfDue() { FSearchPathReload.ReloadIfDue(); }
    // The first search folder of the class, enabled or not, + PluginName + "/"; empty without one.
    std::u16string GetPathForVNPlugin(int32_t PlugClass, const std::u16string& PluginName) const;

    // The scan work itself, on whichever thread runs the scan.
    void ScanWork(TScanOptions Options);

    bool PreventPopups = false;

    // Fired on the scanning thread, except OnScanFinished, which a threaded scan fires on the GUI
    // thread.
    TScanPluginEvent OnScanPlugin;
    TScanPluginFinishedEvent OnScanPluginFinished;
    TScanPluginResultEvent OnScanPluginResult;
    TScannerNotifyEvent OnStorePresetsStarted;
    TScannerNotifyEvent OnStorePresetsFinished;
    TScannerNotifyEvent OnScanFinished;
    TLogAddEx2Event OnAddToLog;

    // Below the program folder, each ending in "/"; empty while the program folder does not exist.
    std::u16string PresetStoragePath, DefaultPresetPath, LegacyPresetPath, PluginIDsPath;

    // The preset files (relative to PresetStoragePath) there were when the scan began.
    TAbcStringlist ExistingPresetFiles{true, false};
    TPluginSearchPathList SearchPaths;
    std::u16string LastLocatedFilePath; // the plugin locator's
    // Read only while no scan runs.
    std::vector<TPluginScanResult> ResultList;

    // What the database knew of a plugin file when the scan began, by the upper-cased file
    // name; nullptr for a file it does not know. All files of one stored plugin share one
    // entry, so that the plugin is taken over once.
    TPreviouslyScannedFile* PreviouslyScanned(const std::u16string& FileName) const;

protected:
    virtual void DoScanPlugin(const std::u16string& FileName, int32_t PlugClass, int64_t Position, int64_t Count);
    virtual void DoScanPluginResult(const TPluginScanResult& Result);
    virtual void DoScanPluginFinished(const std::u16string& FileName, int32_t PlugClass, bool Success);
    virtual void DoScanFinished();
    virtual void DoStorePresetsStarted();
    virtual void DoStorePresetsFinished();
    // Asks the format's probe what the file holds (PassClass 0: VST2, 7: VST3).
    virtual bool ProbePlugin(int32_t PassClass, const std::u16string& FileName, std::vector<TPluginScanResult>& Results,
                             TScanOptions Options);

    void AddToLog(const std::u16string& Text, int32_t IndentChange = 0);
    // Ends a threaded scan at its next file or folder and waits for it. A derived class that
    // overrides the Do... steps calls this first in its own destructor.
    void StopScanThread();

private:
    std::u16string FVNPath;
    std::atomic<bool> FIsScanning{false};
    std::atomic<bool> IsDestroying{false};
    TPluginSearchPathReload FSearchPathReload{SearchPaths};
    std::vector<std::unique_ptr<TPreviouslyScannedFile>> FPreviouslyScannedObjects;
    std::unordered_map<std::u16string, TPreviouslyScannedFile*> PreviouslyScannedFiles;
    std::unique_ptr<TScanThread> ScanThread;

    void EndScanThread();
    void ScanThreadEnded();
    void ClearPluginIDsFolder();
    void CollectExistingPresetFiles();
    void ReadPreviouslyScannedFiles(TScanOptions Options);
    void ScanNativePlugins();
    void ScanFormatPlugins(int32_t PassClass, TScanOptions Options);
    void StorePresets();
};
