/*
 * Maps packed mixer event IDs to the track, slot, send or EQ value they address, and reads or
 * writes that value. Reading and writing both start from DecodeFXEventID, whose track, slot and
 * band checks are what let them index the mixer's arrays directly. A write also brings the gains
 * and filters derived from the value up to date. Plugin parameters are decoded here, but both
 * accessors turn them down.
 */
#include "engine/mixer/FXEventIDs.h"

#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>

namespace {

TFXEventItem Item(TFXEventKind Kind, int32_t Min, int32_t Max, int32_t Index = 0, int32_t EQParam = 0)
{
    TFXEventItem I;
    I.Kind = Kind;
    I.Min = Min;
    I.Max = Max;
    I.Index = Index;
    I.EQParam = EQParam;
    return I;
}

TFXEventItem DecodeItem(int32_t Low)
{
    if (Low == FXItemSlotEnable)
        return Item(TFXEventKind::SlotEnable, 0, 1);
    if (Low == FXItemSlotMixLevel)
        return Item(TFXEventKind::SlotMixLevel, 0, FXUnityLevel);
    if (Low >= FXItemSend && Low < FXItemSend + FXTrackCount)
        return Item(TFXEventKind::Send, 0, FXMaxLevel, Low - FXItemSend);
    if (Low == FXItemVol)
        return Item(TFXEventKind::Vol, 0, FXMaxLevel);
    if (Low == FXItemPan)
        return Item(TFXEventKind::Pan, -6400, 6400);
    if (Low == FXItemStereoSep)
        return Item(TFXEventKind::StereoSep, -64, 64);
    const int32_t EQ = Low - FXItemEQ;
    // Offsets whose remainder is not a band fall through, as do negative ones. For 0x1FD9 the
    // offset is 9: 9 / 8 = 1 is the frequency and 9 % 8 = 1 the band.
    if (EQ >= 0 && EQ < 3 * 8 && EQ % 8 < FXEQBandCount)
        return EQ / 8 == 0 ? Item(TFXEventKind::EQ, -1800, 1800, EQ % 8, 0)
                           : Item(TFXEventKind::EQ, 0, 65536, EQ % 8, EQ / 8);
    if (Low >= FXItemPluginParam)
        return Item(TFXEventKind::PluginParam, 0, 0, Low - FXItemPluginParam);
    return {};
}

bool IsSlotItem(TFXEventKind Kind)
{
    return Kind == TFXEventKind::SlotEnable || Kind == TFXEventKind::SlotMixLevel || Kind == TFXEventKind::PluginParam;
}

} // namespace

TFXEventItem DecodeFXEventID(int32_t ID)
{
    if (ID < MixerEventIDBase || ID >= 0x40000000)
        return {};
    // The ID limits above leave seven bits here, 0 to 127, so the track still needs its own check.
    // As an example, 0x20C21F01 gives track 3, slot 2 and item 0x1F01, the slot's mix level.
    const int32_t Track = (ID - MixerEventIDBase) >> 22;
    const int32_t Slot = (ID >> 16) & 63;
    TFXEventItem I = DecodeItem(ID & 0xFFFF);
    // Slot bits are checked for slot items alone; other kinds carry them along unchecked. An
    // unknown item on a valid track still gets its Track filled in, so callers must test Kind.
    if (Track >= FXTrackCount || (IsSlotItem(I.Kind) && Slot >= FXSlotCount))
        return {};
    I.Track = Track;
    I.Slot = Slot;
    return I;
}

bool SetFXEventValue(TMixerTracks& Mixer, int32_t ID, int32_t Value)
{
    const TFXEventItem I = DecodeFXEventID(ID);
    // Plugin parameters have to leave before the clamp, as their 0 to 0 range would turn every
    // value into 0.
    if (I.Kind == TFXEventKind::None || I.Kind == TFXEventKind::PluginParam)
        return false;
    Value = std::clamp(Value, I.Min, I.Max);
    TFXTrack& T = Mixer.Track(I.Track);
    // Held until return, so the stored value and what is derived from it change under one lock.
    TPICriticalSectionLock Lock(Mixer.Hosting.Mix.MixLock);
    switch (I.Kind) {
    case TFXEventKind::SlotEnable:
        // An empty slot or an unchanged state does nothing, yet the function still returns true.
        if (TPluginRack* Slot = T.PluginsT[I.Slot]; Slot && Slot->Enabled_Auto != (Value >= 1)) {
            Slot->Enabled_Auto = Value >= 1;
            Slot->SetEnabled(true);
            Mixer.Links.RepaintSlotList(I.Track);
        }
        break;
    case TFXEventKind::SlotMixLevel:
        if (TPluginRack* Slot = T.PluginsT[I.Slot]) {
            Slot->MixVol = Value;
            // Runs opposite to MixVol: 0 gives 1.0 and FXUnityLevel gives 0.0. The cast avoids an
            // integer division.
            Slot->GoalMixVol = float(FXUnityLevel - Value) / FXUnityLevel;
        }
        break;
    case TFXEventKind::Send:
        T.RouteSends[size_t(I.Index)].Vol_I = Value;
        // Vol_I is kept even when no route item leads to that destination; only existing items get
        // the new gain.
        for (TFXRouteItem& R : T.RouteItems)
            if (R.TrackNum == I.Index)
                R.Vol = FXVolumeGain(Value);
        break;
    case TFXEventKind::Vol:
    case TFXEventKind::Pan:
    case TFXEventKind::StereoSep:
        (I.Kind == TFXEventKind::Vol ? T.Vol : I.Kind == TFXEventKind::Pan ? T.Pan : T.StereoSep) = Value;
        UpdateFXTrackLevels(T);
        break;
    case TFXEventKind::EQ: {
        TFXEQBand& B = T.EQBandParams[I.Index];
        (I.EQParam == 0 ? B.Level : I.EQParam == 1 ? B.Freq : B.BW) = Value;
        Mixer.UpdateFXEQBand(I.Track, I.Index);
        break;
    }
    default:
        break;
    }
    return true;
}

bool GetFXEventValue(TMixerTracks& Mixer, int32_t ID, int32_t& Value)
{
    const TFXEventItem I = DecodeFXEventID(ID);
    if (I.Kind == TFXEventKind::None || I.Kind == TFXEventKind::PluginParam)
        return false;
    const TFXTrack& T = Mixer.Track(I.Track);
    // The slot number is bounded only for slot items, so the array must not be indexed for the
    // other kinds.
    const TPluginRack* Slot = IsSlotItem(I.Kind) ? T.PluginsT[I.Slot] : nullptr;
    switch (I.Kind) {
    case TFXEventKind::SlotEnable:
        if (!Slot)
            return false;
        Value = Slot->Enabled_Auto ? 1 : 0;
        return true;
    case TFXEventKind::SlotMixLevel:
        if (!Slot)
            return false;
        Value = Slot->MixVol;
        return true;
    case TFXEventKind::Send: Value = T.RouteSends[size_t(I.Index)].Vol_I; return true;
    case TFXEventKind::Vol: Value = T.Vol; return true;
    case TFXEventKind::Pan: Value = T.Pan; return true;
    case TFXEventKind::StereoSep: Value = T.StereoSep; return true;
    case TFXEventKind::EQ: {
        const TFXEQBand& B = T.EQBandParams[I.Index];
        Value = I.EQParam == 0 ? B.Level : I.EQParam == 1 ? B.Freq : B.BW;
        return true;
    }
    default:
        return false;
    }
}
