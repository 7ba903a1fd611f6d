#pragma once
// The event-value service: reads and sets every automatable value by its event ID (channels,
// their plugins, mixer tracks and slots, the global controls), maps normalised values into each
// target's range, refreshes the control that shows a value, shows it in the hint bar, records
// tweaks while recording and marks the project modified. It keeps the last tweaked IDs, the IDs
// recorded in this take, the range cache and the main volume the mix routine applies.
//
// Runs on the GUI thread and on the mix routine's (automation playback and glides: write and
// normalised only; with the ID's range cached that path neither allocates nor takes the notes
// lock). Model fields change under the mixer lock, lists under the notes lock. It lives as long
// as the song state, whose scan holds its sites.
#include "engine/channels/EventControls.h"
#include "engine/channels/EventRangeCache.h"
#include "engine/channels/EventValueLinks.h"
#include "engine/channels/SetEventValue.h"

#include <cstdint>
#include <string>
#include <vector>

class TChannel;
class TChannelRack;
class TExPlugin;
class TMixerTracks;
class TSongState;

// Flags of GetEventIDFlags.
enum : int32_t { EF_Float = 0x2, EF_Centred = 0x4 };

class TEventValues {
public:
    TEventValues(TChannelRack& Rack, TMixerTracks& Mixer, TEventValueLinks& Links);
    ~TEventValues();
    TEventValues(const TEventValues&) = delete;
    TEventValues& operator=(const TEventValues&) = delete;

    int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags);
    // Flags (EF_); Min and Max from the cache, computed and cached on a miss.
    int32_t GetEventRange(int32_t ID, int32_t& Min, int32_t& Max);
    int32_t GetEventIDFlags(int32_t ID);
    // 0..1. Value NoEventID reads the current value, or with UsePending the goal of a glide in
    // progress.
    double GetEventValue(int32_t ID, int32_t Value = NoEventID, bool UsePending = false);
    int32_t GetEventValue65536(int32_t ID, int32_t Value = NoEventID, bool UsePending = false);
    // The channel or mixer slot of a plugin-parameter ID, ID reduced to the parameter number.
    TExPlugin* GetPluginParamTarget(int32_t& ID);

    // Name is the control's name; LongName the owner's, " - " and Name. An ID no table lists is
    // "Unknown event (#XXXXXXXX)" and sets LastNameUnknown.
    std::u16string GetEventIDName(int32_t ID, std::u16string& LongName);
    // An 8-bit text of the value; empty when the ID has no text of its own.
    std::string GetEventValueText(int32_t ID, int32_t Value);
    // A native plugin's name for a key of the channel; empty otherwise.
    std::u16string GetPluginKeyName(TChannel& Channel, int32_t Note);

    // ID becomes the last tweaked one (the last moves to the previous) unless it already is.
    void MakeLastTweaked(int32_t ID);

    TChannelRack& Rack;
    TMixerTracks& Mixer;
    TSongState& Song;
    TEventValueLinks& Links;

    int32_t LastTweakedID = NoEventID;
    int32_t PrevTweakedID = NoEventID;
    // This take's recorded IDs and the IDs whose automation it overrides; the recording clears
    // both at the end of a take. Under the notes lock.
    std::vector<int32_t> RecordedIDs;
    std::vector<int32_t> OverriddenIDs;
    TEventRangeCache RangeCache;
    bool LastNameUnknown = false;

    int32_t MainVol = 12800;  // 0..16000
    float MainVolume = 1.0f;  // its gain, which the mix routine applies to the master

private:
    struct TTarget;
    // Steps of a tweak before the value is set; false when it does not count as recordable.
    bool BeginTweak(int32_t ID, int32_t Flags, int32_t& RecordTime);
    void RecordValue(int32_t ID, int32_t Value, int32_t Flags, int32_t RecordTime);
    int32_t SetChannelValue(int32_t ID, int32_t Value, int32_t Flags);
    int32_t SetMixerValue(int32_t ID, int32_t Value, int32_t Flags);
    int32_t SetGlobalValue(int32_t ID, int32_t Value, int32_t Flags);
    int32_t SetPluginParam(TExPlugin* Plugin, int32_t Param, int32_t Value, int32_t Flags);
    bool ResolveChannelTarget(TChannel& C, int32_t Item, TTarget& T);
    void AfterChannelWrite(TChannel& C, int32_t Item);
    void ShowChannelHint(TChannel& C, int32_t ID, int32_t Item, int32_t Value, const TTarget& T);
    void ShowMixerHint(int32_t ID, int32_t Value);
    std::u16string MixerValueText(int32_t ID, int32_t Value);
    bool ChannelItemName(int32_t Chan, int32_t Item, std::u16string& Name, std::u16string& Owner);
    bool MixerItemName(int32_t ID, std::u16string& Name, std::u16string& Owner);
};

// The service SetEventValue reaches; nullptr leaves every ID unknown.
void InstallEventValues(TEventValues* Values);
TEventValues* InstalledEventValues();

// A mixer track's volume label: dB with one decimal, empty at 0 and at unity.
std::u16string FXVolumeLabelText(int32_t Value);
// Min + Round(Value / 65536 x (Max - Min)).
int32_t ScaleNormValue(int32_t Value, int32_t Min, int32_t Max);
