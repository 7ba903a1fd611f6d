/*
 * Turns arpeggio settings into a table of steps, one full cycle long. ReserveArpTable works out
 * the longest cycle and makes room for it; BuildArpTable later fills the table without growing it.
 * Both use the same length calculation, and the builder maps each step number through the
 * direction to a note and an octave.
 */
#include "engine/channels/ArpTable.h"

#include <algorithm>

namespace {

// A chord past the list (or any chord of an empty list) plays its root alone.
const TChord* FindChord(const TChordList& Chords, int32_t Kind)
{
    return Kind >= 1 && size_t(Kind) <= Chords.size() ? &Chords[size_t(Kind) - 1] : nullptr;
}

int32_t ChordNoteCount(const TChordList& Chords, int32_t Kind)
{
    const TChord* Chord = FindChord(Chords, Kind);
    return Chord ? int32_t(Chord->size()) + 1 : 1;
}

// Range and repeat as the settings allow them; a stored value beyond is taken at the limit.
int32_t RangeOf(const TArpSettings& Settings) { return std::min(Settings.Range, MaxArpRange); }
int32_t RepeatOf(const TArpSettings& Settings) { return std::min(Settings.Repeat, MaxArpRepeat); }

int64_t StepsOneWay(const TArpSettings& Settings, int32_t NotesPerChord)
{
    // Range 0 still counts as one pass. Range 2 with 3 notes and repeat 2 gives 12 steps.
    return int64_t(std::max(1, RangeOf(Settings))) * NotesPerChord * RepeatOf(Settings);
}

int64_t TableLength(int32_t Dir, int64_t R)
{
    // For R = 4, up-down plays 0 1 2 3 2 1, which is 6 steps, as the end notes are not doubled;
    // the repeated form plays 0 1 2 3 3 2 1 0, which is 8.
    if (R > 1 && Dir == ArpDir_UpDown)
        return 2 * R - 2;
    if (R > 1 && Dir == ArpDir_UpDownRepeated)
        return 2 * R;
    return std::max<int64_t>(R, 0);
}

int64_t StepIndex(int32_t Dir, int64_t R, int64_t I)
{
    if (R < 2)
        return I;
    switch (Dir) {
    case ArpDir_Down:
        return R - I - 1;
    case ArpDir_UpDown:
        return I < R ? I : 2 * R - I - 2;
    case ArpDir_UpDownRepeated:
        return I < R ? I : 2 * R - I - 1;
    default:
        return I;
    }
}

float ChordPitch(const TChord* Chord, int32_t Note)
{
    int32_t Semitones = 0;
    // Intervals add up: with {4, 3}, note 2 is 7 semitones above the root, so 700.
    for (int32_t J = 0; Chord && J < Note; ++J)
        Semitones += (*Chord)[size_t(J)];
    return float(Semitones * 100);
}

}

void ReserveArpTable(TColorParams& Group, const TArpSettings& Settings, const TChordList& Chords)
{
    int32_t MostNotes = 1;
    if (Settings.Chord > 0)
        MostNotes = ChordNoteCount(Chords, Settings.Chord);
    else if (Settings.Chord < 0)
        MostNotes = std::max(MaxHeldVoices, ChordNoteCount(Chords, 1));
    Group.ArpTable.reserve(size_t(TableLength(Settings.Dir, StepsOneWay(Settings, MostNotes))));
}

void BuildArpTable(TColorParams& Group, const TArpSettings& Settings, const TChordList& Chords)
{
    Group.ArpTable.clear();
    int32_t Kind = Settings.Chord;
    int32_t N = 1;
    if (Kind < 0) {
        N = int32_t(Group.HeldVoices.size());
        // With no key held the first chord of the list is played instead, and ArpChordKind records
        // 1, not the negative setting.
        if (N == 0) {
            Kind = 1;
            N = ChordNoteCount(Chords, Kind);
        }
    } else if (Kind > 0)
        N = ChordNoteCount(Chords, Kind);
    Group.ArpChordKind = Kind;

    const TChord* Chord = Kind > 0 ? FindChord(Chords, Kind) : nullptr;
    const int64_t S = int64_t(N) * RepeatOf(Settings);
    const int64_t R = StepsOneWay(Settings, N);
    // push_back does not check the room, so a cycle longer than the reserve is cut short here.
    const int64_t Length = std::min<int64_t>(TableLength(Settings.Dir, R), int64_t(Group.ArpTable.capacity()));
    for (int64_t I = 0; I < Length; ++I) {
        const int64_t X = StepIndex(Settings.Dir, R, I);
        // With 3 notes and repeat 2, S is 6: step 7 gives octave 1 and note 1.
        int64_t Octave = X / S;
        const int32_t K = int32_t((X % S) % N);
        // Range 0 raises each note by its own index in octaves, at most 5.
        if (RangeOf(Settings) == 0)
            Octave += std::min(K, MaxSpreadOctaves);
        TLevelParams Entry{};
        if (Kind < 0)
            Entry = Group.HeldVoices[size_t(K)]->InitLevels();
        else
            Entry.Pitch = ChordPitch(Chord, K);
        Entry.Pitch += float(Octave * 1200);
        Group.ArpTable.push_back(Entry);
    }
    Group.Stale = 0;
}

void DoMonoSlide(TColorParams& Group, int32_t Ticks)
{
    if (!Group.MonoVoice || Group.HeldVoices.empty())
        return;
    Group.MonoVoice->Reactivate();
    Group.MonoVoice->SlideTo(Group.HeldVoices.back()->OrgLevels(), Ticks);
}
