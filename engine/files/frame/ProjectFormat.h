#pragma once
// The frame of every project, state and score stream: a header chunk "VNhd" (length 6: format
// word, channel count, PPQ) and a data chunk "VNdt" whose body is tagged events. The writer
// starts in 8-bit text, writes the version event first and then switches to UTF-16; the reader
// follows the version it meets.
#include <cstdint>
#include <string>

#include "Units/base/FileTools.h"

class TStream;

enum TStreamFormat : uint16_t {
    sfProject = 0,
    sfNoteEvents = 16,
    sfCtrlEvents = 24,
    sfChannel = 32,
    sfPlugin = 48,
    sfFXTrack = 64,
};

// Event ids the frame and the plugin state files use.
constexpr uint8_t ID_Version = 199;
constexpr uint8_t ID_PluginDefName = 201;
constexpr uint8_t ID_Name = 203;
constexpr uint8_t ID_PluginInfo = 212;
constexpr uint8_t ID_PluginState = 213;

constexpr int32_t StreamHeaderSize = 22; // both chunk headers and the 6-byte header body
// A stream version a.b.c as the frame reads it.
constexpr int32_t StateVersion(int32_t A, int32_t B, int32_t C) { return A * 1000000 + B * 1000 + C; }

// Streams of later versions hold their texts in UTF-16.
constexpr int32_t LastAnsiTextVersion = 11005004; // 11.5.4

// Writes into a seekable stream: the header and a placeholder for the data chunk's header at
// construction, the events through the handler, then Finish patches the data chunk's header.
class TStreamFrameWriter : public TEventsHandler_Write {
public:
    TStreamFrameWriter(TStream& Target, TStreamFormat Format, int32_t ChanCount, int32_t PPQ);
    // The version event, always in 8-bit text; every later text is UTF-16.
    void WriteVersion(const std::u16string& VersionText);
    // Leaves the stream just after the data length, not at the end of the events.
    void Finish();

    const int64_t DataChunkPos; // where "VNdt" goes
};

enum class TFrameItem {
    Event,    // ItemID, ItemSize and ItemData describe it; FPos is at its value
    End,      // fewer than two bytes left
    CutShort, // an event runs past the end of the data
};

// Reads the rest of a stream into memory and walks the frame in place.
class TStreamFrameReader : public TEventsHandler_Read {
public:
    explicit TStreamFrameReader(TStream& Source);

    // At least 22 bytes starting with "VNhd": fills Format, ChanCount and PPQ.
    bool ReadHeaderChunk();
    // "VNdt" at 8 + the stored header length: moves to the events and sets GoalPos.
    bool EnterDataChunk();
    // Moves past the current event (after a version event, into that version's text mode) and
    // decodes the next one. Bytes after the data chunk are read as events too. Handlers leave
    // FPos alone.
    TFrameItem Next();

    uint16_t Format = 0;
    uint16_t ChanCount = 0;
    uint16_t PPQ = 0;
    // Of the last version event met; 0 until then.
    std::u16string VersionText;
    int32_t Version = 0;

private:
    bool FInEvent = false;
};
