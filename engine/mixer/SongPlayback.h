#pragma once
// Song event playback at each tick: the playlist's clips at the song position (or the live
// tracks' clip voices), then every started controller channel sets its values and every started
// note channel triggers its notes, with swing. Runs on the audio thread inside the mix routine,
// under the mixer lock and the notes lock; the started lists are reserved ahead.
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"
#include "platform/win/PICriticalSection.h"

#include <cstdint>
#include <vector>

class TChannel;
class TPLVoice;
class TSongPlaybackLinks;
class TVoiceEngine;
struct TPatInfo;

// The pattern a pattern item plays.
int32_t PatternOfClip(const TPLEvent& Event);

// The last value of an ID before a start offset (0x80000002: before the start).
struct RecEventVal {
    int32_t SavedTime;
    int32_t SavedID;
    int32_t SavedValue;
};
using TRecEventArray = std::vector<RecEventVal>;

// An automation clip the seek passed: its channel takes the clip's value at the tick.
struct TSeekAutomationClip {
    TChannel* Channel;
    TPLEvent Clip;
    int64_t End() const { return int64_t(Clip.Time) + Clip.Length; }
};

inline constexpr int32_t BeforeStartTime = int32_t(0x80000002);
inline constexpr int32_t PatternNoteItemID = 0x60000000;  // a pattern item named by its note number

class TSongPlayback {
public:
    TSongPlayback(TVoiceEngine& Engine, TSongPlaybackLinks& Links);

    void PlayEvents();
    void PlayPlaylistEventsAt();
    // Track: the playlist track the item lies on (it names the item's source).
    void StartPatternFromPLEvent(const TPLEvent& Event, int32_t Track);
    // The clip's pattern reads as if the clip had begun at mix tick ClipMixTick, without the
    // values before its start offset: the pattern's number, 0 when it names none.
    int32_t StartPatternClip(const TPLEvent& Event, int32_t Track, int32_t ClipMixTick);
    void StartRecChannel(TBrivoRecChannel& Channel, int32_t PatNum, std::vector<TBrivoRecChannel*>& List,
                         bool MayBeListed);
    // Nothing plays any more: the channel lists and the started patterns emptied.
    void EndAllChannels();
    bool IsPatternStarted(int32_t PatNum) const;
    void CollectEventValuesUntil(TRecEventArray& Values, TCtrlRecChannel& Channel, int32_t Time);
    void StopSourcePlayback(int32_t SourceID);
    // The swing delay of a note read at ReadTime on a channel with SwingMix.
    int32_t SwingDelay(int32_t ReadTime, int32_t SwingMix) const;

    // Playlist-clip voices (PLVoices.cpp).
    TPLVoice* AddPLVoice(int32_t Start, int32_t Offset, int32_t Track, int32_t Block, int32_t Length);
    void AdvancePLVoices();
    void KillAllPLVoices();
    int32_t GetTrackCuePos(int32_t Track) const;

    TVoiceEngine& Engine;
    TSongPlaybackLinks& Links;
    bool TruncateClipNotes = true;
    // An editor previews a clip: with untruncated notes a seek lets the readers go on from
    // where they read.
    bool PreviewingClip = false;
    std::vector<TBrivoRecChannel*> CtrlChannels;
    std::vector<TBrivoRecChannel*> NoteChannels;
    std::vector<int32_t> StartedPatterns;
    // The seek repositions the readers under it, after the mixer and recording locks, and
    // collects the values up to its tick here (reserved ahead: it may run on the audio thread).
    TPICriticalSection EventPosLock;
    TRecEventArray SeekValues;
    std::vector<TSeekAutomationClip> SeekAutomationClips;

private:
    void PlayCtrlChannels();
    void PlayNoteChannels();
    void PlayNote(TNoteEvent Note, int32_t ReadTime, int32_t ClipEndTime, int32_t SourceID);
    // Ends and drops a channel that ran out, unless it belongs to the current pattern.
    bool KeepChannel(TBrivoRecChannel& Channel, int32_t ReadTime);
    void SetValue(int32_t ID, int32_t Value);
    void RemovePLVoice(int32_t Index);

    TRecEventArray FCollected;
    std::vector<bool> FStarted;  // by pattern: in StartedPatterns
};
