/*
 * Runs the plugin list as a modal choice: it sizes the form to the monitor's work area, fills it
 * from the scanner's results and hands back the picked entry.
 */
#include "Units/host/forms/MorePluginsWindow.h"

#include <memory>

#include "Units/host/PluginDatabaseQueries.h"
#include "Units/host/PluginScannerEntry.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"

// Result is written only when the function returns true; a cancelled form leaves it untouched.
bool ShowMorePluginsWindow(TPluginScanResult& Result, TPluginListShowTypes ShowTypes, TPluginListOptions Options,
                           TPluginListColumns Columns)
{
    auto Form = std::make_unique<TPluginListForm>(Application);
    TMonitor* Monitor = Screen->MonitorFromWindow(Form->Handle());
    const TRect WorkArea = Monitor ? Monitor->WorkareaRect() : Screen->WorkAreaRect();
    // A work area 1040 high with a scaled margin of 16 gives 1024. The next call then changes only
    // the client width.
    Form->SetHeight(WorkArea.Bottom - WorkArea.Top - TPluginListForm::Scaled(16));
    Form->SetClientSize(TPluginListForm::Scaled(500), Form->ClientHeight());
    TMoreWindowCallback Callback;
    Form->SetOptions(Options);
    Form->SetColumns(Columns, plcFormat);
    Form->SetShowTypes(ShowTypes);
    Form->SetCallback(&Callback);
    // Static because the form is given a pointer to the list, not a copy.
    static const std::vector<TPluginScanResult> NoResults;
    if (PluginScanner) {
        ScanExistingPresets(*PluginScanner);
        Form->SetPluginList(&PluginScanner->ResultList);
    } else
        Form->SetPluginList(&NoResults);
    Form->SetCaption(u"Select plugin");
    if (ShowTypes & pltEffect)
        Form->SetCaption(u"Select effect plugin");
    // Tested last, so with both flags set the generator caption wins.
    if (ShowTypes & pltGenerator)
        Form->SetCaption(u"Select generator plugin");
    ScanPluginsIfNoDatabase();
    if (!Form->Execute())
        return false;
    Result = Form->GetCurrentPluginInfo();
    return true;
}
