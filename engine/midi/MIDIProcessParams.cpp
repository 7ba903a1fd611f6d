/*
 * Splits a packed message into fields and joins it again. PackedMsg reads only Msg, so edits to
 * Data1, Data2 or MIDIID do not reach it.
 */
#include "engine/midi/MIDIProcessParams.h"

void TMIDIProcessParams::SetMessage(uint32_t Packed, int32_t PortNum)
{
    Msg.Status = uint8_t(Packed);
    Msg.Data1 = uint8_t(Packed >> 8);
    Msg.Data2 = uint8_t(Packed >> 16);
    Msg.Port = uint8_t(Packed >> 24);
    MIDIID = Msg.Status & 0xF0;
    MIDIChan = Msg.Status & 0x0F;
    // Channel 3 becomes 67 on port 0 and 131 on port 1.
    MIDIChanEx = PortNum >= 0 ? MIDIChan + (PortNum + 1) * 64 : MIDIChan;
    Data1 = Msg.Data1;
    Data2 = Msg.Data2;
}

uint32_t TMIDIProcessParams::PackedMsg() const
{
    return uint32_t(Msg.Status) | uint32_t(Msg.Data1) << 8 | uint32_t(Msg.Data2) << 16 | uint32_t(Msg.Port) << 24;
}
