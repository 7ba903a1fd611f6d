#pragma once
// The names of the VST2 plugin categories, as the plugin's answer to the category request.
#include <cstdint>
#include <string>

// Unknown or unlisted categories are named by what the plugin is.
std::u16string VST2CategoryText(int32_t Category, bool IsSynth);
