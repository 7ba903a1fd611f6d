// A share 3 and a share 5 as a bridge program left them: the tables the plugin information names
// and the output events the block names are found and read entry by entry. Counts and offsets
// are the peer's and must never make the host read outside either share.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Units/host/BridgedPlug.h"
#include "platform/win/ByteOrder.h"

namespace {
volatile uint64_t Sink;

void ReadBuses(const uint8_t* Table, uint32_t Count)
{
    for (uint32_t I = 0; Table && I < Count; ++I) {
        const uint8_t* B = Table + int64_t(I) * BridgeBusProperties::Size;
        Sink = Sink + ReadBridgeAnsiName(B).size() + GetLE32(B + BridgeBusProperties::NumChannelsAt) +
               B[BridgeBusProperties::ActiveAt];
    }
}
} // namespace

// The first 4 bytes: share 3's size (taken modulo what follows); then share 3, then share 5.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
        return 0;
    const size_t Rest = Size - 4;
    const size_t InfoSize = Rest ? GetLE32(Data) % (Rest + 1) : 0;
    // Exactly sized, so that a read past either share is caught.
    std::vector<uint8_t> Info(Data + 4, Data + 4 + InfoSize);
    std::vector<uint8_t> Block(Data + 4 + InfoSize, Data + Size);

    TBridgeInfoTables T;
    if (FindBridgeInfoTables(Info.data(), int64_t(Info.size()), T)) {
        using namespace BridgePluginInfo;
        const uint8_t* I = Info.data();
        Sink = Sink + ReadBridgeText(I + NameAt, BridgeMidNameLen).size() +
               ReadBridgeText(I + KeyNamesAt + (KeyNameCount - 1) * BridgeShortNameLen * 2, BridgeShortNameLen).size();
        for (uint32_t N = 0; T.Params && N < GetLE32(I + NumParamsAt); ++N) {
            const uint8_t* P = T.Params + int64_t(N) * BridgeParamValue::Size;
            Sink = Sink + ReadBridgeText(P + BridgeParamValue::ValueStrAt, BridgeShortNameLen).size() +
                   GetLE32(P + BridgeParamValue::ValueAt);
        }
        for (uint32_t N = 0; T.Presets && N < GetLE32(I + NumPresetsAt); ++N)
            Sink = Sink + ReadBridgeText(T.Presets + int64_t(N) * BridgePresetNameSize, BridgeMidNameLen).size();
        ReadBuses(T.Inputs, GetLE32(I + NumInputsAt));
        ReadBuses(T.Outputs, GetLE32(I + NumOutputsAt));
        ReadBuses(T.InputEventBuses, GetLE32(I + NumInputEventBussesAt));
        ReadBuses(T.OutputEventBuses, GetLE32(I + NumOutputEventBussesAt));
    } else if (T.Params || T.Presets || T.Inputs || T.Outputs || T.InputEventBuses || T.OutputEventBuses) {
        std::abort();
    }

    const uint8_t* First = nullptr;
    uint32_t Count = 0;
    if (FindBridgeOutputEvents(Block.data(), int64_t(Block.size()), First, Count)) {
        for (uint32_t N = 0; N < Count; ++N)
            Sink = Sink + ReadBridgeProcessEvent(First + int64_t(N) * BridgeProcessEventSize).Kind;
    } else if (Count != 0) {
        std::abort();
    }
    return 0;
}
