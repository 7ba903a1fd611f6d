/*
 * Starts a plugin scan in fast or verified mode, then shows the message for that mode followed by
 * shared notes on the database.
 */
#include "engine/app/PluginScanStart.h"

#include "Units/base/WindowTools.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/host/PluginScanOptions.h"
#include "Units/host/PluginScannerEntry.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/mixer/EngineGUIPosts.h"

namespace {

constexpr TScanOptions UserScanOptions = 0x184;

// Shown after StartPluginScan has returned, which is why it can speak of a completed scan.
const std::u16string FastScanText =
    u"Fast scan completed|The plugins found in standard and custom search folders have been added to the Browser "
    u"in |Plugin database\\Installed|. Plugins have not been verified as working or categorized.";
const std::u16string VerifiedScanText =
    u"Plugin manager opened| The plugin manager has now been opened. Click on the |Start scan| button to perform a "
    u"deep scan. This process will take a while, but you may continue using Velvona.\r\rWhen this scan has "
    u"finished, all of your installed plugins will be available in the browser inside |Plugin "
    u"database\\Installed|.";
// Appended to either text above, so it brings its own leading line breaks.
const std::u16string DatabaseNotes =
    u"\r\rTo make a |favorite| plugin in the Plugin database, Plugin picker & Plugin list menus, open the plugin and "
    u"|Add to plugin database (flag as favorite)| from the plugin wrapper menu OR use the |More plugins| option for "
    u"quick favoriting.\r\rTo |delete| a plugin from the database, right-click it in the Browser and select |Delete "
    u"file| from the pop-up menu.\r\r|NOTE|: The plugin database is a standard folder on your disk so feel free to "
    u"reorganize and or create/delete categories using any file manager.";

} // namespace

void ScanPlugins(int32_t Mode)
{
    // Only 2 asks for verification; every other value takes the fast scan.
    const bool Verify = Mode == 2;
    // The log belongs to the engine objects; without them the scan still runs, just unlogged.
    if (EngineObjects)
        EngineObjects->Posts().AppendDebugLogLine("Starting plugin scan");
    {
        // The inner block ends the busy cursor before the message box opens, so the user answers
        // it with the normal pointer.
        const TBusyCursorScope Busy;
        StartPluginScan(Verify, UserScanOptions);
    }
    DSTITFIdent = u"PluginScan";
    ShowMsgBox((Verify ? VerifiedScanText : FastScanText) + DatabaseNotes, MB_ICONASTERISK | MBF_DONTSHOWAGAIN,
               MsgBoxHighlightBars);
}
