/*
 * Passes a host's MIDI message to the plugin input device, at once on the main thread and through
 * the call queue from any other.
 */
#include "engine/app/HostMIDIInput.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/midi/MIDIInDevice_Plugin.h"
#include "platform/vcl/Synchronize.h"

namespace {

void ProcessHostMIDI(uint32_t Msg)
{
    // Tested when the call runs, not when it is queued, since the engine may have gone in between.
    if (!EngineObjects)
        return;
    TMIDIInDevice_Plugin* Device = EngineObjects->MIDIDevices().Lists().HostMIDIInDevice.get();
    if (Device)
        Device->ProcessMIDIEvent(Msg, {}, PME_FromHost);
}

} // namespace

void HostMIDIIn(uint32_t Msg)
{
    // The queued call holds its own copy of Msg, so the host's thread need not wait.
    if (IsMainThread())
        ProcessHostMIDI(Msg);
    else
        QueueCall([Msg] { ProcessHostMIDI(Msg); });
}
