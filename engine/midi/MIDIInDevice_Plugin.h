#pragma once
// The input the program's own controller events and a host's MIDI enter through: never a
// system port, never in the device list.
#include "engine/midi/MIDIInDevice.h"

class TMIDIInDevice_Plugin : public TMIDIInDevice {
public:
    TMIDIInDevice_Plugin()
    {
        DeviceType = MDT_Internal;
        PortNum = -1;
    }
    // Notes play on the channel the host's channel map names; a program change sets the map.
    void ProcessMIDIMsg(TMIDIProcessParams& Params) override;
    // The program's own control SetNum on MIDI channel SetMIDIChan, with a value already on
    // 0..65536, goes to its links as a hardware control would. Returns 0.
    int32_t ProcessInternalEvent(int32_t SetMIDIChan, int32_t SetNum, int32_t SetValue, TPMEFlags Flags);
};
