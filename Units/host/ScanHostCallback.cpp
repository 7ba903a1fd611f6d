/*
 * Answers a probed VST2 plugin's calls from fixed values, with 0 for opcodes it does not handle.
 * The effect argument is never read, so it can already answer while the plugin's entry function is
 * still making its effect.
 */
#include "Units/host/ScanHostCallback.h"

#include <cstring>

namespace {

constexpr const char* ScanHostCanDoYes[] = {"sendVstEvents", "sendVstMidiEvent", "supportShell", "sendVstTimeInfo",
                                    "supplyIdle", "acceptIOChanges", "receiveVstMidiEvent", "shellCategory"};
constexpr const char* ScanHostCanDoNo[] = {"receiveVstEvents", "receiveVstTimeInfo", "reportConnectionChanges",
                                   "asyncProcessing", "offline"};

// Texts must match exactly, letter case included. A null text or one in neither list gives 0, as
// distinct from the -1 of a listed refusal.
intptr_t ScanHostCanDo(const char* Text)
{
    if (!Text)
        return 0;
    for (const char* Yes : ScanHostCanDoYes)
        if (std::strcmp(Text, Yes) == 0)
            return 1;
    for (const char* No : ScanHostCanDoNo)
        if (std::strcmp(Text, No) == 0)
            return -1;
    return 0;
}

} // namespace

extern "C" intptr_t ScanHostCallback(AEffect*, int32_t Opcode, int32_t, intptr_t, void* Ptr, float)
{
    switch (Opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterPinConnected: return 1;
    case audioMasterCanDo: return ScanHostCanDo(static_cast<const char*>(Ptr));
    default: return 0;
    }
}
