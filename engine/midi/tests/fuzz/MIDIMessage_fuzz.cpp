// Any event a port, a host or a script can hand a device: the first four bytes are the short
// message, the rest its SysEx. Decoding never reads past what is there, a SysEx code is one the
// decoder names, and every decoded event leaves a feedback state of 1..3.
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/UniversalSysEx.h"

#include <cstdlib>
#include <vector>

namespace {

class TCheckedLinks : public TMIDIProcessLinks {
public:
    int32_t ChannelCount() override { return 3; }
    bool HoldOption() override { return true; }
    void ShowMIDIActivity(int32_t State) override
    {
        if (State < 1 || State > 3)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
        return 0;
    static TCheckedLinks Links;
    InstallMIDIProcessLinks(&Links);
    const uint32_t Msg = Data[0] | Data[1] << 8 | Data[2] << 16 | uint32_t(Data[3]) << 24;
    const std::vector<uint8_t> SysEx(Data + 4, Data + Size);
    int32_t DeviceID = 0, Value = 0;
    const int32_t Code = DecodeUniversalSysEx(SysEx, DeviceID, Value);
    if (Value != 0 || (Code < -4 && Code != 0) || Code > 0x80 || DeviceID < 0 || DeviceID > 0xFF)
        std::abort();
    for (int32_t Port : {-1, 2}) {
        TMIDIInDevice Device;
        Device.PortNum = Port;
        Device.ProcessMIDIEvent(Msg, SysEx, TPMEFlags(Data[3]));
    }
    InstallMIDIProcessLinks(nullptr);
    return 0;
}
