#pragma once
// Writes the chunks and events of a Standard MIDI File, in order, under a small state machine:
// header, then tracks, each started, filled and ended. Running status is never used.
#include <cstddef>
#include <cstdint>

#include "engine/files/MIDIFileEvents.h"
#include "engine/files/MIDIFileReader.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"

class EMidiWriterException : public Exception { using Exception::Exception; };
class EMidiWriterWrongState : public EMidiWriterException {
public:
    EMidiWriterWrongState() : EMidiWriterException(u"The writer has the wrong state for this operation") {}
};
class EMidiWriterUnknownEvent : public EMidiWriterException {
public:
    EMidiWriterUnknownEvent() : EMidiWriterException(u"An attempt to write an invalid event has been made") {}
};

class TMidiWriter {
public:
    explicit TMidiWriter(TStream& Stream) : FStream(Stream) {}

    void WriteHeader(uint16_t aFormat, uint16_t aTrackCount, uint16_t Division);
    void StartTrack();
    // At the event's time; an event earlier than the one before goes at that one's time.
    void WriteEvent(const TMidiEvent& Event);
    void EndTrack();

    TMidiParserState State() const { return FState; }
    uint16_t Format() const { return FFormat; }
    uint16_t TrackCount() const { return FTrackCount; }

private:
    void Require(TMidiParserState A, TMidiParserState B) const;
    void WriteBytes(const void* Data, size_t Size);
    void WriteByte(uint8_t Value) { WriteBytes(&Value, 1); }
    void WriteBigEndian(uint32_t Value, int Bytes);
    void WriteVarLen(uint32_t Value);
    void WriteBlock(const void* Data, size_t Size); // its length, then its bytes
    void WriteDelta(int32_t Time);

    int64_t TrackStartPos = 0;
    int64_t TrackLengthPos = 0;
    int32_t PreviousEventTime = 0;
    TStream& FStream;
    TMidiParserState FState = TMidiParserState::mpsEmpty;
    uint16_t FFormat = 0xFFFF;
    uint16_t FTrackCount = 0;
};
