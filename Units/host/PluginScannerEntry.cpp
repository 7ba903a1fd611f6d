/*
 * Holds the program's one plugin scanner and starts its scans; until InitPluginScanner has created
 * it, the other calls do nothing.
 */
#include "Units/host/PluginScannerEntry.h"

#include "Units/base/AllTools_Text.h"
#include "Units/host/RackwiseLaunch.h"

std::unique_ptr<TPluginScanner> PluginScanner;

constexpr TScanOptions EngineScanOptions = soStorePresets | soCombinePlugins | soCombineVST2And3;

void InitPluginScanner(const std::u16string& ProgramFolder, bool ScanIfMissing)
{
    if (!PluginScanner)
        PluginScanner = std::make_unique<TPluginScanner>(ProgramFolder);
    // Needed for a scanner that already exists, so that a later call can move it to another
    // program folder.
    PluginScanner->SetVNPath(ProgramFolder);
    if (ScanIfMissing)
        ScanPluginsIfNoDatabase();
}

void ScanPluginsIfNoDatabase()
{
    if (PluginScanner && !DirExists(PluginScanner->PresetStoragePath))
        StartPluginScan(false, EngineScanOptions);
}

void StartPluginScan(bool Verify, TScanOptions Options)
{
    // Verify alone decides about soVerify, whatever Options says.
    if (PluginScanner)
        PluginScanner->Scan(Verify ? Options | soVerify : Options & ~soVerify);
}

void RunRackwise()
{
    if (PluginScanner)
        LaunchRackwise(PluginScanner->VNPath());
}
