/*
 * Reads, writes, scales and records the value behind an event ID. SetEventValue is the common
 * entry: the ID's range picks the channel, mixer or global setter and Flags pick what is done. For
 * a tweak, BeginTweak runs before the setter, while the old value can still be read, and
 * RecordValue runs after it with the value the setter returned. GetEventRange gets an ID's limits
 * by having the same entry scale 0 and 65536, and GetEventValue uses them to turn a value into a
 * fraction.
 */
#include "engine/channels/EventValues.h"

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace {

std::atomic<TEventValues*> InstalledValues{nullptr};

constexpr int32_t NormalisedMax = 0x10000;
constexpr int32_t FloatRangeMax = 0x100000;

void AddOnce(std::vector<int32_t>& List, int32_t ID)
{
    if (std::find(List.begin(), List.end(), ID) == List.end())
        List.push_back(ID);
}

void FilterIDList(std::vector<int32_t>& List, TEventFilterProc Proc)
{
    std::erase_if(List, [&](int32_t& ID) {
        ID = FilterStoredID(ID, Proc);
        return ID == DeletedEventID;
    });
}

// A single slot can't be dropped like a list entry, so a deleted ID becomes NoEventID. An empty
// slot isn't shown to the filter, which could otherwise match or rewrite it.
void FilterTweakedID(int32_t& ID, TEventFilterProc Proc)
{
    if (ID == NoEventID)
        return;
    ID = FilterStoredID(ID, Proc);
    if (ID == DeletedEventID)
        ID = NoEventID;
}

// Stops at the first event at tick 1 or later, so it relies on the channel being in time order.
bool HasEventBeforeTick1(const TCtrlRecChannel& Channel, int32_t ID)
{
    for (int32_t I = 0; I < Channel.Count() && Channel.Event(I).Time < 1; ++I)
        if (Channel.Event(I).ID == ID)
            return true;
    return false;
}

} // namespace

void InstallEventValues(TEventValues* Values) { InstalledValues.store(Values); }
TEventValues* InstalledEventValues() { return InstalledValues.load(); }

// With no service installed the value comes back unchanged.
int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags)
{
    TEventValues* Values = InstalledValues.load(std::memory_order_relaxed);
    return Values ? Values->SetEventValue(ID, Value, Flags) : Value;
}

// Value 32768 over 0..12800 gives 6400. The span is taken in doubles, so that Max - Min can't
// overflow 32 bits.
int32_t ScaleNormValue(int32_t Value, int32_t Min, int32_t Max)
{
    return Min + int32_t(Round(double(Value) / NormalisedMax * (double(Max) - Min)));
}

TEventValues::TEventValues(TChannelRack& SetRack, TMixerTracks& SetMixer, TEventValueLinks& SetLinks)
    : Rack(SetRack), Mixer(SetMixer), Song(SetRack.Song), Links(SetLinks)
{
    RecordedIDs.reserve(256);
    OverriddenIDs.reserve(256);
    TEventScan& Scan = Song.Scan;
    Scan.Register(ssIDLists, "recorded event IDs", [this](TEventFilterProc Proc) {
        FilterIDList(RecordedIDs, Proc);
        FilterIDList(OverriddenIDs, Proc);
    });
    // The cached ranges follow their IDs when channels are renumbered. A range left under an old
    // ID would be used for whatever takes that ID next.
    Scan.Register(ssRangeCache, "event range cache",
                  [this](TEventFilterProc Proc) { RangeCache.MapIDs([Proc](int32_t ID) { return FilterStoredID(ID, Proc); }); });
    Scan.Register(ssTweakedIDs, "last tweaked event IDs", [this](TEventFilterProc Proc) {
        FilterTweakedID(LastTweakedID, Proc);
        FilterTweakedID(PrevTweakedID, Proc);
    });
}

TEventValues::~TEventValues()
{
    TEventValues* Self = this;
    // Clears the pointer only if it still names this object, so destroying an old service leaves a
    // newer one installed.
    InstalledValues.compare_exchange_strong(Self, nullptr);
}

void TEventValues::MakeLastTweaked(int32_t ID)
{
    // Repeated tweaks of one control stop here, so PrevTweakedID stays on the last different
    // control.
    if (ID == LastTweakedID)
        return;
    PrevTweakedID = LastTweakedID;
    LastTweakedID = ID;
}

// True when the value is to be recorded, and only then is RecordTime set. Undo, last tweaked IDs,
// glides and learning are skipped while a song loads.
bool TEventValues::BeginTweak(int32_t ID, int32_t Flags, int32_t& RecordTime)
{
    if (!Mixer.Hosting.Song.Loading) {
        if (Song.Undo)
            Song.Undo->SaveKnobTweakUndo(ID);
        if (!(Flags & EV_NotLastTweaked))
            MakeLastTweaked(ID);
        // A glide still running for this ID would go on moving the value away from the one now
        // set.
        if (!(Flags & EV_KeepGlide) && Links.Glides) {
            TPICriticalSectionLock Notes(Song.NotesLock);
            Links.Glides->RemoveGlides(ID);
        }
        if (Links.IsMultiLinkLearning()) {
            TPICriticalSectionLock Mix(Mixer.Hosting.Mix.MixLock);
            Links.AddMultiLinkID(ID);
        }
        Links.StartPlaybackOnInput();
    }
    if (!Links.IsRecordingValues())
        return false;
    RecordTime = (Flags & (EV_SongPosTime | EV_KeepGlide)) ? Song.SongPos : Song.GetRecordTime();
    if (Flags & EV_InitValue) {
        // The read carries neither EV_Tweak nor EV_InitValue, so it doesn't come back into this
        // method. It is done before the notes lock is taken.
        const int32_t Current = SetEventValue(ID, 0, EV_Read);
        TPICriticalSectionLock Notes(Song.NotesLock);
        // Puts the value from before the tweak at time 0, so that the recording has a starting
        // value. An event already before tick 1 serves as that start and isn't doubled.
        if (!HasEventBeforeTick1(Song.GlobalCtrlEvents, ID)) {
            const TRecEvent First{0, ID, Current};
            Song.GlobalCtrlEvents.InsertTimedEvent(&First);
        }
    }
    return true;
}

void TEventValues::RecordValue(int32_t ID, int32_t Value, int32_t Flags, int32_t RecordTime)
{
    TPICriticalSectionLock Notes(Song.NotesLock);
    if (Flags & EV_Tweak) {
        RefreshRecStartOfs(Song);
        Song.RecCtrlEvents.AddEvent(RecordTime, ID, Value);
    }
}

int32_t TEventValues::SetEventValue(int32_t ID, int32_t Value, int32_t Flags)
{
    int32_t RecordTime = 0;
    const bool Recordable = (Flags & (EV_Tweak | EV_InitValue)) && BeginTweak(ID, Flags, RecordTime);

    // Channel IDs hold the channel above bit 16 and the item below it; mixer IDs lie from
    // MixerEventIDBase up to GlobalMainVol. An ID in none of the ranges keeps Value as it was
    // passed in.
    if (ID >= 0 && ID < 0x10000000)
        Value = SetChannelValue(ID, Value, Flags);
    else if (ID >= MixerEventIDBase && ID < GlobalMainVol)
        Value = SetMixerValue(ID, Value, Flags);
    else if (ID >= GlobalMainVol)
        Value = SetGlobalValue(ID, Value, Flags);
    // A setter answers NoEventID when there is nothing to set, as SetPluginParam does for a
    // missing plugin. Leaving here keeps that marker from being recorded or marking the project
    // changed.
    if (Value == NoEventID)
        return Value;

    if (Recordable && (Flags & EV_Tweak))
        RecordValue(ID, Value, Flags, RecordTime);
    if (Flags & EV_RecordedList) {
        // Changes at the song position are listed as recorded but not as overridden, and are
        // reported as not held.
        Links.TouchEvent(ID, !(Flags & EV_SongPosTime));
        TPICriticalSectionLock Notes(Song.NotesLock);
        AddOnce(RecordedIDs, ID);
        if (!(Flags & EV_SongPosTime))
            AddOnce(OverriddenIDs, ID);
    }
    if (Flags & EV_Modified)
        Mixer.Hosting.Posts.SetProjectChanged();
    return Value;
}

int32_t TEventValues::SetPluginParam(TExPlugin* Plugin, int32_t Param, int32_t Value, int32_t Flags)
{
    if (!Plugin || !Plugin->IsNative() || Param >= Plugin->NumParams)
        return NoEventID;
    Value = Plugin->BrivoPlug->ProcessParam(Param, Value, Flags);
    Plugin->AbortSD();
    return Value;
}

int32_t TEventValues::SetGlobalValue(int32_t ID, int32_t Value, int32_t Flags)
{
    TEventControl C;
    if (!GlobalEventControl(ID, C))
        return Value;
    // Scaling doesn't depend on EV_Write: with EV_Normalised alone the method only converts, which
    // is what GetEventRange relies on.
    if (Flags & EV_Normalised)
        Value = ScaleNormValue(Value, C.Min, C.Max);
    if (Flags & EV_Write) {
        Value = std::clamp(Value, C.Min, C.Max);
        switch (ID) {
        case GlobalMainVol: {
            // The level and the gain derived from it change under one hold of the mixer lock, so
            // the mix routine doesn't get a new level with an old gain.
            TPICriticalSectionLock Mix(Mixer.Hosting.Mix.MixLock);
            MainVol = Value;
            MainVolume = FXVolumeGain(Value);
            break;
        }
        case GlobalSwing: {
            TPICriticalSectionLock Mix(Mixer.Hosting.Mix.MixLock);
            Song.SetSwing(Value);
            break;
        }
        case GlobalMainPitch:
            Rack.SetMasterPitch(Value);
            break;
        case GlobalTempo:
            Song.ProjectTempo = Value;
            // ProjectTempo keeps thousandths while SetProjectTempo takes whole units: 140000 is
            // passed on as 140.0.
            Song.SetProjectTempo(Value / 1000.0, true);
            break;
        }
    } else if (Flags & EV_Read) {
        // GlobalEventControl has already turned away other IDs, so the last branch can only be the
        // tempo.
        Value = ID == GlobalMainVol ? MainVol
              : ID == GlobalSwing   ? Song.SwingAmount
              : ID == GlobalMainPitch ? Rack.MasterPitch
                                      : Song.ProjectTempo;
    }
    if (Flags & EV_UpdateControl)
        Links.RefreshControl(ID, Value);
    if (Flags & EV_ShowHint) {
        switch (ID) {
        case GlobalMainVol: Links.ShowHintValue_Vol(Value, FXUnityLevel); break;
        case GlobalSwing: Links.ShowHintText(C.Name, Links.GetHintValue(Value, C.Max)); break;
        case GlobalMainPitch: Links.ShowHintText(C.Name, Links.CentsToStr(Value)); break;
        default: Links.ShowHintText(C.Name, TSongState::GetTempoText(Value * 0.001)); break;
        }
    }
    return Value;
}

int32_t TEventValues::GetEventIDFlags(int32_t ID)
{
    if (ID == GlobalMainPitch)
        return EF_Centred;
    if (ID >= MixerEventIDBase && ID < GlobalMainVol) {
        const TFXEventItem I = DecodeFXEventID(ID);
        if (I.Kind == TFXEventKind::Pan || I.Kind == TFXEventKind::StereoSep)
            return EF_Centred;
    }
    // Leaves channel and mixer IDs for the plugin lookup below; the other globals and the gaps
    // between the ranges have no flags.
    if (ID < 0 || (ID >= 0x10000000 && ID < MixerEventIDBase) || ID >= GlobalMainVol)
        return 0;
    int32_t Param = ID;
    if (TExPlugin* Plugin = GetPluginParamTarget(Param))
        return Plugin->IsNative() && Param < Plugin->NumParams
                   ? int32_t(Plugin->BrivoPlug->Dispatcher(PlugMsg_GetParamFlags, Param, 0))
                   : 0;
    if (ID >= MixerEventIDBase)
        return 0;
    switch (ID & 0xFFFF) {
    case CI_Pan: {
        const int32_t Chan = ID >> 16;
        const bool AutoClip = Chan < Rack.ChanList.Count() && Rack.ChanList.GetChannel(Chan)->ChanType == ChanType_AutoClip;
        return AutoClip ? 0 : EF_Centred;
    }
    case CI_Pitch:
    case 513:
    case 514:
    case 517:
    case 518:
        return EF_Centred;
    default:
        return 0;
    }
}

// Gives the plugin behind a parameter ID and rewrites ID to the parameter's index. ID 0x00038005
// gives channel 3 and index 5. The index isn't checked here, so callers compare it with NumParams.
TExPlugin* TEventValues::GetPluginParamTarget(int32_t& ID)
{
    if (ID < 0 || !(ID & CI_PluginParam))
        return nullptr;
    if (ID < 0x10000000) {
        if ((ID >> 16) >= Rack.ChanList.Count())
            return nullptr;
        TExPlugin* Channel = Rack.ChanList.GetChannel(ID >> 16);
        ID = (ID & 0xFFFF) - CI_PluginParam;
        return Channel;
    }
    const TFXEventItem I = DecodeFXEventID(ID);
    if (I.Kind != TFXEventKind::PluginParam)
        return nullptr;
    TExPlugin* Slot = Mixer.Track(I.Track).PluginsT[I.Slot];
    // An empty slot gives nullptr and leaves ID an event ID.
    if (Slot)
        ID = I.Index;
    return Slot;
}

int32_t TEventValues::GetEventRange(int32_t ID, int32_t& Min, int32_t& Max)
{
    TEventRange R;
    if (!RangeCache.Find(ID, R)) {
        R.ID = ID;
        R.Flags = uint8_t(GetEventIDFlags(ID));
        if (R.Flags & EF_Float) {
            R.Min = 0;
            R.Max = FloatRangeMax;
        } else {
            // Only EV_Normalised is passed, with neither EV_Read nor EV_Write, to learn what the
            // two ends of the 0..65536 scale map to.
            R.Min = SetEventValue(ID, 0, EV_Normalised);
            // Max is kept at least one above Min, as GetEventValue divides by the difference. An
            // item whose ends both scale to 0 gets the range 0..1.
            R.Max = std::max(SetEventValue(ID, NormalisedMax, EV_Normalised), R.Min + 1);
        }
        // If another thread cached this ID meanwhile, its record comes back, so both callers go on
        // with the same range.
        R = RangeCache.Insert(R);
    }
    Min = R.Min;
    Max = R.Max;
    return R.Flags;
}

double TEventValues::GetEventValue(int32_t ID, int32_t Value, bool UsePending)
{
    // A value on its way to a goal counts as already there: a goal of 32768 gives 0.5. With no
    // glide for the ID, the current value is read instead.
    if (Value == NoEventID && UsePending && Links.Glides) {
        TPICriticalSectionLock Mix(Mixer.Hosting.Mix.MixLock);
        TPICriticalSectionLock Notes(Song.NotesLock);
        int32_t Goal;
        if (Links.Glides->FindGoal(ID, Goal))
            return Goal / double(NormalisedMax);
    }
    if (Value == NoEventID)
        Value = SetEventValue(ID, 0, EV_Read);
    int32_t Min, Max;
    // A float parameter carries its value as the bits of a float, so it is returned as it is and
    // the cached range isn't applied.
    if (GetEventRange(ID, Min, Max) & EF_Float)
        return std::bit_cast<float>(Value);
    // A value of 6400 in 0..12800 gives 0.5. Nothing is clamped, so a value outside the range
    // gives a result outside 0..1.
    return (double(Value) - Min) / (double(Max) - Min);
}

int32_t TEventValues::GetEventValue65536(int32_t ID, int32_t Value, bool UsePending)
{
    return int32_t(Round(GetEventValue(ID, Value, UsePending) * NormalisedMax));
}
