#pragma once
// An input port's object, so far the part its paired output calls: the link to that output and
// the script's say on what the program sends to it.
#include <cstdint>

#include "engine/midi/MIDIDevice.h"

class TMIDIOutDevice;

class TMIDIInDevice : public TMIDIDevice {
public:
    ~TMIDIInDevice() override;
    // A short message the program sends to the linked output; a script may translate or
    // swallow it. The base sends it on unchanged.
    virtual void ScriptOutMsg(uint32_t Msg);

    TMIDIOutDevice* LinkedDevice() const { return FLinkedDevice; }
    void SetLinkedDevice(TMIDIOutDevice* Value) { FLinkedDevice = Value; }

private:
    friend class TMIDIOutDevice;
    TMIDIOutDevice* FLinkedDevice = nullptr;  // not owned
};
