#pragma once
// What the bridge program reads of the host's shares, checked against the share that holds it:
// the load information of share 6 and the audio block of share 5. The host is another process:
// its counts, lengths and offsets are never trusted.
#include <cstdint>
#include <string>

#include "Units/host/AudioPluginTypes.h"
#include "Units/host/ShellPluginInfoList.h"

// The load information of a share 6 of Size bytes, with the host's shell list in Shell
// (Info.PluginList points at it when it has entries). False, with Error set, when it does not fit.
bool ReadBridgeLoadInfo(const uint8_t* L, int64_t Size, TAudioPluginInfo& Info, TAudioProps& Props,
                        TShellPluginInfoList& Shell, std::string& Error);

// The block of a share 5 of Size bytes for a plugin of Channels audio channels in all: its length
// and its input events, false when its audio or its events lie outside the share.
struct TBridgeBlockLayout {
    uint32_t Length = 0;
    uint32_t EventCount = 0;
    int64_t EventOffset = 0;
};
bool ReadBridgeBlockLayout(const uint8_t* D, int64_t Size, int64_t Channels, TBridgeBlockLayout& Layout);
