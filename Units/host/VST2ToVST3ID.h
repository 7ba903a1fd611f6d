#pragma once
// The VST3 class ID that belongs to a VST2 plugin, by the published rule the two formats of one
// plugin share, so that a scan can tell them as one plugin.
#include <cstdint>
#include <string_view>

#include "platform/win/WinTypes.h"

// The processor's ID, or the controller's when ControllerID; the all-zero GUID if the text it
// makes does not parse. Name is the plugin's 8-bit name; its first nine characters count.
TGUID VST2IDToVST3GUID(int32_t VST2ID, std::string_view Name, bool ControllerID = false);
