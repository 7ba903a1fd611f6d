#include "engine/midi/MIDIInDevice_Plugin.h"

#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/MIDIProcessParams.h"

void TMIDIInDevice_Plugin::ProcessMIDIMsg(TMIDIProcessParams& P)
{
    switch (P.MIDIID) {
    case 0x80:
    case 0x90:
        PlayMappedNote(P, NoteVelocity(P));
        P.Handled = 1;
        return;
    case 0xC0:
        MIDIProcessLinks().SetMIDIChanMap(P.MIDIChan, P.Data1);
        P.Handled = 1;
        return;
    default: TMIDIInDevice::ProcessMIDIMsg(P);
    }
}
