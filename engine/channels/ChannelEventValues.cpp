// Channel items of the event-value service: which field an item addresses, the range a
// normalised value maps into, and what follows a write.
#include "engine/channels/EventValues.h"

#include "Units/audio/MLFO.h"
#include "Units/base/AllTools_Text.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

namespace {

constexpr int32_t NormalisedPitch = 4800;
constexpr int32_t NormalisedLevel = 12800;

// Envelope fields by their stored number.
int32_t* EnvelopeField(TEnvelope& E, int32_t Field)
{
    // Numbers 0, 1 and those above 16 give nullptr, which makes ResolveChannelTarget refuse the
    // item.
    switch (Field) {
    case 2: return &E.Predelay;
    case 3: return &E.Attack;
    case 4: return &E.Hold;
    case 5: return &E.Decay;
    case 6: return &E.Sustain;
    case 7: return &E.Release;
    case 8: return &E.ModAmt;
    case 9: return &E.LFOPredelay;
    case 10: return &E.LFOAttack;
    case 11: return &E.LFOAmt;
    case 12: return &E.LFOSpeed;
    case 13: return &E.LFOShape;
    case 14: case 15: case 16: return &E.Tension[Field - 14];
    default: return nullptr;
    }
}

// The array order is the item numbering from CI_Delay on, so reordering it would send events to
// the wrong field. There is no bounds check: the caller tests the range first.
int32_t* DelayField(TChannelParams& P, int32_t Item)
{
    int32_t* const Fields[] = {&P.DelayFeed, &P.DelayPan, &P.DelayPitch, &P.DelayNum, &P.DelayTime, &P.DelayFRes, &P.DelayFCut};
    return Fields[Item - CI_Delay];
}

int32_t* ArpField(TChannelParams& P, int32_t Item)
{
    int32_t* const Fields[] = {&P.ArpDir, &P.ArpRange, &P.ArpChord, &P.ArpTime, &P.ArpGate, &P.ArpRepeat};
    return Fields[Item - CI_ArpDir];
}

// K is 0..4. The first four fields belong to the LFO object, the last to the articulator itself,
// which is why AfterChannelWrite treats it separately.
int32_t* ACLFOField(TACArticulator& A, int32_t K)
{
    TMLFO& L = *A.LFO;
    int32_t* const Fields[] = {&L.Speed, &L.Tension, &L.Skew, &L.PW, &A.LFOIntLevel};
    return Fields[K];
}

bool IsEnvelopeItem(int32_t Item) { return Item >= CI_Env && Item <= CI_EnvEnd; }

} // namespace

struct TEventValues::TTarget {
    TEventControl Control;
    int32_t* Field = nullptr;  // nullptr: the channel's enabled switch
    int32_t Min = 0, Max = 0;  // where a normalised value lands
    int32_t Offset = 0;        // stored = value + Offset
};

// Fills T with the field behind an item and its range, or returns false when the item does not
// apply to this channel. An item living in an optional part (KV720, ACArticulator, WAVSample) is
// refused while that part is absent, so later steps may use the part without a null check.
bool TEventValues::ResolveChannelTarget(TChannel& C, int32_t Item, TTarget& T)
{
    if (!ChannelEventControl(Item, C.ChanType, C.PitchRange, int32_t(Rack.Chords.size()), T.Control))
        return false;
    // The control's own range is the starting point; volume, pan and pitch replace it below.
    // SetChannelValue also clamps writes to this range, so a pitch write of 6000 is stored as
    // 4800.
    T.Min = T.Control.Min;
    T.Max = T.Control.Max;
    switch (Item) {
    case CI_Vol: T.Field = &C.IntLevels.Vol; T.Max = NormalisedLevel; break;
    case CI_Pan: T.Field = &C.IntLevels.Pan; T.Max = NormalisedLevel; break;
    case CI_FCut: T.Field = &C.IntLevels.FCut; break;
    case CI_FRes: T.Field = &C.IntLevels.FRes; break;
    case CI_Pitch: T.Field = &C.IntLevels.Pitch; T.Min = -NormalisedPitch; T.Max = NormalisedPitch; break;
    case CI_FType: T.Field = &C.FType; break;
    case CI_PortaTime: T.Field = &C.PortaTime; break;
    case CI_Enabled: break;
    // Has no field, like CI_Enabled: SetChannelValue uses SetTargetFXTrack and TargetFXTrack
    // instead. Both items skip the null test in the default branch.
    case CI_FXTrack: T.Field = nullptr; break;
    case CI_GateTime: T.Field = &C.GateTime; break;
    case CI_LayerFade: T.Field = &C.LayerFadeLevel; break;
    case CI_ShiftTime: T.Field = &C.ShiftTime; break;
    case CI_SwingMix: T.Field = &C.SwingMix; break;
    case CI_OfsPan: T.Field = &C.OfsLevels.Pan; break;
    case CI_OfsVol: T.Field = &C.OfsLevels.Vol; break;
    case CI_OfsPitch: T.Field = &C.OfsLevels.Pitch; break;
    case CI_OfsFCut: T.Field = &C.OfsLevels.FCut; break;
    case CI_OfsFRes: T.Field = &C.OfsLevels.FRes; break;
    default:
        if (Item >= CI_KV720 && Item <= CI_KV720End)
            T.Field = C.KV720 ? C.KV720->Param(Item - CI_KV720) : nullptr;
        else if (Item >= CI_Delay && Item <= CI_DelayEnd)
            T.Field = DelayField(C, Item);
        else if (Item >= CI_ArpDir && Item <= CI_ArpRepeat) {
            T.Field = ArpField(C, Item);
            // The field holds the chord number shifted down by half the selector's fixed items; a
            // write adds this negative offset and a read takes it off again.
            if (Item == CI_ArpChord)
                T.Offset = -(ChordSelectorFixedItems / 2);
        } else if (Item >= CI_Track && Item < CI_ACLFO)
            T.Field = &C.TrackLevels[(Item - CI_Track) >> 4].Amounts[Item & 15];
        else if (Item >= CI_ACLFO && Item < CI_ACLFO + 5)
            T.Field = C.ACArticulator ? ACLFOField(*C.ACArticulator, Item - CI_ACLFO) : nullptr;
        else if (IsEnvelopeItem(Item))
            T.Field = C.WAVSample ? EnvelopeField(C.WAVSample->Envelopes.Env[(Item - CI_Env) >> 8], Item & 0xFF) : nullptr;
        if (!T.Field)
            return false;
    }
    return true;
}

// The steps run in a fixed order: resolve the item, scale a normalised value, write or read, then
// refresh the control and show the hint with the resulting value. That value is also returned. An
// item that cannot be resolved hands Value back unchanged, and a channel number past the end gives
// NoEventID.
int32_t TEventValues::SetChannelValue(int32_t ID, int32_t Value, int32_t Flags)
{
    // The ID packs the channel above the low 16 bits: 0x00030005 is item 5 of channel 3.
    const int32_t Chan = ID >> 16, Item = ID & 0xFFFF;
    if (Chan >= Rack.ChanList.Count())
        return NoEventID;
    TChannel& C = *Rack.ChanList.GetChannel(Chan);
    // Plugin parameters have no TTarget, so they branch off before the resolve step.
    if (Item >= CI_PluginParam)
        return SetPluginParam(&C, Item - CI_PluginParam, Value, Flags);
    TTarget T;
    if (!ResolveChannelTarget(C, Item, T))
        return Value;
    // The switch has no range to scale into; it turns on from 0x8000 up.
    if (Flags & EV_Normalised)
        Value = Item == CI_Enabled ? (Value >= 0x8000 ? 1 : 0) : ScaleNormValue(Value, T.Min, T.Max);
    if (Flags & EV_Write) {
        // Kept inside the range: several of these values index tables.
        Value = std::clamp(Value, T.Min, T.Max);
        // Held through AfterChannelWrite as well, so that code taking this lock cannot see the new
        // setting beside levels still derived from the old one. It ends with this block, before
        // the control refresh and the hint.
        TPICriticalSectionLock Mix(Mixer.Hosting.Mix.MixLock);
        if (Item == CI_Enabled)
            C.ChanEnabled = Value != 0;
        else if (Item == CI_FXTrack)
            C.SetTargetFXTrack(Value);
        else
            *T.Field = Value + T.Offset;
        AfterChannelWrite(C, Item);
    } else if (Flags & EV_Read) {
        // A call with both flags only writes. With neither, Value goes on to the control and the
        // hint without touching the channel.
        Value = Item == CI_Enabled ? int32_t(C.ChanEnabled) : Item == CI_FXTrack ? C.TargetFXTrack() : *T.Field - T.Offset;
    }
    if (Flags & EV_UpdateControl) {
        Links.RefreshControl(ID, Value);
        if (Item >= CI_ACLFO && Item < CI_ACLFO + 5)
            Mixer.Hosting.Posts.PostVisualUpdate(12);
    }
    if (Flags & EV_ShowHint)
        ShowChannelHint(C, ID, Item, Value, T);
    return Value;
}

// Under the mixer lock.
void TEventValues::AfterChannelWrite(TChannel& C, int32_t Item)
{
    switch (Item) {
    case CI_Vol:
    case CI_OfsVol:
        C.UpdateLevels_Vol();
        return;
    case CI_Pan:
    case CI_OfsPan:
        C.UpdateLevels_Pan();
        return;
    case CI_FCut:
    case CI_FRes:
    case CI_OfsPitch:
    case CI_OfsFCut:
    case CI_OfsFRes:
    case CI_KV720 + 15:
    case CI_KV720 + 16:
        C.UpdateLevels_Filter();
        return;
    case CI_Pitch:
        C.UpdateLevels_Pitch();
        return;
    case CI_PortaTime:
    case CI_GateTime:
    case CI_ShiftTime:
    case CI_ArpTime:
        C.UpdateTimes();
        return;
    case CI_Enabled:
        // UpdateLevels_Vol sets this kind's volume to 0 while it is disabled and restores it
        // afterwards, so both directions need the recalculation. Other kinds release their voices
        // when switched off and need nothing when switched on.
        if (C.ChanType == ChanType_KV720)
            C.UpdateLevels();
        else if (!C.ChanEnabled)
            Links.ReleaseChannelVoices(C);
        return;
    case CI_FXTrack:
        Mixer.Hosting.Posts.PostVisualUpdate(18);
        return;
    case CI_LayerFade:
        C.UpdateLevels_Crossfade();
        return;
    case CI_ArpDir:
    case CI_ArpRange:
    case CI_ArpChord:
    case CI_ArpRepeat:
        // The arpeggio settings are shared by the colour groups, so the table of each group goes
        // stale.
        for (int32_t Color = 0; Color < ColorGroupCount; ++Color)
            C.InvalidateArpTable(Color);
        return;
    default:
        break;
    }
    if (Item >= CI_Track && Item < CI_ACLFO) {
        C.UpdateLevels_Track();
    } else if (Item >= CI_ACLFO && Item < CI_ACLFO + 4) {
        // These four items are fields of the LFO object, which needs Update after a change. The
        // fifth, LFOIntLevel, enters LFOLevel through UpdateLevels_AutoClip instead.
        C.ACArticulator->LFO->Update();
    } else if (Item == CI_ACLFO + 4) {
        C.UpdateLevels_AutoClip();
    } else if (IsEnvelopeItem(Item)) {
        // Same split as in ResolveChannelTarget: an item 256 higher is the same field of the next
        // envelope.
        const int32_t Target = (Item - CI_Env) >> 8, Field = Item & 0xFF;
        TEnvelope& Env = C.WAVSample->Envelopes.Env[Target];
        ComputeEnvelopeRates(Env);
        // The flag is true for the LFO fields 9..12 and false for the stages, ModAmt and tensions.
        // Field 13, LFOShape, asks for no redraw here.
        if (Field <= 8 || Field >= 14)
            Links.RedrawEnvelopeView(C, Target, false);
        else if (Field <= 12)
            Links.RedrawEnvelopeView(C, Target, true);
    }
}

void TEventValues::ShowChannelHint(TChannel& C, int32_t ID, int32_t Item, int32_t Value, const TTarget& T)
{
    std::u16string Long;
    const std::u16string Name = GetEventIDName(ID, Long);
    // Knob positions from GateOffFrom up stand for a state, not a duration, and show the given
    // text.
    auto TimeOr = [&](const char16_t* Text) {
        if (Value >= GateOffFrom)
            Links.ShowHintText(Name, Text);
        else
            Links.ShowHintValue_Time(Name, Value);
    };
    switch (Item) {
    case CI_Vol:
    case CI_OfsVol:
        Links.ShowHintValue_Vol(Value, NormalisedLevel);
        break;
    case CI_Pan:
        // An automation clip's pan knob carries its minimum output, so it is shown as a plain
        // level, not as left or right.
        if (C.ChanType == ChanType_AutoClip)
            Links.ShowHintValue(Name, Value, NormalisedLevel);
        else
            Links.ShowHintValue_Pan(Value, NormalisedLevel);
        break;
    case CI_OfsPan:
        // The offset is centred on 0 while the pan display is centred on 6400: an offset of 0
        // shows as centre.
        Links.ShowHintValue_Pan(Value + 6400, NormalisedLevel);
        break;
    case CI_Pitch:
    // Offsets from CI_Delay follow DelayField: +2 is DelayPitch, +4 DelayTime, +5 DelayFRes and +6
    // DelayFCut. DelayNum, +3, has no hint.
    case CI_Delay + 2:
        Links.ShowHintText(Name, Links.CentsToStr(Value));
        break;
    case CI_Enabled:
        Links.ShowHintText(Name, Value ? u"On" : u"Off");
        break;
    case CI_FXTrack:
        Links.ShowHintText(Name, GetFXTrackName(Mixer.Hosting, Value, false));
        break;
    case CI_GateTime:
        TimeOr(u"Off");
        break;
    case CI_ArpTime:
        TimeOr(u"Hold");
        break;
    case CI_PortaTime:
    case CI_ShiftTime:
    case CI_Delay + 4:
        Links.ShowHintValue_Time(Name, Value);
        break;
    case CI_Delay:
        Links.ShowHintValue(Name, Value, NormalisedLevel);
        break;
    case CI_Delay + 1:
    case CI_Delay + 5:
    case CI_Delay + 6:
        Links.ShowHintValue_Pan(Value, T.Control.Max);
        break;
    case CI_SwingMix:
    case CI_ArpGate:
    case CI_ACLFO + 1:
    case CI_ACLFO + 2:
    case CI_ACLFO + 3:
    case CI_ACLFO + 4:
        Links.ShowHintValue(Name, Value, T.Control.Max);
        break;
    case CI_ACLFO:
        Links.ShowHintText(Name, u"Phase: " + FloatToStrRounded(SpeedToPhase(Value), 2));
        break;
    default:
        break;
    }
}
