/*
 * Supplies the preset link defaults that do real work: event values, a clock-based seed and the
 * shared default object.
 */
#include "engine/mixer/PluginPresetLinks.h"

#include <chrono>

#include "engine/channels/SetEventValue.h"

bool PickerWirrowizing = false;

int32_t TPluginPresetLinks::EventValue(int32_t ID, int32_t Value, int32_t Flags) { return SetEventValue(ID, Value, Flags); }

// A different mix on every hybrid load.
uint32_t TPluginPresetLinks::HybridizeSeed()
{
    return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

TPluginPresetLinks& DefaultPluginPresetLinks()
{
    // Built on the first call, so it can be used whatever the order in which other statics are
    // constructed.
    static TPluginPresetLinks Links;
    return Links;
}
