#pragma once
// What the bridge program writes about its plugin for the host: share 3, and the shell list of
// share 6.
#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/BridgedPlug.h"

// Share 3's plugin part and every table, grown to fit; false when the share cannot hold them.
bool WriteBridgePluginInfo(TWrapperBridge& Bridge, TBaseAudioPlugin& Plugin);
// The plugin's own shell list in place of the host's; false when share 6 cannot hold it.
bool WriteBridgeShellPlugins(TWrapperBridge& Bridge, TShellPluginInfoList& List);
