/*
 * Implements the event classes' copying and the change of an event's time. Each descendant's
 * Assign first checks that the source is of its own class, then lets TMidiEvent::Assign copy the
 * time and callback before it takes its own fields. Copying writes the time directly, so only
 * SetTime runs OnTimeChange.
 */
#include "engine/files/MIDIFileEvents.h"

void TMidiEvent::Assign(const TMidiEvent& Source)
{
    FTime = Source.FTime;
    OnTimeChange = Source.OnTimeChange;
}

void TMidiEvent::SetTime(int32_t Value)
{
    FTime = Value;
    if (OnTimeChange)
        OnTimeChange(*this);
}

void TChannelEvent::Assign(const TMidiEvent& Source)
{
    const auto* S = dynamic_cast<const TChannelEvent*>(&Source);
    if (!S)
        return;
    TMidiEvent::Assign(Source);
    FStatus = S->FStatus;
    FChannel = S->FChannel;
    FData1 = S->FData1;
    FData2 = S->FData2;
    FSize = S->FSize;
}

void TChannelEvent::SetPacked(uint32_t Msg)
{
    // Data bytes by the status's high nibble.
    static constexpr uint8_t SizeByNibble[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};
    // For example 0x00643C91 gives status 0x90, channel 1, data 60 and 100, and size 2. Both data
    // bytes are stored whatever the size, so FSize tells which count.
    FStatus = uint8_t(Msg & 0xF0);
    FChannel = uint8_t(Msg & 0x0F);
    FData1 = uint8_t(Msg >> 8);
    FData2 = uint8_t(Msg >> 16);
    FSize = SizeByNibble[(Msg >> 4) & 0x0F];
}

void TMidiFileEvent::Assign(const TMidiEvent& Source)
{
    const auto* S = dynamic_cast<const TMidiFileEvent*>(&Source);
    if (!S)
        return;
    TMidiEvent::Assign(Source);
    FData = S->FData;
    FStatus = S->FStatus;
}

void TSysExEvent::Assign(const TMidiEvent& Source)
{
    const auto* S = dynamic_cast<const TSysExEvent*>(&Source);
    if (!S)
        return;
    TMidiEvent::Assign(Source);
    FData = S->FData;
}

void TMarkerEvent::Assign(const TMidiEvent& Source)
{
    const auto* S = dynamic_cast<const TMarkerEvent*>(&Source);
    if (!S)
        return;
    TMidiEvent::Assign(Source);
    FName = S->FName;
}
