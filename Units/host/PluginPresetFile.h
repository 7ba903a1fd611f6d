#pragma once
// The preset the scanner stores for a plugin in the database: a one-channel plugin state that
// opens the plugin again, natively or through the wrapper plugin with what the wrapper needs to
// find the plugin's file.
#include <cstdint>
#include <vector>

#include "Units/host/PluginScanResult.h"

// AsGenerator: the preset is stored among the generators.
std::vector<uint8_t> BuildPluginPreset(const TPluginScanResult& Result, bool AsGenerator);
