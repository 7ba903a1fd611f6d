#pragma once
// The channel menus' plugin list: a backup of the project first, since a plugin may bring the
// program down, then the generator chosen in the plugin list window added as a new channel with
// its database preset. GUI thread only.
#include <cstdint>

class TEngineObjects;

// AddMode as the rack's add command takes it (0 append, 1 insert after the selected channel,
// 2 replace the selected channel's content). False when the window was cancelled.
bool AddChannelFromPluginList(TEngineObjects& E, int32_t AddMode);
