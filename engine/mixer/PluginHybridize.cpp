/*
 * Mixes a plugin's old parameter values into a newly loaded preset. StartHybridize saves the
 * values before the load and EndHybridize puts a random part of them back after it. The two share
 * one static list, so a pair must finish before another begins; the preset code runs them under
 * the mixer lock.
 */
#include <algorithm>
#include <vector>

#include "Units/base/mt19937.h"
#include "engine/channels/SetEventValue.h"
#include "engine/mixer/PluginRacks.h"

namespace {

constexpr int32_t HybridizeMaxValues = 32768;
constexpr int32_t HybridizeRestoreFlags = 989;

// The old values between the two halves of a hybrid load; reserved once, so a load under the
// mixer lock does not allocate.
std::vector<int32_t>& HybridizeValues()
{
    static std::vector<int32_t> Values = [] {
        std::vector<int32_t> V;
        V.reserve(HybridizeMaxValues);
        return V;
    }();
    return Values;
}

} // namespace

void TExPlugin::StartHybridize()
{
    std::vector<int32_t>& Values = HybridizeValues();
    Values.clear();
    // The list is already empty here, which tells EndHybridize that no mix is wanted.
    if (!DoHybridize)
        return;
    const int32_t Count = std::min(NumParams, HybridizeMaxValues);
    const int32_t FirstID = GetRECEventID_Plugin();
    for (int32_t I = 0; I < Count; ++I)
        Values.push_back(Hosting.PresetLinks->EventValue(FirstID + I, 0, EV_Read));
}

void TExPlugin::EndHybridize()
{
    std::vector<int32_t>& Values = HybridizeValues();
    DidHybridize = !Values.empty();
    if (!DidHybridize)
        return;
    Tmt19937 Random(Hosting.PresetLinks->HybridizeSeed());
    const int32_t FirstID = GetRECEventID_Plugin();
    // Each parameter has one chance in two of getting its old value back; the others keep what the
    // preset set.
    for (size_t I = 0; I < Values.size(); ++I)
        if (Random.Random(2) == 1)
            Hosting.PresetLinks->EventValue(FirstID + int32_t(I), Values[I], HybridizeRestoreFlags);
    Values.clear();
}
