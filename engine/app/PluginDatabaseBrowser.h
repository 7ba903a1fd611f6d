#pragma once
// The plugin database shown in the browser: Flags bit 0 opens the generators' branch, bit 1
// the effects', bit 2 takes the installed part, bit 3 also opens each branch's "New" folder.
// GUI thread.
#include <cstdint>

void ShowPluginDatabaseInBrowser(int32_t Flags);
