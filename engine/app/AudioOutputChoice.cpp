/*
 * Matches listed devices against the stored text, searching from the end.
 */
#include "engine/app/AudioOutputChoice.h"

#include <algorithm>

#include "engine/mixer/AudioOutput.h"

std::string StoredDeviceName(const TOutputInfo& Device) { return std::to_string(Device.OutputType) + Device.Name; }

int32_t ChooseAudioOutputIndex(const std::vector<TOutputInfo>& Devices, const std::string& Stored, bool PluginMode)
{
    // An empty list would give -1, which is raised to 0.
    if (PluginMode)
        return std::max(int32_t(Devices.size()) - 1, 0);
    for (int32_t I = int32_t(Devices.size()) - 1; I >= 0; --I)
        if (StoredDeviceName(Devices[size_t(I)]) == Stored)
            return I;
    return 0;
}
