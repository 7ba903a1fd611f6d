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
};
