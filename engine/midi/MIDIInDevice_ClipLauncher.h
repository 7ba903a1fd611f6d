#pragma once
// The base of the grid controllers' scripts: which display-zone buttons are held.
#include <cstdint>

#include "engine/midi/MIDIInDevice.h"

class TMIDIInDevice_ClipLauncher : public TMIDIInDevice {
public:
    virtual void DispZoneChanged() = 0;

    int32_t DispZone = 0;  // bit set of the held buttons
};
