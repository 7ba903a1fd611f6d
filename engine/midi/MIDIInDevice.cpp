#include "engine/midi/MIDIInDevice.h"

#include "engine/midi/MIDIOutDevice.h"

TMIDIInDevice::~TMIDIInDevice()
{
    // The output must not call a script that is gone.
    if (FLinkedDevice && FLinkedDevice->LinkedDevice() == this)
        FLinkedDevice->SetLinkedDevice(nullptr);
}

void TMIDIInDevice::ScriptOutMsg(uint32_t Msg)
{
    if (FLinkedDevice)
        FLinkedDevice->MIDIOutMsg(Msg);
}
