/*
 * Turns a channel's notes into a MIDI stream in memory, then saves it to a stream or a file. Both
 * entry points share one builder, which writes the tempo and time signature, sorts the notes by
 * colour into tracks made on first use, and adds an on and an off for each note. The tracks are
 * put in time order last, since a long note's off is added before the ons of later notes.
 */
#include "engine/channels/NoteChannelMIDIFile.h"

#include <algorithm>
#include <array>

#include "Units/base/Rounding.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/files/MIDIFileParser.h"

namespace {

constexpr int32_t ColorTracks = 16;

// Keeps a value within the seven bits of a MIDI data byte: -5 becomes 0 and 130 becomes 127.
uint8_t DataByte(int64_t Value) { return uint8_t(std::clamp<int64_t>(Value, 0, 127)); }

void AddNoteMessage(TMidiTrack& Track, int32_t Time, uint8_t Status, uint8_t Channel, uint8_t Note, uint8_t Velocity)
{
    // The cast relies on mekMidiEvent making a TChannelEvent.
    auto* Event = static_cast<TChannelEvent*>(Track.AddEvent(mekMidiEvent));
    Event->SetTime(Time);
    Event->FStatus = Status;
    Event->FChannel = Channel;
    Event->FData1 = Note;
    Event->FData2 = Velocity;
    Event->FSize = 2;
}

void AddConductorData(TMidiStream& Midi, double Tempo, int32_t BeatsPerBarArg, int32_t StepsPerBeatArg)
{
    Midi.TempoMap().InsertByTime(0)->Tempo = int32_t(Round(Tempo));
    TMIDTimeSig* Sig = Midi.TimeSigMap().InsertByTime(0);
    Sig->Numerator = uint8_t(BeatsPerBarArg);
    // Steps are sixteenths of a whole note: 4 steps per beat give a denominator of 4, and 2 give
    // 8. Zero steps would divide by zero and count as 4.
    Sig->Denominator = uint8_t(StepsPerBeatArg == 0 ? 16 / 4 : Round(16.0 / StepsPerBeatArg));
    // The usual MIDI values: a metronome click every 24 clocks, which is a quarter note, and eight
    // 32nds to the quarter.
    Sig->Clocks = 24;
    Sig->Num32ndsPerQuarter = 8;
}

// Fills Midi with the channel's notes; true when at least one was added.
bool BuildNoteFile(TMidiStream& Midi, const TRecChannel* RecChan, int32_t BaseID, double Tempo, int32_t Division,
                   const std::string& TrackName, int32_t BeatsPerBarArg, int32_t StepsPerBeatArg)
{
    Midi.FFormat = 1;
    Midi.FDivision = Division;
    AddConductorData(Midi, Tempo, BeatsPerBarArg, StepsPerBeatArg);
    // A null channel or one of another kind ends here, with the conductor data already in Midi.
    const auto* Notes = dynamic_cast<const TNoteRecChannel*>(RecChan);
    if (!Notes)
        return false;
    std::array<TMidiTrack*, ColorTracks> ColorTrack{};
    bool Written = false;
    for (int32_t I = 0; I < Notes->Count(); ++I) {
        const TNoteEvent& Note = Notes->Note(I);
        // A BaseID of 64 takes the IDs 64..95. The sum is 64-bit so that a BaseID near the top of
        // the range cannot overflow.
        if (Note.ID < BaseID || int64_t(Note.ID) > int64_t(BaseID) + 31)
            continue;
        const uint8_t Color = Note.Color();
        // A reference into the array, so that the new track is found again by the next note of
        // this colour. Tracks follow the order in which colours first appear.
        TMidiTrack*& Track = ColorTrack[Color];
        if (!Track) {
            Track = Midi.AddTrack();
            Track->FName = TrackName + " " + std::to_string(Color + 1);
        }
        // Notes the model allows above 127, or pitched below 0, would corrupt the file as data bytes.
        const uint8_t Key = DataByte(Note.NoteNum + Round((Note.PitchOfs - 120) / 10.0));
        // A held note's end stays at the last tick instead of wrapping ahead of its start.
        const int32_t OffTime = int32_t(std::min<int64_t>(int64_t(Note.Time) + Note.Length, INT32_MAX));
        AddNoteMessage(*Track, Note.Time, 0x90, Color, Key, DataByte(Note.Levels.Velocity));
        AddNoteMessage(*Track, OffTime, 0x80, Color, Key, DataByte(Note.Release));
        Written = true;
    }
    // Stable, so that a zero-length note's off stays after its on.
    for (int32_t I = 0; I < Midi.TrackCount(); ++I)
        Midi.Tracks(I)->SortEventsByTime();
    return Written;
}

} // namespace

bool WriteNoteChannelAsMIDI(TStream& Stream, const TRecChannel* RecChan, int32_t BaseID, double Tempo,
                            int32_t Division, const std::string& TrackName, int32_t BeatsPerBarArg,
                            int32_t StepsPerBeatArg)
{
    TMidiStream Midi;
    // The stream is written even without notes and then holds only the conductor data. Exceptions
    // pass on to the caller.
    const bool Written =
        BuildNoteFile(Midi, RecChan, BaseID, Tempo, Division, TrackName, BeatsPerBarArg, StepsPerBeatArg);
    Midi.SaveToStream(Stream, true);
    return Written;
}

bool SaveNoteChannelAsMIDIFile(const std::u16string& FileName, const TRecChannel* RecChan, int32_t BaseID,
                               double Tempo, int32_t Division, const std::string& TrackName, int32_t BeatsPerBarArg,
                               int32_t StepsPerBeatArg, bool Force)
{
    try {
        TMidiStream Midi;
        const bool Written =
            BuildNoteFile(Midi, RecChan, BaseID, Tempo, Division, TrackName, BeatsPerBarArg, StepsPerBeatArg);
        // With Force the file can be saved and the result still be false, as it tells whether
        // notes were written.
        if (Written || Force)
            Midi.SaveToFile(FileName, true);
        return Written;
    } catch (...) {
        return false;
    }
}
