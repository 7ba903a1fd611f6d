/*
 * Reads MIDI data into the model in two layers. TMidiParser walks the bytes as a state machine,
 * from chunk header to header record or track events, and reports each item through OnEvent with a
 * numeric Kind. LoadFromStream connects that callback to ReadParsedItem, which appends to the
 * newest track, sums delta times in CurrentTime and sends tempo and time signatures to the
 * stream's maps. Item data points into the parser's buffers, so the callback must copy what it
 * keeps.
 */
#include "engine/files/MIDIFileReader.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "Units/base/ClipboardTools.h"
#include "Units/base/Rounding.h"
#include "engine/files/MIDIFileParser.h"

namespace {

// Data bytes that follow a status byte; -1: none, and none are read.
int DataBytesOf(uint8_t Status)
{
    // With -1 the read loop in ReadChannelEvent does not run, as with 0; a running status lowers
    // the count by one more, which is harmless because the loop compares signed numbers.
    if (Status >= 0x80 && Status <= 0xBF) return 2;
    if (Status >= 0xC0 && Status <= 0xDF) return 1;
    if (Status >= 0xE0 && Status <= 0xEF) return 2;
    if (Status == 0xF2) return 2;
    if (Status == 0xF3) return 1;
    if (Status >= 0xF8) return 0;
    return -1;
}

constexpr uint32_t ChunkId(const char (&Id)[5])
{
    return uint32_t(uint8_t(Id[0])) << 24 | uint32_t(uint8_t(Id[1])) << 16 | uint32_t(uint8_t(Id[2])) << 8 |
           uint32_t(uint8_t(Id[3]));
}

} // namespace

// --- the parser ---

void TMidiParser::Parse()
{
    if (!FStream)
        return;
    RunningStatus = 0;
    CurrentInfo = TEventInfo();
    // Stays -1 when no header record is met; the count of finished tracks then never matches and
    // the walk goes on to the end of the data.
    TracksToRead = -1;
    TracksRead = 0;
    FState = TMidiParserState::mpsNormal;
    // The walk reads memory: a memory stream's own bytes, else a copy of the stream.
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(FStream)) {
        // The bytes are used in place, so the stream must not change until the walk ends. Its
        // position is neither used nor moved.
        FBytes = static_cast<const uint8_t*>(Memory->Memory());
        FSize = uint64_t(std::max<int64_t>(Memory->GetSize(), 0));
    } else {
        FStream->SetPosition(0);
        FCopy.resize(size_t(std::max<int64_t>(FStream->GetSize(), 0)));
        FStream->ReadBuffer(FCopy.data(), int64_t(FCopy.size()));
        FBytes = FCopy.data();
        FSize = FCopy.size();
    }
    FPos = 0;
    // Every step either consumes bytes or changes state, so damaged data cannot hold the loop. It
    // ends when fewer than two bytes are left or the announced number of tracks is done.
    while (FPos + 1 < FSize && FState != TMidiParserState::mpsDone)
        ParseStep();
    FCopy.clear();
    FCopy.shrink_to_fit();
    FBytes = nullptr;
    FSize = 0;
}

void TMidiParser::ParseStep()
{
    CurrentInfo.Size = 0;
    CurrentInfo.Kind = 0;
    CurrentInfo.Time = 0;
    CurrentInfo.Status = 0;
    switch (FState) {
    case TMidiParserState::mpsNormal: {
        if (FSize - FPos < 4) {
            ++FPos;
            return;
        }
        const uint32_t Id = ReadDWord();
        if (Id == ChunkId("MThd") || Id == ChunkId("MTrk")) {
            const uint32_t Length = ReadDWord();
            // The length is passed on in the machine's own byte order, and ReadParsedItem copies
            // it back the same way. It does not bound the track: the end-of-track meta event does.
            std::memcpy(FSmall, &Length, sizeof(Length));
            CurrentInfo.Kind = Id == ChunkId("MThd") ? 1 : 3;
            CurrentInfo.Data = FSmall;
            CurrentInfo.Size = sizeof(Length);
            DoEvent();
            FState = Id == ChunkId("MThd") ? TMidiParserState::mpsHeader : TMidiParserState::mpsTrack;
        } else {
            // Skips an unknown chunk. Since C++17 the right side of += is evaluated first, so the
            // length's four bytes are consumed before the jump: a chunk at 14 with length 10 moves
            // from 22 to 32. A jump beyond the data ends the walk.
            FPos += ReadDWord();
        }
        return;
    }
    case TMidiParserState::mpsHeader: {
        // The record is six bytes whatever the chunk's length says.
        const uint16_t Values[3] = {ReadWord(), ReadWord(), ReadWord()};
        // Braced initializers run left to right, which fixes the order as format, track count,
        // division. ReadParsedItem relies on these positions.
        std::memcpy(FSmall, Values, sizeof(Values));
        TracksToRead = Values[1];
        CurrentInfo.Kind = 2;
        CurrentInfo.Data = FSmall;
        CurrentInfo.Size = sizeof(Values);
        DoEvent();
        FState = TMidiParserState::mpsNormal;
        return;
    }
    case TMidiParserState::mpsTrack: ReadTrackEvent(); return;
    default: return;
    }
}

void TMidiParser::ReadTrackEvent()
{
    CurrentInfo.Time = ReadVarLen();
    const uint8_t First = ReadByte();
    if (First == 0xF0) {
        CurrentInfo.Kind = 5;
        ReadData(ReadVarLen());
        DoEvent();
        // A data byte after a SysEx no longer has a status to repeat.
        RunningStatus = 0;
    } else if (First == 0xFF) {
        ReadMetaEvent();
    } else {
        ReadChannelEvent(First);
    }
}

void TMidiParser::ReadMetaEvent()
{
    CurrentInfo.Status = ReadByte();
    CurrentInfo.Kind = 6;
    ReadData(ReadVarLen());
    // The end of a track gets a Kind of its own, which ReadParsedItem ignores, so no event is
    // stored for it. The parser then looks for the next chunk, or stops after the last announced
    // track.
    if (CurrentInfo.Status == 0x2F) {
        CurrentInfo.Kind = 4;
        DoEvent();
        FState = TMidiParserState::mpsNormal;
        if (++TracksRead == TracksToRead)
            FState = TMidiParserState::mpsDone;
    } else {
        DoEvent();
    }
}

void TMidiParser::ReadChannelEvent(uint8_t First)
{
    CurrentInfo.Kind = 7;
    CurrentInfo.Data = FSmall;
    int Wanted;
    // A first byte below 0x80 is already data and repeats the last status. After 90 3C 40, an
    // event starting with 3E puts 3E in FSmall[0] and wants 2 - 1 = 1 more byte.
    if (First & 0x80) {
        CurrentInfo.Status = RunningStatus = First;
        Wanted = DataBytesOf(First);
    } else {
        CurrentInfo.Status = RunningStatus;
        FSmall[0] = First;
        CurrentInfo.Size = 1;
        Wanted = DataBytesOf(RunningStatus) - 1;
    }
    for (int Got = 0; Got < Wanted;) {
        const uint8_t Byte = ReadByte();
        if (Byte >= 0xF8) {
            // A real-time byte may sit anywhere; it is a message of its own.
            TEventInfo RealTime;
            RealTime.Kind = 8;
            RealTime.Data = FSmall;
            RealTime.Status = Byte;
            if (OnEvent)
                OnEvent(*this, RealTime);
            continue;
        }
        FSmall[CurrentInfo.Size++] = Byte;
        ++Got;
    }
    DoEvent();
}

uint8_t TMidiParser::ReadByte()
{
    // Past the end the result is 0, so a message cut off by the end of the data is filled up with
    // zeros and its loop still finishes.
    return FPos < FSize ? FBytes[FPos++] : 0;
}

uint16_t TMidiParser::ReadWord()
{
    // With too few bytes left the position stays where it is and the result is 0; ReadDWord does
    // the same.
    if (FPos >= FSize || FSize - FPos < 2)
        return 0;
    const uint8_t* P = FBytes + FPos;
    FPos += 2;
    return uint16_t(P[0] << 8 | P[1]);
}

uint32_t TMidiParser::ReadDWord()
{
    if (FPos >= FSize || FSize - FPos < 4)
        return 0;
    const uint8_t* P = FBytes + FPos;
    FPos += 4;
    return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3];
}

uint32_t TMidiParser::ReadVarLen()
{
    // Seven bits per byte, highest first, with bit 7 set while more follow: 81 48 gives 1 * 128 +
    // 72 = 200.
    uint8_t Byte = ReadByte();
    uint32_t Value = Byte & 0x7F;
    // No limit on the number of bytes: the value wraps as a 32-bit number.
    while ((Byte & 0x80) && FPos < FSize) {
        Byte = ReadByte();
        Value = Value << 7 | (Byte & 0x7F);
    }
    return Value;
}

void TMidiParser::ReadData(uint32_t Count)
{
    // A length is the file's word only: it never asks for more than what is there.
    const uint64_t Left = FPos < FSize ? FSize - FPos : 0;
    CurrentInfo.Data = FBytes + std::min(FPos, FSize);
    // A length of 100 with 10 bytes left yields 10 bytes and puts the position at the end.
    CurrentInfo.Size = uint32_t(std::min<uint64_t>(Count, Left));
    FPos += CurrentInfo.Size;
}

void TMidiParser::DoEvent()
{
    if (OnEvent)
        OnEvent(*this, CurrentInfo);
}

// --- loading the model ---

namespace {

uint32_t BigEndianValue(const TEventInfo& Info)
{
    // Takes whatever length the event has: 07 A1 20 gives 500000. Beyond four bytes only the last
    // four remain in the value.
    uint32_t Value = 0;
    for (uint32_t I = 0; I < Info.Size; ++I)
        Value = Value << 8 | Info.Data[I];
    return Value;
}

void ReadMeta(TMidiStream& Stream, TMidiTrack& Track, const TEventInfo& Info, int32_t Time)
{
    const std::string Text(reinterpret_cast<const char*>(Info.Data), Info.Size);
    switch (Info.Status) {
    // Names go to the track's fields and make no event; a later one replaces an earlier one.
    case 3: Track.FName = Text; return;
    case 4: Track.FInstrument = Text; return;
    case 6: {
        auto* Marker = static_cast<TMarkerEvent*>(Track.AddEvent(mekMarker));
        Marker->SetTime(Time);
        Marker->FName = Text;
        return;
    }
    case 0x51: {
        // A tempo of 0 microseconds a quarter means nothing: no entry.
        const uint32_t MicrosecondsPerQuarter = BigEndianValue(Info);
        if (MicrosecondsPerQuarter == 0)
            return;
        TMIDTempo* Tempo = Stream.TempoMap().InsertByTime(Time);
        // Microseconds per quarter become whole beats per minute: 500000 gives 120. Fractions are
        // lost to rounding.
        Tempo->Tempo = int32_t(Round(60000000.0 / MicrosecondsPerQuarter));
        return;
    }
    case 0x58: {
        // At tick 0 this finds the constructor's 4/4 entry and overwrites it. The file stores the
        // denominator as a power of two, so data 6, 3 becomes 6/8.
        TMIDTimeSig* Sig = Stream.TimeSigMap().InsertByTime(Time);
        if (Info.Size > 3) {
            Sig->Numerator = Info.Data[0];
            // 2^7 is the largest note value the byte holds.
            Sig->Denominator = uint8_t(1u << std::min<uint8_t>(Info.Data[1], 7));
            Sig->Clocks = Info.Data[2];
            Sig->Num32ndsPerQuarter = Info.Data[3];
        }
        return;
    }
    default: {
        auto* Meta = static_cast<TMidiFileEvent*>(Track.AddEvent(mekMidiFileEvent));
        Meta->SetTime(Time);
        Meta->FStatus = Info.Status;
        Meta->FData.assign(Info.Data, Info.Data + Info.Size);
        return;
    }
    }
}

void ReadParsedItem(TMidiStream& Stream, const TEventInfo& Info)
{
    if (Info.Kind == 2) {
        uint16_t Values[3];
        std::memcpy(Values, Info.Data, sizeof(Values));
        Stream.FFormat = Values[0];
        Stream.FDivision = Values[2];
        return;
    }
    if (Info.Kind == 3) {
        uint32_t Length;
        std::memcpy(&Length, Info.Data, sizeof(Length));
        // Later items go to the last track, so a new track must be added before its events arrive.
        // Its time starts again at 0.
        Stream.AddTrack()->FByteSize = int32_t(Length);
        Stream.CurrentTime = 0;
        return;
    }
    // Kinds 1 and 4 carry nothing for the model, and events need a track to go to.
    if (Info.Kind < 5 || Info.Kind > 8 || Stream.TrackCount() == 0)
        return;
    TMidiTrack& Track = *Stream.Tracks(Stream.TrackCount() - 1);
    if (Info.Kind == 8) {
        auto* Event = static_cast<TChannelEvent*>(Track.AddEvent(mekMidiEvent));
        Event->SetTime(Stream.CurrentTime);
        // A real-time status is kept whole, with channel 0, because its low bits are part of the
        // message. It adds no delta to CurrentTime.
        Event->FStatus = Info.Status;
        Event->FSize = 0;
        return;
    }
    // Ticks add up as 32-bit numbers do: past the largest they wrap.
    Stream.CurrentTime = int32_t(uint32_t(Stream.CurrentTime) + Info.Time);
    const int32_t Time = Stream.CurrentTime;
    if (Info.Kind == 5) {
        auto* SysEx = static_cast<TSysExEvent*>(Track.AddEvent(mekSysExEvent));
        SysEx->SetTime(Time);
        SysEx->FData.assign(Info.Data, Info.Data + Info.Size);
    } else if (Info.Kind == 6) {
        ReadMeta(Stream, Track, Info, Time);
    } else {
        auto* Event = static_cast<TChannelEvent*>(Track.AddEvent(mekMidiEvent));
        Event->SetTime(Time);
        // System messages are split the same way: F2 becomes status F0 with channel 2, so both
        // fields are needed to rebuild the byte.
        Event->FStatus = Info.Status & 0xF0;
        Event->FChannel = Info.Status & 0x0F;
        if (Info.Size >= 1)
            Event->FData1 = Info.Data[0];
        if (Info.Size >= 2)
            Event->FData2 = Info.Data[1];
        Event->FSize = uint8_t(Info.Size);
    }
}

} // namespace

void TMidiStream::LoadFromStream(TStream& Stream)
{
    ClearTracks();
    TMidiParser Parser(&Stream);
    Parser.OnEvent = [this](TMidiParser&, const TEventInfo& Info) { ReadParsedItem(*this, Info); };
    Parser.Parse();
    // A format-1 file's first track carries the tempo map. Once that is in the maps, a first track
    // with nothing else in it is not one of the song's tracks: written back it is the tempo track
    // again, so a file keeps its tracks however often it is read and written.
    if (FFormat == 1 && !FTracks.empty()) {
        // Tempo and time-signature items never became events, so a count of 0 also holds for a
        // track that had them.
        const TMidiTrack& First = *FTracks.front();
        if (First.EventCount() == 0 && First.FName.empty() && First.FInstrument.empty())
            FTracks.erase(FTracks.begin());
    }
}

void TMidiStream::LoadFromFile(const std::u16string& FileName)
{
    TMemoryStream Memory;
    // A file that cannot be read raises here, before LoadFromStream clears the tracks, so the old
    // ones remain.
    Memory.LoadFromFile(FileName);
    LoadFromStream(Memory);
}

void TMidiStream::LoadFromClipboardFormat()
{
    ClearTracks();
    try {
        TMemoryStream Memory;
        ReadClipboardToStream(MidiClipboardFormat(), Memory);
        LoadFromStream(Memory);
    } catch (const std::exception&) {
        // Drops tracks loaded before the failure. Map entries already made stay, and the caller
        // learns of the failure only from the empty track list.
        ClearTracks();
    }
}

UINT MidiClipboardFormat()
{
    // Registered on the first call only; later calls return the same number.
    static const UINT Format = RegisterClipboardFormat(u"Standard MIDI File");
    return Format;
}
