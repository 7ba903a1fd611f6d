/*
 * Walks the whole output list for each message, so several outputs sharing a port number all
 * receive it and a port nobody has is silently ignored.
 */
#include "engine/midi/MIDIOutList.h"

#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIOutDevice.h"

void SendMIDIToPort(const TMIDIOutList& Outputs, uint32_t Msg)
{
    // 0x02403C90 goes to port 2 as 0x403C90: status 90, note 3C, velocity 40.
    const int32_t Port = int32_t(Msg >> 24);
    const uint32_t Short = Msg & 0xFFFFFF;
    for (TMIDIOutDevice* Out : Outputs) {
        if (Out->PortNum != Port)
            continue;
        if (TMIDIInDevice* Script = Out->LinkedDevice())
            Script->ScriptOutMsg(Short);
        else if (Out->MIDIOut)
            Out->MIDIOut->PutShort_Packed(Short);
    }
}

void SendSysExToPort(const TMIDIOutList& Outputs, int32_t Port, const uint8_t* Msg, size_t Length)
{
    for (TMIDIOutDevice* Out : Outputs)
        if (Out->PortNum == Port)
            Out->MIDIOutSysEx(Msg, Length);
}

void AllMIDINotesOff(const TMIDIOutList& Outputs)
{
    // Status B0, controller 7B, value 0. Adding channel 5 gives 0x007BB5.
    constexpr uint32_t AllNotesOff = 0x007BB0;
    for (TMIDIOutDevice* Out : Outputs)
        if (Out->CtrlType() == NoCtrlType)
            for (uint32_t Channel = 0; Channel < 16; ++Channel)
                Out->MIDIOutMsg_Indirect(AllNotesOff | Channel);
}
