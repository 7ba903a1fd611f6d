/*
 * Turns a host's messages and the program's own controller events into notes, channel-map changes
 * and control dispatches, leaving other messages to the base class.
 */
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

int32_t TMIDIInDevice_Plugin::ProcessInternalEvent(int32_t SetMIDIChan, int32_t SetNum, int32_t SetValue,
                                                   TPMEFlags Flags)
{
    TMIDIProcessLinks& Links = MIDIProcessLinks();
    if ((Flags & PME_System) && Links.IsAppReady())
        Flags |= PME_System_Safe;
    // A control change, but Data1 takes numbers above a byte (the playlist tracks' controls).
    TMIDIProcessParams P;
    P.Reset();
    // The status byte has room for four channel bits only, while MIDIChan keeps the whole number:
    // 18 gives status B2.
    P.SetMessage(0xB0 | (SetMIDIChan & 0x0F), PortNum);
    P.MIDIChan = SetMIDIChan;
    // Each port has a block of 64 channels, port -1 the first: channel 3 stays 3 there and becomes
    // 3 + 11 * 64 = 707 on port 10.
    P.MIDIChanEx = SetMIDIChan + (PortNum + 1) * 64;
    P.Data1 = SetNum;
    P.PMEFlags = Flags;
    if (Links.EndMultiLink())
        return 0;
    P.InEV = P.OutEV = SetValue;
    DispatchControl(P);
    return 0;
}
