/*
 * Sends short and long messages to the open port, drops them when there is none, and can route
 * short ones through the linked input.
 */
#include "engine/midi/MIDIOutDevice.h"

#include "engine/midi/MIDIInDevice.h"

TMIDIOutDevice::TMIDIOutDevice()
{
    ClearCache();
    SetCtrlType(NoCtrlType);
}

TMIDIOutDevice::~TMIDIOutDevice()
{
    // Clears the back link only if it points here, so the input keeps no dangling pointer.
    if (FLinkedDevice && FLinkedDevice->FLinkedDevice == this)
        FLinkedDevice->FLinkedDevice = nullptr;
    DestroyMIDI();
}

void TMIDIOutDevice::DestroyMIDI()
{
    // Emptied first, so the object holds no port even if closing throws.
    std::unique_ptr<TMidiOutput> Out = std::move(MIDIOut);
    try {
        Out.reset();
    } catch (...) {
    }
    Handle = -1;
}

void TMIDIOutDevice::ClearCache()
{
    MIDIOutMsgCache.fill(0);
}

void TMIDIOutDevice::MIDIOutMsg(uint32_t Msg)
{
    if (MIDIOut)
        MIDIOut->PutShort_Packed(Msg);
}

void TMIDIOutDevice::MIDIOutNewMsg(uint32_t Msg, int32_t Index)
{
    uint32_t& Last = MIDIOutMsgCache.at(size_t(Index));
    // Last changes only on a real send; a message dropped while closed can still go out later.
    if (Msg != Last && MIDIOut) {
        MIDIOut->PutShort_Packed(Msg);
        Last = Msg;
    }
}

void TMIDIOutDevice::MIDIOutMsg_Indirect(uint32_t Msg)
{
    if (FLinkedDevice)
        FLinkedDevice->ScriptOutMsg(Msg);
    else
        MIDIOutMsg(Msg);
}

void TMIDIOutDevice::MIDIOutSYSEX(const std::vector<uint8_t>& Msg)
{
    MIDIOutSysEx(Msg.data(), Msg.size());
}

void TMIDIOutDevice::MIDIOutSysEx(const uint8_t* Msg, size_t Length)
{
    if (MIDIOut)
        MIDIOut->PutLong(Msg, Length);
}

void TMIDIOutDevice::SetLinkedDevice(TMIDIInDevice* Value)
{
    FLinkedDevice = Value;
    SetCtrlType(Value ? Value->CtrlType() : NoCtrlType);
}
