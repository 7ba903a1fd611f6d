#pragma once
// The program's one model of a Standard MIDI File: its format, time division, tracks of events
// and the tempo and time-signature maps. Every MIDI file opened, pasted, rendered or exported
// passes through it. Reading is in MIDIFileReader.cpp, writing in MIDIFileWriter.cpp.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/files/MIDIFileEvents.h"
#include "engine/files/MIDIFileLists.h"
#include "platform/vcl/Classes.h"
#include "platform/win/WinTypes.h"

class TMidiStream;

class TMidiTrack {
public:
    explicit TMidiTrack(TMidiStream* SetStream) : FStream(SetStream) {}
    TMidiTrack(const TMidiTrack&) = delete;
    TMidiTrack& operator=(const TMidiTrack&) = delete;

    TMidiStream* Stream() const { return FStream; }
    // A new event of the kind's class at the time of the track's last event (0 when empty);
    // nothing for mekSpecificEvent.
    TMidiEvent* AddEvent(TMidiEventKind Kind);
    // Name, instrument, copies of every event and Tag; not the byte size.
    void Assign(const TMidiTrack& Source);
    void ClearEvents();
    void SortEventsByTime(); // stable: events at equal times keep their order
    TMidiEvent* Events(int32_t Index) const { return FEvents[size_t(Index)].get(); }
    int32_t EventCount() const { return int32_t(FEvents.size()); }

    int32_t FByteSize = 0;   // the chunk length as read; informational only
    std::string FName;       // 8-bit texts, one character per byte
    std::string FInstrument;
    int32_t Tag = 0;         // free for callers

private:
    TMidiStream* FStream;
    std::vector<std::unique_ptr<TMidiEvent>> FEvents;
};

class TMidiStream {
public:
    // No tracks, no tempo entries, and 4/4 at tick 0 with 24 clocks and 8 32nds a quarter.
    TMidiStream();
    TMidiStream(const TMidiStream&) = delete;
    TMidiStream& operator=(const TMidiStream&) = delete;

    TMidiTrack* AddTrack();
    void ClearTracks(); // the maps stay
    TMidiTrack* Tracks(int32_t Index) const { return FTracks[size_t(Index)].get(); }
    int32_t TrackCount() const { return int32_t(FTracks.size()); }
    TMidTempoList& TempoMap() { return FTempoMap; }
    TMidTimeSigList& TimeSigMap() { return FTimeSigMap; }

    // Replace the tracks by the file's; the maps keep entries the file does not set. In format 1
    // a first track that held only tempo and time-signature entries is not kept as a track.
    // Files and streams that cannot be read raise; damaged data loads as far as it goes.
    void LoadFromFile(const std::u16string& FileName);
    void LoadFromStream(TStream& Stream);
    // Leaves no tracks when the clipboard has no MIDI data or reading it fails.
    void LoadFromClipboardFormat();

    // Writes the model; in format 1 a tempo track goes first. Sorting writes each track's
    // events in time order and leaves the model's order as it is.
    void SaveToStream(TStream& Stream, bool SortEventsFirst);
    // Keeps the old file and raises when the save cannot complete.
    void SaveToFile(const std::u16string& FileName, bool SortEventsFirst);

    int32_t CurrentTime = 0; // the running time of the track being read
    int32_t FFormat = 0;
    int32_t FDivision = 0;   // ticks per quarter note
    // Taken only by a caller that appends events from another thread (plugin MIDI output
    // captured while rendering); the stream's own operations never take it.
    std::mutex FLock;

private:
    std::vector<std::unique_ptr<TMidiTrack>> FTracks;
    TMidTempoList FTempoMap;
    TMidTimeSigList FTimeSigMap;
};

// The registered clipboard format "Standard MIDI File".
UINT MidiClipboardFormat();
