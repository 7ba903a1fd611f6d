/*
 * Empties an input port's ring into the device stored in the port's Tag, one event after another,
 * publishing each arrival time in the song state just while the device handles that event.
 */
#include "engine/app/MIDIInputHandler.h"

#include "engine/channels/SongState.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInput.h"

namespace {

constexpr TPMEFlags PortInputFlags = PME_LiveInput | PME_System | PME_PreviewNote | PME_FromMIDI;

// The arrival time holds only while its event is handled.
class TMessageTimeScope {
public:
    TMessageTimeScope(TSongState& Song, uint32_t Time) : FSong(Song) { FSong.MIDIMessageTimeMS = Time; }
    ~TMessageTimeScope() { FSong.MIDIMessageTimeMS.reset(); }
    TMessageTimeScope(const TMessageTimeScope&) = delete;
    TMessageTimeScope& operator=(const TMessageTimeScope&) = delete;

private:
    TSongState& FSong;
};

} // namespace

void DrainMIDIInput(TMIDIInput& Sender, TSongState& Song)
{
    auto* Device = static_cast<TMIDIInDevice*>(Sender.Tag);
    TMIDIInEvent Event;
    // Without a device the test stops before GetMIDIEvent, so waiting events stay in the ring.
    while (Device && Sender.GetMIDIEvent(Event)) {
        TMessageTimeScope Time(Song, Event.TimeStamp);
        Device->ProcessMIDIEvent(Event.Data, Event.SysEx, PortInputFlags);
    }
}
