/*
 * Flips a listed plugin's favourite state in the installed database, deciding from what the
 * database holds rather than from the box.
 */
#include "Units/host/forms/PluginListCallback.h"

#include "Units/base/FileFolderTools.h"
#include "Units/host/PluginDatabaseQueries.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/forms/PluginListWindow.h"

void TPluginListFormCallback::CheckItem(int32_t Index, bool /*IsChecked*/)
{
    // An index of -1 or one past the end of the list is ignored.
    if (!Form || !Form->PluginList || Index < 0 || size_t(Index) >= Form->PluginList->size())
        return;
    const TPluginScanResult& R = (*Form->PluginList)[size_t(Index)];
    if (!SafeFileExists(R.PresetFilename))
        return;
    // An unverified result may be either kind, so it counts as both.
    const bool Verified = R.Has(srfWasVerified);
    // With ShowTypes at pltGenerator, a verified effect leaves both flags false, while an
    // unverified result sets Generators alone.
    const bool Effects = (!Verified || R.IsDefinitelyEffect()) && (Form->ShowTypes & pltEffect);
    const bool Generators = (!Verified || R.IsDefinitelyGenerator()) && (Form->ShowTypes & pltGenerator);
    const TPluginScanner* Scanner = PluginScanner.get();
    if (IsPluginFavourite(Scanner, R.PresetFilename, Effects, Generators))
        RemovePluginFavourite(Scanner, R.PresetFilename, Effects, Generators);
    else
        AddPluginFavourite(Scanner, R.PresetFilename, Effects, Generators);
}
