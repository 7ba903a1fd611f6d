#pragma once
// The plugin list window opened for one choice of the installed database's plugins.
#include "Units/host/forms/PluginListWindow.h"

// True and the chosen record in Result when the user confirmed a choice; Result stays as it
// was otherwise. The list is the installed database's, read without scanning.
bool ShowMorePluginsWindow(TPluginScanResult& Result, TPluginListShowTypes ShowTypes, TPluginListOptions Options,
                           TPluginListColumns Columns);
