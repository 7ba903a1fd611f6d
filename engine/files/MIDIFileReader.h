#pragma once
// Walks the bytes of a Standard MIDI File and reports each chunk header, the header record
// and every track event. Tolerant: unknown chunks are skipped, running status and real-time
// bytes inside messages are understood, reads past the end yield zeros, and the walk stops
// after the number of tracks the header announces.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/Classes.h"

enum class TMidiParserState { mpsEmpty, mpsNormal, mpsHeader, mpsTrack, mpsEvent, mpsDone };

// Kind: 1 "MThd" (Data: its length, host order), 2 the header record (format, track count,
// division: three host-order 16-bit values), 3 "MTrk" (its length), 4 End of Track, 5 SysEx
// (the bytes after 0xF0), 6 another meta event (Status: the type), 7 a channel or system
// message (Status: the status in effect), 8 a byte 0xF8-0xFF met among a message's data bytes
// (Status: the byte). Data is valid during the report only.
struct TEventInfo {
    uint16_t Kind = 0;
    const uint8_t* Data = nullptr;
    uint32_t Size = 0;
    uint32_t Time = 0; // delta ticks
    uint8_t Status = 0;
};

class TMidiParser;
using TMidiParserEvent = std::function<void(TMidiParser& Sender, const TEventInfo& Info)>;

class TMidiParser {
public:
    explicit TMidiParser(TStream* aStream) : FStream(aStream) {}

    // Parses the whole stream from its start; nothing without a stream.
    void Parse();
    TMidiParserState State() const { return FState; }

    TMidiParserEvent OnEvent;

private:
    void ParseStep();
    void ReadTrackEvent();
    void ReadMetaEvent();
    void ReadChannelEvent(uint8_t First);
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDWord();
    uint32_t ReadVarLen();
    // The next Count bytes, cut at the end of the data; sets Data and Size.
    void ReadData(uint32_t Count);
    void DoEvent();

    TStream* FStream;
    TMidiParserState FState = TMidiParserState::mpsEmpty;
    int32_t TracksRead = 0;
    int32_t TracksToRead = -1;
    TEventInfo CurrentInfo;
    uint8_t RunningStatus = 0;

    std::vector<uint8_t> FCopy; // the stream's bytes when it is not in memory
    const uint8_t* FBytes = nullptr;
    uint64_t FSize = 0;
    uint64_t FPos = 0;
    uint8_t FSmall[6] = {}; // header values and a message's data bytes
};
