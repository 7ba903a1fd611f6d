#pragma once
// Byte builders, a text form of the model, and the independent MIDI tools (midicsv, csvmidi,
// mido) for the MIDI file tests.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files/MIDIFileParser.h"
#include "engine/files/tests/ByteTesting.h"

namespace vnmidi {

using Bytes = std::vector<uint8_t>;

Bytes Header(uint16_t Format, uint16_t Tracks, uint16_t Division, uint32_t Length = 6);
// "MTrk", the length, the events, then End of Track unless told otherwise.
Bytes Track(const Bytes& Events, bool EndOfTrack = true);

void Load(TMidiStream& Stream, const Bytes& File);
Bytes Save(TMidiStream& Stream, bool Sort);

// One line each for format and division, tempo and time-signature entries, and every track
// with its name, instrument and events (time and bytes in hex).
std::string Describe(TMidiStream& Stream);

// A file as a tool lists it: per track, each event's absolute time and bytes (status and
// data; F0 and the SysEx data; FF, the type and the meta data), End of Track left out.
struct TListedEvent {
    int64_t Time;
    Bytes Raw;
};
struct TListing {
    int Format = -1;
    int Division = 0;
    std::vector<std::vector<TListedEvent>> Tracks;
};
// The model that a listing should load to, by the reading rules written out independently.
void BuildFromListing(TMidiStream& Stream, const TListing& Listing);

// --- the tools ---
std::string TempFolder(); // made fresh, removed at exit
void WriteFile(const std::string& Path, const Bytes& Data);
void WriteText(const std::string& Path, const std::string& Text);
Bytes ReadFile(const std::string& Path);
bool Run(const std::string& Command);
// The names of the tools in the list that are not installed; "mido" asks for python3-mido.
TListing MidicsvListing(const std::string& File);
TListing MidoListing(const std::string& File);

} // namespace vnmidi

