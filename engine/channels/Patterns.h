#pragma once
// The song's patterns: each owns its notes, its automation events, its time markers and the
// lengths measured from them. The playlist, the editors, the project files and the mix routine
// read and write these records directly; TSongPatterns holds the operations on them.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/channels/Activity.h"
#include "engine/channels/ClipColor.h"
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/TimeMarkers.h"

constexpr int32_t PatternCount = 1000; // 0 exists but is never a pattern
constexpr int32_t LastPatNum = PatternCount - 1;

constexpr int32_t PatternItemBaseID = 0x50000000;
constexpr int32_t PLTrackItemBaseID = 0x60000000;
constexpr int32_t ChannelClipIDLimit = 0x10000000; // playlist IDs below it are channel clips
constexpr int32_t NoClipEndTime = 0x7FFFFFFF;

constexpr int32_t DefaultMinNoteNum = 60;
constexpr int32_t DefaultMaxNoteNum = 131;
constexpr int32_t DefaultSSLength = 16;

// Identifies the events a channel held when they were measured: trusted while no event scan has
// begun since (each changes ScanSerial) and the channel still has that array and count. Whoever
// writes a pattern's events in place must measure them afresh.
struct TEventsStamp {
    const void* Events = nullptr;
    int32_t Count = -1;
    uint64_t ScanSerial = 0;

    static TEventsStamp Of(const TRecChannel& Chan, uint64_t ScanSerial)
    {
        return {Chan.EventList(), Chan.Count(), ScanSerial};
    }
    bool Matches(const TRecChannel& Chan, uint64_t Serial) const
    {
        return Events == Chan.EventList() && Count == Chan.Count() && ScanSerial == Serial;
    }
};

// What a pattern's notes and automation give its length and note range, whatever the time base.
struct TPatNotesMeasure {
    int32_t MinNote = INT32_MAX;
    int32_t MaxNote = int32_t(0x80000001);
    int64_t End = 0; // of the last unmuted note
    TEventsStamp Stamp;
};
struct TPatCtrlMeasure {
    int64_t End = 0;
    int32_t UniqueIDs = 0;
    TEventsStamp Stamp;
};
TPatNotesMeasure MeasureNotes(const TNoteRecChannel& Notes, uint64_t ScanSerial);
TPatCtrlMeasure MeasureCtrl(const TCtrlRecChannel& Ctrl, uint64_t ScanSerial);

struct TPatInfo {
    std::u16string Name; // empty: the default name is shown
    int32_t Color = DefaultClipColor; // always stored through NormalizeClipColor
    int32_t IconIndex = 0;
    int32_t SSBeats = 0;
    bool SSLoop = false;
    std::unique_ptr<TCtrlRecChannel> CtrlRecChan; // created on first use
    std::unique_ptr<TNoteRecChannel> NoteRecChan;
    TTimeMarkerChan TimeMarkerChan;
    int32_t RecChanLength = 0; // end of the content: last note end, automation event or marker
    int32_t PatLength = 0;     // playing length
    int32_t SSLength = DefaultSSLength; // steps the step sequencer works on
    int32_t VisPatLength = 0;  // what the editors and playlist clips show
    int32_t VisMinNoteNum = DefaultMinNoteNum;
    int32_t VisMaxNoteNum = DefaultMaxNoteNum;
    int32_t CtrlUniqueIDs = 0;
    int32_t SourceID = 0;
    int32_t ReadStartTickPos = NoReadStartTickPos; // when it plays from a clip
    int32_t ClipEndTime = NoClipEndTime;
    TActivity Activity;
    bool IsEmpty_Step = true;
    // Taken while the events were still in the cache (just read or filtered), for the length
    // update that follows.
    TPatNotesMeasure NotesMeasure;
    TPatCtrlMeasure CtrlMeasure;

    void TakeNotesMeasure(uint64_t ScanSerial) { NotesMeasure = MeasureNotes(*NoteRecChan, ScanSerial); }
    void TakeCtrlMeasure(uint64_t ScanSerial) { CtrlMeasure = MeasureCtrl(*CtrlRecChan, ScanSerial); }
    // Of the existing channels: the measures taken when UseTaken and they still match, else new.
    TPatNotesMeasure CurrentNotesMeasure(uint64_t ScanSerial, bool UseTaken) const;
    TPatCtrlMeasure CurrentCtrlMeasure(uint64_t ScanSerial, bool UseTaken) const;

    // The playing length in steps: whole beats of steps.
    int32_t GetPatLength_SS(int32_t TicksPerBeat, int32_t StepsPerBeat) const;
    // No content and no steps.
    bool IsEmpty() const { return RecChanLength <= 0 && IsEmpty_Step; }
};

using TPatternTable = std::array<TPatInfo, PatternCount>;

// The step the rack's LEDs show at Tick of the pattern: a looping pattern repeats its steps
// while it plays; past the end of its clip, its step count (no step).
int32_t GetPatternStepAt(const TPatInfo& Pattern, int32_t Tick, int32_t StepTicks);

// The default note levels with the velocity byte replaced by Velocity's low 8 bits.
uint32_t MakeNoteLevels(int32_t Velocity);
