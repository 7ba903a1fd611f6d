#pragma once
// What the bridge program writes about its plugin for the host (share 3 and the shell list of
// share 6) and reads of the host's load information.
#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/BridgedPlug.h"

// Share 3's plugin part and every table, grown to fit; false when the share cannot hold them.
bool WriteBridgePluginInfo(TWrapperBridge& Bridge, TBaseAudioPlugin& Plugin);
// The plugin's own shell list in place of the host's; false when share 6 cannot hold it.
bool WriteBridgeShellPlugins(TWrapperBridge& Bridge, TShellPluginInfoList& List);

// The load information of share 6, with the host's shell list in Shell (Info.PluginList points
// at it when it has entries). False, with Error set, when it does not fit its share.
bool ReadBridgeLoadInfo(TWrapperBridge& Bridge, TAudioPluginInfo& Info, TAudioProps& Props,
                        TShellPluginInfoList& Shell, std::string& Error);
