#pragma once
// Per colour group of a channel: the held voices, the mono voice and the arpeggio step table.
// The voice engine fills the voice lists and asks for a rebuild when the table is stale; the
// build and the mono slide run on the audio thread and never allocate, so the lists get their
// capacity on the GUI thread.
#include "engine/channels/ArpLists.h"
#include "engine/channels/ChannelLevels.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

inline constexpr int32_t ColorGroupCount = 16;
inline constexpr int32_t MaxArpRange = 6;      // octaves, as the settings allow
inline constexpr int32_t MaxArpRepeat = 6;
inline constexpr int32_t MaxSpreadOctaves = 5;
inline constexpr int32_t NoNextArpStep = INT32_MAX;
inline constexpr uint32_t NoLastPitchBits = 0x7FFFFFFF;  // the pitch bits of a colour without a note yet

enum : int32_t { ArpDir_Off = 0, ArpDir_Down = 2, ArpDir_UpDown = 3, ArpDir_UpDownRepeated = 4 };

// Intervals in semitones, each from the previous chord note; n intervals make n + 1 notes.
using TChord = std::vector<int32_t>;
using TChordList = std::vector<TChord>;

// What the arpeggiator and the mono slide need of a note voice.
class TArpVoice {
public:
    virtual ~TArpVoice() = default;
    virtual const TLevelParams& InitLevels() const = 0;  // the note's levels at its start
    virtual const TLevelParams& OrgLevels() const = 0;   // the note's own levels, pitch included
    virtual void Reactivate() = 0;                       // back to the playing state (0)
    virtual void SlideTo(const TLevelParams& Levels, int32_t Ticks) = 0;
};

struct TArpSettings {
    int32_t Dir = 0;
    int32_t Range = 1;   // octaves; 0 spreads the chord notes over octaves
    int32_t Chord = -1;  // > 0 chord Chord - 1 of the list, < 0 the held notes, 0 one note
    int32_t Repeat = 1;
};

struct TColorParams {
    THeldVoiceList HeldVoices;  // keys still down, oldest first
    TArpVoice* MonoVoice = nullptr;
    TArpSteps ArpTable;  // one arpeggio cycle
    int32_t ArpChordKind = 0;            // the chord kind the table was built for
    int32_t NextStepTime = NoNextArpStep;
    uint8_t Stale = 1;
    // The levels of the colour's last note, the start of a portamento slide.
    alignas(4) TLevelParams LastLevels{0, 0, std::bit_cast<float>(NoLastPitchBits), 0, 0};
    bool HasLastNote() const { return std::bit_cast<uint32_t>(LastLevels.Pitch) != NoLastPitchBits; }
};

// GUI thread: room for the longest table Settings can give.
void ReserveArpTable(TColorParams& Group, const TArpSettings& Settings, const TChordList& Chords);
// Audio thread: rebuilds the table within the room reserved.
void BuildArpTable(TColorParams& Group, const TArpSettings& Settings, const TChordList& Chords);
// Audio thread: the mono voice plays again and glides to the last held note over Ticks.
void DoMonoSlide(TColorParams& Group, int32_t Ticks);
