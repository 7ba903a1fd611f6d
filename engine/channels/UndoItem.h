#pragma once
// One step of the undo history: a copy of exactly the parts of the project that an edit was
// about to change, chosen by flags. Restoring swaps the copy with the project's current state,
// so restoring the same step again redoes the edit. GUI thread; what the audio thread reads is
// exchanged under the mixer lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/channels/Channel.h"
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/TimeMarkers.h"
#include "platform/vcl/Classes.h"

class TChannelRack;
class TSongPatterns;
class TUndoLinks;

// What a step holds.
constexpr uint32_t UF_CtrlEvents = 0x1;
constexpr uint32_t UF_Notes = 0x2;
constexpr uint32_t UF_Playlist = 0x4;
constexpr uint32_t UF_Knob = 0x20;
constexpr uint32_t UF_AudioRec = 0x100;
constexpr uint32_t UF_AutoClip = 0x200;
constexpr uint32_t UF_PatMarkers = 0x400;
constexpr uint32_t UF_PLMarkers = 0x800;
constexpr uint32_t UF_Plugin = 0x1000;
constexpr uint32_t UF_Reset = 0x10000; // the first step after clearing; never offered

// What saving and restoring a step reach.
struct TUndoContext {
    TSongPatterns& Patterns;
    TChannelRack& Rack;
    TUndoLinks& Links;
};

struct TChannelACArticulator {
    int32_t ID; // the channel's event ID
    std::unique_ptr<TMemoryStream> EnvStream;
};

struct TChannelSettingsSnapshot {
    int32_t RECEventID;
    TChannelUndoSettings Settings;
};

class TUndoItem {
public:
    explicit TUndoItem(TUndoContext& Context) : FContext(Context) {}
    TUndoItem(const TUndoItem&) = delete;
    TUndoItem& operator=(const TUndoItem&) = delete;

    void SetProperties(const std::u16string& SetName, uint32_t SetFlags);
    void Save(const std::u16string& SetName, uint32_t SetFlags);
    // Adds the curves of channel ChanNum's automation clip, when it has them.
    void Save_AutoClip(int32_t ChanNum);
    void Save_AudioRec(const std::u16string& FileName);
    void Save_Plugin(const TChannel& Channel);
    void Restore();
    std::u16string GetLongName() const;
    // Drops the parts whose IDs were deleted; true when the flags changed.
    bool Check();

    std::u16string Name;
    uint32_t Flags = 0;
    double Time = 0; // date-time: days since 1899-12-30
    bool Redo = false;
    bool Refresh = true;
    int32_t LastPatNum = 0;
    TCtrlRecChannel CtrlRecChan;
    TNoteRecChannel NoteRecChan;
    TPLRecChannel PLRecChan;
    int32_t UniqueKnobID = -1;
    int32_t KnobID = -1;
    int32_t KnobValue = 0;
    uint32_t KnobLastTime = 0;
    std::vector<TChannelACArticulator> ChannelACArticulatorT;
    TTimeMarkerChan PRTimeMarkerChan, PLTimeMarkerChan;
    std::vector<std::u16string> AudioRecT;
    std::vector<TChannelSettingsSnapshot> PluginT;
    uint32_t PluginLastTime = 0;

private:
    void RestoreAutoClips();
    void RestoreEventChannels();
    void RestoreKnob();
    void RestoreMarkers();
    void RestoreAudioRec();
    void RestorePlugins();

    TUndoContext& FContext;
};

// The channel whose event ID is RECEventID, nullptr when none.
TChannel* FindChannelByRECEventID(TChannelRack& Rack, int32_t RECEventID);
