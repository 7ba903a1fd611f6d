// Mixer items of the event-value service: the table's own setter does the writing; here the
// scaling, reading, control refresh and hint around it.
#include "engine/channels/EventValues.h"

#include "Units/audio/AudioTexts.h"
#include "Units/base/Rounding.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::u16string FixedText(double X, int32_t Decimals, const char* Unit)
{
    // Longer text is cut at 63 characters. The bytes are widened one by one, which suits the ASCII
    // digits and units passed here.
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%.*f%s", Decimals, X, Unit);
    return std::u16string(Buf, Buf + std::char_traits<char>::length(Buf));
}

} // namespace

// 20 x log10 of the gain with one decimal; empty at silence and at unity.
std::u16string FXVolumeLabelText(int32_t Value)
{
    if (Value <= 0 || Value == FXUnityLevel)
        return {};
    return FixedText(20 * std::log10(double(FXVolumeGain(Value))), 1, "");
}

// Works in a fixed order: scale, write or read, refresh the control, show the hint. The result is
// in the item's own units, so a normalised input comes back scaled.
int32_t TEventValues::SetMixerValue(int32_t ID, int32_t Value, int32_t Flags)
{
    const TFXEventItem I = DecodeFXEventID(ID);
    // Beyond track 104 or slot 9 an ID names omni link targets: it sets and reads nothing.
    if (I.Kind == TFXEventKind::None)
        return Value;
    // Plugin parameters leave here with their flags untouched; none of the scaling, clamping or
    // hints below applies to them.
    if (I.Kind == TFXEventKind::PluginParam)
        return SetPluginParam(Mixer.Track(I.Track).PluginsT[I.Slot], I.Index, Value, Flags);
    // Scaled before the clamp, because I.Min and I.Max are in the item's units.
    if (Flags & EV_Normalised)
        Value = ScaleNormValue(Value, I.Min, I.Max);
    // A write wins over a read when both flags are set. With neither, the control and the hint get
    // the caller's value unclamped.
    if (Flags & EV_Write) {
        Value = std::clamp(Value, I.Min, I.Max);
        SetFXEventValue(Mixer, ID, Value);
        if (I.Kind == TFXEventKind::EQ && Mixer.IsCurrentOrSelected(I.Track))
            Mixer.Links.RefreshMixerControls();
    } else if (Flags & EV_Read) {
        GetFXEventValue(Mixer, ID, Value);
    }
    if (Flags & EV_UpdateControl) {
        Links.RefreshControl(ID, Value);
        if (I.Kind == TFXEventKind::Vol)
            Links.SetFXTrackVolumeLabel(I.Track, FXVolumeLabelText(Value));
    }
    if (Flags & EV_ShowHint)
        ShowMixerHint(ID, Value);
    return Value;
}

// Kinds that have no case here, such as the slot switch, show nothing. The scaling has to stay the
// same as in MixerValueText.
void TEventValues::ShowMixerHint(int32_t ID, int32_t Value)
{
    const TFXEventItem I = DecodeFXEventID(ID);
    std::u16string Long;
    const std::u16string Name = GetEventIDName(ID, Long);
    switch (I.Kind) {
    case TFXEventKind::SlotMixLevel:
    case TFXEventKind::Send:
    case TFXEventKind::Vol:
        Links.ShowHintValue(Name, Value, FXUnityLevel);
        break;
    case TFXEventKind::Pan:
        // Pan is centred on 0 and the hint wants it from 0 up: -6400 becomes 0 and the centre
        // 6400.
        Links.ShowHintValue_Pan(Value + 6400, FXUnityLevel);
        break;
    case TFXEventKind::StereoSep:
    case TFXEventKind::EQ:
        Links.ShowHintText(Name, MixerValueText(ID, Value));
        break;
    default:
        break;
    }
}

// The same value texts without showing them; a kind without a text gives an empty string.
std::u16string TEventValues::MixerValueText(int32_t ID, int32_t Value)
{
    const TFXEventItem I = DecodeFXEventID(ID);
    switch (I.Kind) {
    case TFXEventKind::SlotMixLevel:
    case TFXEventKind::Send:
    case TFXEventKind::Vol:
        return Links.GetHintValue(Value, FXUnityLevel);
    case TFXEventKind::Pan:
        return Links.GetHintValue_Pan(Value + 6400, FXUnityLevel);
    case TFXEventKind::StereoSep:
        return SeparationToText(Value / 64.0);
    case TFXEventKind::EQ:
        // The gain is in hundredths of a dB: 150 gives "1.5dB".
        if (I.EQParam == 0)
            return FixedText(Value * 0.01, 1, "dB");
        if (I.EQParam == 1)
            return FixedText(double(Round(FXEQFrequency(Value))), 0, "Hz");
        // Bandwidth is a fraction of 65536: 32768 gives "0.50".
        return FixedText(Value / 65536.0, 2, "");
    default:
        return {};
    }
}

// On false the caller must not use Name or Owner, as Owner may already have been written.
bool TEventValues::MixerItemName(int32_t ID, std::u16string& Name, std::u16string& Owner)
{
    // Split by hand, because the decoder gives no kind for omni targets. The track starts at bit
    // 22, the slot takes bits 16..21 and the item the low 16: an offset of 0xC20005 is track 3,
    // slot 2, item 5.
    const int32_t Track = (ID - MixerEventIDBase) >> 22, Slot = (ID >> 16) & 63, Item = ID & 0xFFFF;
    // Beyond track 104 (or slot 9) the ID names an omni link target.
    if (Track >= FXTrackCount || (Slot >= FXSlotCount && (Item == FXItemSlotEnable || Item == FXItemSlotMixLevel))) {
        Owner = u"Omni - ";
        if (Item == FXItemSlotEnable)
            Name = u"Mute / solo";
        else if (Item == FXItemSlotMixLevel)
            Name = u"Mix level";
        else
            return false;
        return true;
    }
    const TFXEventItem I = DecodeFXEventID(ID);
    const TPluginHosting& H = Mixer.Hosting;
    switch (I.Kind) {
    case TFXEventKind::SlotEnable:
    case TFXEventKind::SlotMixLevel:
    case TFXEventKind::PluginParam: {
        const TPluginRack* Plugin = Mixer.Track(I.Track).PluginsT[I.Slot];
        if (I.Kind == TFXEventKind::PluginParam) {
            // Parameter names come from native plugins only; an empty slot or an index past the
            // last parameter has no name.
            if (!Plugin || !Plugin->IsNative() || I.Index >= Plugin->NumParams)
                return false;
            Name = Trim(RemoveHintPrefixCodes(Plugin->GetParamName(I.Index)));
        } else {
            Name = I.Kind == TFXEventKind::SlotEnable ? u"Mute / solo" : u"Mix level";
        }
        // The switch and mix level of an empty slot still have names, so the track stands in as
        // their owner.
        Owner = Plugin ? Plugin->GetValidName(0) : GetFXTrackName(H, I.Track, false);
        return true;
    }
    case TFXEventKind::Send: Name = u"To " + GetFXTrackName(H, I.Index, false); break;
    case TFXEventKind::Vol: Name = u"Volume"; break;
    case TFXEventKind::Pan: Name = u"Panning"; break;
    case TFXEventKind::StereoSep: Name = u"Stereo separation"; break;
    case TFXEventKind::EQ: {
        static const char16_t* const Params[] = {u"EQ gain ", u"EQ frequency ", u"EQ bandwidth "};
        // Index counts bands from 0 and the name from 1: EQParam 1 with Index 2 gives "EQ
        // frequency 3".
        Name = Params[I.EQParam] + std::u16string(1, char16_t(u'1' + I.Index));
        break;
    }
    default:
        return false;
    }
    Owner = GetFXTrackName(H, I.Track, false);
    return true;
}
