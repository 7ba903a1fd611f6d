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

    // The playing length in steps: whole beats of steps.
    int32_t GetPatLength_SS(int32_t TicksPerBeat, int32_t StepsPerBeat) const;
    // No content and no steps.
    bool IsEmpty() const { return RecChanLength <= 0 && IsEmpty_Step; }
};

using TPatternTable = std::array<TPatInfo, PatternCount>;

// The default note levels with the velocity byte replaced by Velocity's low 8 bits.
uint32_t MakeNoteLevels(int32_t Velocity);
