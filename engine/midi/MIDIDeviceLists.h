#pragma once
// The engine's device objects, one per MIDI port of the system: built from the ports, their
// settings read and written, opened and closed, inputs paired with outputs, and the three lists
// the output paths and the clock read on other threads. Those change only under the MIDI
// output lock's write side, swapped in whole. GUI thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi/MIDIInDevice_Plugin.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/MIDIOutList.h"

struct TRWLockRecord;

class TMIDIDeviceLists {
public:
    // OutPorts: the engine's list of outputs its MIDI goes to.
    TMIDIDeviceLists(TRWLockRecord& OutLock, TMIDIOutList& OutPorts);
    ~TMIDIDeviceLists();
    TMIDIDeviceLists(const TMIDIDeviceLists&) = delete;
    TMIDIDeviceLists& operator=(const TMIDIDeviceLists&) = delete;

    void EnumerateMIDIDevices();
    // Index: the device whose settings come from the settings window's controls (-1 none).
    void OpenMIDIInputs(int32_t Index);
    void OpenMIDIOutputs(int32_t Index);
    void LinkMIDIDevices();
    void DeInitMIDIDevices();
    void SaveAndFreeMIDIDevices();
    void RescanMIDIDevices();
    // Rescans when the system's ports are not the listed ones.
    void CheckMIDIDeviceChanges();

    std::vector<std::unique_ptr<TMIDIInDevice>> MIDIInDevices;
    // Row 0 the mapper, then the system's outputs, then in plugin mode the host's.
    std::vector<std::unique_ptr<TMIDIOutDevice>> MIDIOutDevices;
    // Read under the lock's read side.
    std::vector<TMIDIInDevice*> InitializedMIDIDevices;
    TMIDIOutList& MIDIOutPorts;
    TMIDIOutList MIDIClockOutputs;
    int32_t HostMIDIPort = 10;
    std::unique_ptr<TMIDIInDevice_Plugin> HostMIDIInDevice;

private:
    bool HasHostRow() const;
    TRWLockRecord& FOutLock;
};
