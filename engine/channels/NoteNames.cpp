#include "engine/channels/NoteNames.h"

const char16_t* const NoteNames[12] = {u"C", u"C#", u"D", u"D#", u"E", u"F", u"F#", u"G", u"G#", u"A", u"A#", u"B"};

std::u16string NoteNameWithOctave(int32_t Note)
{
    // Offset so that the division rounds down for the notes below 0 too.
    const int32_t Octave = (Note + 1200) / 12 - 100;
    const std::string Number = std::to_string(Octave);
    return NoteNames[Note - Octave * 12] + std::u16string(Number.begin(), Number.end());
}
