#pragma once
// The engine's names of the twelve notes, and a note's name with its octave (note 60 is "C5").
#include <cstdint>
#include <string>

extern const char16_t* const NoteNames[12];

std::u16string NoteNameWithOctave(int32_t Note);
