#pragma once
// One MIDI event as the message path decodes it: the message, its parts, the value it carries
// and how far it got. Controller scripts build their own to feed the base operations.
#include <cstdint>

#include "Units/host/BrivoPlugIntf.h"
#include "engine/midi/PMEFlags.h"

// Data1 of the messages that carry no controller number.
constexpr int32_t PseudoCtrlPressure = 253;
constexpr int32_t PseudoCtrlAftertouch = 254;
constexpr int32_t PseudoCtrlBend = 255;
constexpr int32_t PseudoCtrlNote = 256; // plus the note number

struct TMIDIProcessParams {
    // 0 not handled, 1 first chance, 2 last chance, -1 consumed without feedback.
    int32_t Handled = 0;
    // 0 absolute, 1 a signed step, 2 a switch.
    int32_t IsIncrement = 0;
    int32_t InEV = 0;
    int32_t OutEV = 0;
    float Res = 1.0f / 24;
    TMIDIOutMsg Msg{};
    int32_t MIDIID = 0;
    int32_t MIDIChan = 0;
    int32_t MIDIChanEx = 0;
    int32_t Data1 = 0, Data2 = 0;
    TPMEFlags PMEFlags = 0;

    void Reset()
    {
        Handled = IsIncrement = InEV = OutEV = 0;
        Res = 1.0f / 24;
    }
    // The message's fields; PortNum below 0 gives the bare channel.
    void SetMessage(uint32_t Packed, int32_t PortNum);
    uint32_t PackedMsg() const;
    int32_t ControlID() const { return MIDIChanEx * 65536 + Data1; }
};
