#pragma once
// One channel's piano-roll notes as a Standard MIDI File (format 1): a conductor track, then a
// track per note colour, each on the MIDI channel of its colour. Used by the piano roll's MIDI
// copy and save and by the score export.
#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"

class TRecChannel;

// Writes the notes whose ID lies in BaseID..BaseID + 31; true when at least one was written.
// RecChan must be a note channel, else nothing is written. Tempo in BPM, Division in ticks per
// quarter note, TrackName an 8-bit text; the time signature is BeatsPerBarArg over
// 16 / StepsPerBeatArg.
bool WriteNoteChannelAsMIDI(TStream& Stream, const TRecChannel* RecChan, int32_t BaseID, double Tempo,
                            int32_t Division, const std::string& TrackName, int32_t BeatsPerBarArg,
                            int32_t StepsPerBeatArg);

// The same into FileName, saved only when notes were written or Force is set. False also when
// the file could not be saved; the old file is then kept.
bool SaveNoteChannelAsMIDIFile(const std::u16string& FileName, const TRecChannel* RecChan, int32_t BaseID,
                               double Tempo, int32_t Division, const std::string& TrackName, int32_t BeatsPerBarArg,
                               int32_t StepsPerBeatArg, bool Force);
