/*
 * Packs and splits control ids, resolves a link's omni target to the channel or track current at
 * the time of the call, and saves and copies links. A stored omni id is never rewritten by
 * resolving it, so the same link follows later selections.
 */
#include "engine/midi/RemoteControl.h"

#include "platform/win/ByteOrder.h"
#include "engine/midi/LinkFormulas.h"

namespace {

constexpr int32_t ControlPortUnit = 4194304; // 1 << 22
constexpr int32_t LowTrackBits = 0x3FFFFF;
constexpr int32_t MixerIDBase = 0x20000000;

} // namespace

// Port 0, channel 2, number 7 gives 4194304 + 131072 + 7 = 4325383. Port -1 adds nothing.
int32_t MakeControlID(int32_t Port, int32_t Channel, int32_t Number)
{
    // Ports far out of range wrap as the 32-bit id does, without overflowing on the way.
    return int32_t(uint32_t(int64_t(Number) + int64_t(Channel) * 65536 + (int64_t(Port) + 1) * ControlPortUnit));
}

void SplitControlID(int32_t ID, int32_t& Port, int32_t& Channel, int32_t& Number)
{
    // 4325383 / 4194304 is 1, so port 0; 4325383 / 65536 is 66, whose low four bits give channel
    // 2.
    Port = ID / ControlPortUnit - 1;
    Channel = (ID / 65536) & 15;
    Number = ID & 0xFFFF;
}

void TRemoteControl::ReleaseFormula() { ReleaseLinkFormula(MapFormulaEval); }

int32_t TRemoteControl::GetCurrentEventID(TRemoteControlTargets& Targets) const
{
    if (HasOmniChannel()) {
        const int32_t Chan = Targets.FirstSelectedChannel();
        // With channel 3 selected, item 5 becomes 3 * 65536 + 5 = 196613.
        return Chan < 0 ? NoLinkTarget : Chan * 65536 + EventItemID();
    }
    // The current track replaces 255 and the low 22 bits stay: 0x3FC01F00 on track 4 becomes
    // 0x21001F00.
    if (HasOmniTrack())
        return int32_t(int64_t(MixerIDBase) + int64_t(Targets.CurrentFXTrack()) * ControlPortUnit +
                       (EventID & LowTrackBits));
    return EventID;
}

std::array<uint8_t, RemoteControlSavedSize> TRemoteControl::SavedData() const
{
    std::array<uint8_t, RemoteControlSavedSize> B{};
    // SetSavedData must keep this same order. The formula is not among these bytes.
    const int32_t Fields[] = {ControlID, Dummy, EventID, Flags, SmoothSpeed};
    for (int I = 0; I < 5; ++I)
        PutLE32(B.data() + 4 * I, uint32_t(Fields[I]));
    return B;
}

void TRemoteControl::SetSavedData(const std::array<uint8_t, RemoteControlSavedSize>& B)
{
    int32_t* Fields[] = {&ControlID, &Dummy, &EventID, &Flags, &SmoothSpeed};
    for (int I = 0; I < 5; ++I)
        *Fields[I] = int32_t(GetLE32(B.data() + 4 * I));
}

std::unique_ptr<TRemoteControl> NewRemoteControl(int32_t Flags)
{
    auto Link = std::make_unique<TRemoteControl>();
    Link->Flags = Flags;
    return Link;
}

void CopyRemoteControl(TRemoteControl& Dest, const TRemoteControl& Source)
{
    // Also covers copying a link onto itself, where releasing first would give up the formula
    // about to be shared.
    if (Dest.MapFormulaEval != Source.MapFormulaEval) {
        Dest.ReleaseFormula();
        Dest.MapFormulaEval = ShareLinkFormula(Source.MapFormulaEval);
    }
    Dest.ControlID = Source.ControlID;
    Dest.Dummy = Source.Dummy;
    Dest.EventID = Source.EventID;
    Dest.Flags = Source.Flags;
    Dest.SmoothSpeed = Source.SmoothSpeed;
}
