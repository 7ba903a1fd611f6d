/*
 * Gives the stream one function through which event values are read and written, with a table
 * behind it while nothing else is installed.
 */
#include "engine/files/StateEventValues.h"

#include <unordered_map>

#include "engine/channels/EventControls.h"

namespace {

constexpr int32_t DefaultMainVolume = 12800;

std::unordered_map<int32_t, int32_t>& StoredValues()
{
    static std::unordered_map<int32_t, int32_t> Values{{GlobalMainVol, DefaultMainVolume}};
    return Values;
}

int32_t StoreEventValue(int32_t ID, int32_t Value, int32_t Flags)
{
    // Without EV_Write the Value argument is ignored, and an id never written reads as 0.
    auto& Values = StoredValues();
    if (Flags & EV_Write)
        return Values.insert_or_assign(ID, Value).first->second;
    const auto Found = Values.find(ID);
    return Found == Values.end() ? 0 : Found->second;
}

TSetEventValue Installed = StoreEventValue;

} // namespace

void InstallStateSetEventValue(TSetEventValue Function) { Installed = Function ? Function : StoreEventValue; }

int32_t StateSetEventValue(int32_t ID, int32_t Value, int32_t Flags) { return Installed(ID, Value, Flags); }

void ResetStoredEventValues() { StoredValues() = {{GlobalMainVol, DefaultMainVolume}}; }

void ApplyInitValues(const std::vector<TRecEvent>& Values)
{
    // Stream order matters when an id occurs twice: the later value is written last and stays.
    for (const TRecEvent& E : Values)
        StateSetEventValue(E.ID, E.Value, EV_Write | EV_UpdateControl);
}
