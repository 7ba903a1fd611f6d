#include "Units/host/ScanHostCallback.h"

#include <cstring>

namespace {

constexpr const char* CanDoYes[] = {"sendVstEvents", "sendVstMidiEvent", "supportShell", "sendVstTimeInfo",
                                    "supplyIdle", "acceptIOChanges", "receiveVstMidiEvent", "shellCategory"};
constexpr const char* CanDoNo[] = {"receiveVstEvents", "receiveVstTimeInfo", "reportConnectionChanges",
                                   "asyncProcessing", "offline"};

intptr_t CanDo(const char* Text)
{
    if (!Text)
        return 0;
    for (const char* Yes : CanDoYes)
        if (std::strcmp(Text, Yes) == 0)
            return 1;
    for (const char* No : CanDoNo)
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
    case audioMasterCanDo: return CanDo(static_cast<const char*>(Ptr));
    default: return 0;
    }
}
