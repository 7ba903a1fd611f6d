#pragma once
// Keyboard notes of a project channel: velocity links through their curves, the colour bits,
// waiting recordings, step edit, hold and sostenuto, live recording and the score log, then the
// channel's note-on or note-off. Also the notes of MIDI input devices and the channel's
// all-notes-off. GUI thread, or a plugin's thread through the host.
#include "engine/channels/VelMap.h"

#include <array>
#include <cstdint>
#include <string>

class TNoteInputLinks;
class TPublicChannel;
class TSongRecording;
class TVoiceEngine;

// Targets of a velocity link; the property index of the note levels is the target - 1.
enum : int32_t { VelTo_None = 0, VelTo_Velocity = 1, VelTo_Pan = 2, VelTo_ModX = 3, VelTo_ModY = 4 };

struct TKbVelTo {
    int32_t VelTo = VelTo_None;
    TVelMap VelMap;
    std::u16string FileName;
};

// SetVelocity of MIDINoteOn that releases a key held by hold mode 1 when it is pressed again.
inline constexpr int32_t ForcedNoteOff = int32_t(0x80000001);
// Bits of MIDINoteOn's SetNote.
inline constexpr uint32_t NoteHasColorBit = 0x80000000u;  // bits 16..23 carry the colour group
inline constexpr uint32_t NoteUnrecordedBit = 0x40000000u; // played, not recorded

class TKeyboardNotes {
public:
    TKeyboardNotes(TVoiceEngine& Engine, TSongRecording& Recording, TNoteInputLinks& Links);

    // SetVelocity > 0 a note-on, else a note-off with release -SetVelocity.
    void MIDINoteOn(TPublicChannel& Channel, int32_t SetNote, int32_t SetVelocity);
    // A MIDI input device's note on MIDI channel SetChan.
    void MIDINoteOn_Internal(TPublicChannel& Channel, int32_t SetNote, int32_t SetVelocity, int32_t SetChan);
    // 0 off, 1 hold, 2 sostenuto.
    void MIDIHold(TPublicChannel& Channel, int32_t Value);
    void MIDIAllNotesOff(TPublicChannel& Channel);

    // [0] note-on velocities, [1] release velocities.
    std::array<TKbVelTo, 2> KbVelTo;
    bool RecAutoBox = false;  // record the notes of MIDI input devices

private:
    bool RecordingNotes() const;
    void StopOldNotes(TPublicChannel& Channel);
    // False when hold or sostenuto defer the key's note-off.
    bool PassesHold(TPublicChannel& Channel, int32_t Note, int32_t SetVelocity);

    TVoiceEngine& FEngine;
    TSongRecording& FRecording;
    TNoteInputLinks& FLinks;
};
