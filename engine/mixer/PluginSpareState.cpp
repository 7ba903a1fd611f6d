#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Units/base/FileFolderTools.h"
#include "Units/base/MessageBoxHook.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/CodePage.h"

namespace {

// Spare files of one run of the program live together, apart from other runs'; the folder goes
// at the end of the run once its slots have taken their spares along.
const std::u16string& SpareSessionFolder()
{
    // Never freed, so that it outlives the exit handler that removes the folder.
    static const std::u16string* Folder = [] {
        const auto* F = new std::u16string(GetTempFolder() + u"Session " + NewGUIDString() + u"/");
        MakeDirs(*F);
        std::atexit([] {
            std::error_code E;
            std::filesystem::remove(Utf16ToUtf8(SpareSessionFolder()), E);
        });
        return F;
    }();
    return *Folder;
}

void SpareRemove(const std::u16string& FileName)
{
    std::error_code E;
    std::filesystem::remove(Utf16ToUtf8(FileName), E);
}

void ShowSpareSaveError() { HintMessageBox(u"Error|An error occurred while saving the spare state.", MB_ICONERROR); }

} // namespace

void TExPlugin::Spare_To()
{
    if (SpareFileName.empty())
        SpareFileName = SpareSessionFolder() + NewGUIDString() + u".BST";
    if (Hosting.PresetLinks->SavePluginState(*this, SpareFileName) != 0) {
        SpareRemove(SpareFileName);
        SpareFileName.clear();
        ShowSpareSaveError();
    }
}

void TExPlugin::Spare_Flip()
{
    if (!Spare_Has())
        return;
    TPluginPresetLinks& PL = *Hosting.PresetLinks;
    const std::u16string Current = SpareFileName + u"~";
    if (PL.SavePluginState(*this, Current) != 0) {
        SpareRemove(Current);
        ShowSpareSaveError();
        return;
    }
    int32_t Result;
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        PL.IgnoreRecolorRequests(true);
        Result = PL.LoadPluginState(*this, SpareFileName);
        PL.IgnoreRecolorRequests(false);
    }
    if (Result != 0) {
        SpareRemove(Current);
        HintMessageBox(u"Error|An error occurred while loading the spare state.", MB_ICONERROR);
        return;
    }
    std::error_code E;
    std::filesystem::rename(Utf16ToUtf8(Current), Utf16ToUtf8(SpareFileName), E);
    if (E) {
        // The spare was loaded but cannot take the old state: keep none rather than a stale one.
        SpareRemove(Current);
        Spare_Destroy();
    }
}

void TExPlugin::Spare_Destroy()
{
    if (SpareFileName.empty())
        return;
    SpareRemove(SpareFileName);
    SpareFileName.clear();
}
