#pragma once
// The project's channels: the channel list in rack order (index = channel number), the
// channels of the rack's current filter group, the lists by kind the mixing code walks, and
// what all channels share (the master pitch, the chord list, the engine they play in). One per
// engine; tests make their own.
#include "Units/base/QuickLists.h"
#include "engine/channels/ArpTable.h"
#include "engine/channels/ChanFilterGroups.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/StepGrid.h"

#include <cstdint>
#include <memory>
#include <vector>

class TChannelLinks;
class TPluginHosting;
class TPublicChannel;
class TSampleWork;
class TSongState;

class TChanList : public TQuickList {
public:
    // No bounds check: callers check Index against Count.
    TPublicChannel* GetChannel(int32_t Index) const { return static_cast<TPublicChannel*>(Get(Index)); }
};

inline constexpr int32_t AllFilterGroups = -1;

class TChannelRack {
public:
    TChannelRack(TPluginHosting& Hosting, TSongState& Song, TChannelLinks& Links);
    ~TChannelRack();
    TChannelRack(const TChannelRack&) = delete;
    TChannelRack& operator=(const TChannelRack&) = delete;

    // Under the mixer lock.
    void RebuildChannelTypeLists();
    void RebuildFilteredChanList();
    void UpdateAllChannelLevels();
    void UpdateAllChannelTimes();
    // The main pitch control: every channel's pitch follows, under the mixer lock.
    void SetMasterPitch(int32_t Cents);
    // Activity of every channel back to zero.
    void ResetChannelSmoothers();

    TPluginHosting& Hosting;
    TSongState& Song;
    TChannelLinks& Links;

    TChanList ChanList;
    TChanList FilteredChanList;
    // List 0 every channel, list n the channels of kind n.
    TQuickList ChannelTypeLists[ChanTypeCount];
    int32_t ShownFilterGroup = AllFilterGroups;
    int32_t MasterPitch = 0;  // cents
    TChordList Chords;
    // The processed-sample work of these channels while one exists (it sets and clears this).
    TSampleWork* SampleWork = nullptr;
    bool PluginMode = false;  // the engine runs inside another host
    TStepView StepView;
    TChanFilterGroups FilterGroups;
    // The channels InsertChannel made; DeleteChannelAt frees them.
    std::vector<std::unique_ptr<TPublicChannel>> OwnedChannels;
};
