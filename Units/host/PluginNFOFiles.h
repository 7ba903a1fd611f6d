#pragma once
// The plugin database's description files: key=value lines in the system code page with CR LF
// ends, one file beside each plugin preset. They come from outside (other machines, other
// versions, hand edits): any text reads as some result, and one that cannot describe a plugin
// reads as class -1, which every reader skips.
#include <functional>
#include <string>

#include "Units/host/PluginScanResult.h"

// Writes the description through a temporary file, so a failed save keeps the old one. A new
// plugin's file also carries the browser's icon, colour and tip lines. Failures go to Log (when
// set), never to the caller.
void UpdatePluginNFOFile(const std::u16string& FileName, bool IsNew, const TPluginScanResult& Result,
                         const std::function<void(const std::u16string&)>& Log);
// The description's text as UpdatePluginNFOFile writes it.
std::string PluginNFOText(bool IsNew, const TPluginScanResult& Result);

// Reads a description; a missing, oversized or malformed one gives an empty result of class -1.
// With UsePresetFallback, a preset path that names no file gives way to the .bst of the
// description's own name beside it.
void ReadScanResultFromFile(const std::u16string& FileName, TPluginScanResult& Result, bool UsePresetFallback);
