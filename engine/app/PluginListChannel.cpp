/*
 * Has the project backed up, lets the user pick a generator and passes its preset file on to
 * become a channel.
 */
#include "engine/app/PluginListChannel.h"

#include "Units/host/engine/PlugListForm.h"
#include "Units/host/forms/MorePluginsWindow.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"

namespace {

// Autosave's trigger before a risky step.
constexpr int32_t BeforeRisk = 1;
constexpr TPluginListOptions ChannelListOptions = ploShowScannerBtn | ploCloseOnExecuteItem | ploAutoFocusFindEdit;
// The favourite box, name, format, bits and vendor.
constexpr TPluginListColumns ChannelListColumns = 1078;

} // namespace

bool AddChannelFromPluginList(TEngineObjects& E, int32_t AddMode)
{
    // The hook is optional; without it the list opens with no backup made.
    if (E.MainWindowLinks().AutoSaveProject)
        E.MainWindowLinks().AutoSaveProject(BeforeRisk);
    TPluginScanResult Chosen;
    // Cancelling leaves here, before any channel is touched.
    if (!ShowMorePluginsWindow(Chosen, pltGenerator, ChannelListOptions, ChannelListColumns))
        return false;
    if (PlugListLinks)
        PlugListLinks->LoadIntoNewChannel(Chosen.GetPresetFilenameAs(pfkGenerator), AddMode);
    return true;
}
