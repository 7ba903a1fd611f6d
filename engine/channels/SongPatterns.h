#pragma once
// The operations on the song's patterns and playlist tracks: clearing, naming, colouring and
// measuring a pattern, its event channels, opening it from a clip, the play activity of patterns
// and tracks, and the playlist item lengths that follow pattern lengths. All of it runs on the
// GUI thread except RefPatternActivity, which the audio thread calls.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/PatternLinks.h"
#include "engine/channels/SongState.h"

class TLFMsgHandler_MW;
class TMixResources;

// Activity messages to the main window, with the pattern or track number as index.
constexpr int32_t PatternActivityMsg = 7;
constexpr int32_t PLTrackActivityMsg = 8;

// UpdatePLEventLengths flags.
constexpr int32_t PLLengthsChannelClips = 0x1;
constexpr int32_t PLLengthsTrackItems = 0x2;
constexpr int32_t PLLengthsPatternClips = 0x4;

// What patterns ask of the channel rack: the first step on in a pattern and a channel's piano roll.
class TPatternChannels {
public:
    virtual ~TPatternChannels() = default;
    // Ticks of the earliest step on in PatNum among the channels, INT32_MAX when none.
    virtual int32_t FirstStepTime(int32_t PatNum) const = 0;
    // Channel numbers the rack does not have open nothing.
    virtual void ForceOpenPR(int32_t ChanNum) = 0;
};

class TSongPatterns {
public:
    // Lives as long as Song: it registers the pattern lengths with Song's event scan.
    TSongPatterns(TSongState& Song, TMixResources& Mix, TPatternLinks& Links, TLFMsgHandler_MW& VisMsgQueue);
    TSongPatterns(const TSongPatterns&) = delete;
    TSongPatterns& operator=(const TSongPatterns&) = delete;

    TPatInfo& Pattern(int32_t PatNum) { return Song.PatternTable[size_t(PatNum)]; }
    const TPatInfo& Pattern(int32_t PatNum) const { return Song.PatternTable[size_t(PatNum)]; }

    void ClearPattern(int32_t PatNum);
    // The name, or "Паттерн " and the number when it has none (UsedDefault then true).
    std::u16string GetPatternName(int32_t PatNum, bool StripDash, bool* UsedDefault = nullptr) const;
    void SetPatternName(int32_t PatNum, const std::u16string& Name);
    // Name without its " #" suffix, or with " #2", " #3", ... when a pattern already has it.
    std::u16string FindUniquePatternName(const std::u16string& Name) const;
    void SetPatternColor(int32_t PatNum, int32_t Color);
    // The pattern's channel, made empty when it has none; with Seek a new one joins playback.
    TCtrlRecChannel& GetPatCtrlRecChan(int32_t PatNum, bool Seek);
    TNoteRecChannel& GetPatNoteRecChan(int32_t PatNum, bool Seek);
    void RenumberPatternChannels();

    void UpdatePatternLength(int32_t PatNum);
    // UseTakenMeasures: channels whose taken measures still match are not walked again (see
    // TEventsStamp); only for callers that know nothing wrote events in place since.
    void UpdatePatternLength(int32_t PatNum, bool UseTakenMeasures);
    void UpdateAllPatternLengths(bool UseTakenMeasures = false);
    void UpdateCurPatVisLength();
    int32_t GetPatternFirstEventTime(int32_t PatNum) const;
    // A click on a pattern clip: selects the pattern and opens its notes or automation.
    void OpenPatternAt(int32_t PatNum, int32_t SelStart, int32_t SelEnd, int32_t Time);
    // The marker layout of every editor showing the pattern's markers.
    void CheckTimeMarkers(int32_t PatNum);

    // Audio thread: a voice of a pattern clip or track item starts (Delta > 0) or ends. Only an
    // atomic count and a coalesced message; IDs of no pattern 1..999 or track 1..199 are ignored.
    void RefPatternActivity(int32_t ItemID, int32_t Delta);
    void PostItemActivity(int32_t ItemID);
    // Under the mixer lock: counters to 0, fading displays kept in the activity lists.
    void ResetActivity();

    void UpdatePLEventLengths(int32_t Flags);
    void ResetPLTrack(int32_t TrackNum);

    // Patterns and tracks whose activity display still fades; the main window drains them.
    std::vector<int32_t> PatActivityList;
    std::vector<int32_t> TrackActivityList;

    TSongState& Song;
    TMixResources& Mix;
    TPatternLinks& Links;
    TPatternChannels* Channels = nullptr; // the rack's channels, once there is a rack

private:
    struct TActivityTarget {
        TActivity* Activity;
        int32_t Msg;
        int32_t Num;
    };
    TActivityTarget ActivityTarget(int32_t ItemID);
    void JoinPlayback(bool Seek);

    TLFMsgHandler_MW& FVisMsgQueue;
};
