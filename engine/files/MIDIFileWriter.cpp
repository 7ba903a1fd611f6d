/*
 * Turns a TMidiStream into the bytes of a Standard MIDI File. SaveToFile builds the file in memory
 * through SaveToStream, which writes the header and hands each track to WriteTrack; that drives a
 * TMidiWriter through StartTrack, WriteEvent and EndTrack. The writer's FState enforces this
 * order, and a call out of turn throws. The target stream must be seekable, because a track's
 * length is known only at its end and is filled in then. The tempo and time signature maps become
 * meta events in a temporary track, so saving leaves the model as it was.
 */
#include "engine/files/MIDIFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Units/base/Rounding.h"
#include "engine/files/MIDIFileParser.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

// --- the writer ---

void TMidiWriter::Require(TMidiParserState A, TMidiParserState B) const
{
    // A caller that allows a single state passes it as both A and B.
    if (FState != A && FState != B)
        throw EMidiWriterWrongState();
}

void TMidiWriter::WriteBytes(const void* Data, size_t Size) { FStream.WriteBuffer(Data, int64_t(Size)); }

// Most significant byte first, as the format wants; Bytes is 1 to 4. With Value 480 (0x01E0) and
// Bytes 2, the shift by 8 gives 01 and the shift by 0 gives E0.
void TMidiWriter::WriteBigEndian(uint32_t Value, int Bytes)
{
    uint8_t Buffer[4];
    for (int I = 0; I < Bytes; ++I)
        Buffer[I] = uint8_t(Value >> (8 * (Bytes - 1 - I)));
    WriteBytes(Buffer, size_t(Bytes));
}

// Seven bits a byte, the high bit set on all but the last byte. The buffer fills from its end, so
// the lowest bits land last: 200 puts 0x48 in Buffer[4], then 0x81 in Buffer[3], and 81 48 is
// written. Five bytes hold any 32-bit value, and the do loop still writes one byte for zero.
void TMidiWriter::WriteVarLen(uint32_t Value)
{
    uint8_t Buffer[5];
    int Count = 0;
    do {
        Buffer[4 - Count] = uint8_t(Value & 0x7F) | (Count ? 0x80 : 0);
        Value >>= 7;
        ++Count;
    } while (Value);
    WriteBytes(Buffer + 5 - Count, size_t(Count));
}

void TMidiWriter::WriteBlock(const void* Data, size_t Size)
{
    WriteVarLen(uint32_t(Size));
    WriteBytes(Data, Size);
}

// Stores the distance from the event before. Times 100, 80, 120 give 100, 0, 20: for the 80 the
// delta is cut to 0 and PreviousEventTime stays at 100. The subtraction is done in 64 bits so that
// distant times cannot overflow.
void TMidiWriter::WriteDelta(int32_t Time)
{
    const int64_t Delta = std::max<int64_t>(int64_t(Time) - PreviousEventTime, 0);
    WriteVarLen(uint32_t(Delta));
    PreviousEventTime = int32_t(PreviousEventTime + Delta);
}

void TMidiWriter::WriteHeader(uint16_t aFormat, uint16_t aTrackCount, uint16_t Division)
{
    // The state is mpsEmpty only before the first header, so a second one throws.
    Require(TMidiParserState::mpsEmpty, TMidiParserState::mpsEmpty);
    WriteBytes("MThd", 4);
    WriteBigEndian(6, 4);
    WriteBigEndian(aFormat, 2);
    WriteBigEndian(aTrackCount, 2);
    WriteBigEndian(Division, 2);
    FFormat = aFormat;
    FTrackCount = aTrackCount;
    FState = TMidiParserState::mpsHeader;
}

void TMidiWriter::StartTrack()
{
    // The first track follows the header, later ones the mpsNormal that EndTrack leaves.
    Require(TMidiParserState::mpsHeader, TMidiParserState::mpsNormal);
    WriteBytes("MTrk", 4);
    TrackLengthPos = FStream.GetPosition();
    // A placeholder for the length. EndTrack overwrites it, counting from TrackStartPos, just
    // behind these four bytes.
    WriteBigEndian(0, 4);
    TrackStartPos = FStream.GetPosition();
    // Deltas count from zero again in each track.
    PreviousEventTime = 0;
    FState = TMidiParserState::mpsTrack;
}

void TMidiWriter::WriteEvent(const TMidiEvent& Event)
{
    Require(TMidiParserState::mpsTrack, TMidiParserState::mpsTrack);
    switch (Event.Kind()) {
    case mekMidiEvent: {
        const auto& E = static_cast<const TChannelEvent&>(Event);
        WriteDelta(E.Time());
        // The channel is merged into the status byte: 0x90 on channel 3 becomes 0x93. FSize counts
        // data bytes only, so the write below is one to three bytes long.
        const uint8_t Bytes[3] = {uint8_t(E.FStatus | E.FChannel), E.FData1, E.FData2};
        WriteBytes(Bytes, 1 + std::min<size_t>(E.FSize, 2));
        return;
    }
    case mekMidiFileEvent: {
        const auto& E = static_cast<const TMidiFileEvent&>(Event);
        WriteDelta(E.Time());
        WriteByte(0xFF);
        WriteByte(E.FStatus);
        WriteBlock(E.FData.data(), E.FData.size());
        return;
    }
    case mekSysExEvent: {
        const auto& E = static_cast<const TSysExEvent&>(Event);
        WriteDelta(E.Time());
        // The status byte is written here, so FData must hold only what follows it; the length
        // goes between the two.
        WriteByte(0xF0);
        WriteBlock(E.FData.data(), E.FData.size());
        return;
    }
    case mekMarker: {
        const auto& E = static_cast<const TMarkerEvent&>(Event);
        WriteDelta(E.Time());
        WriteByte(0xFF);
        // A marker has a kind of its own in the model, but in the file it is a meta event of type
        // 6 with the name as its text.
        WriteByte(0x06);
        WriteBlock(E.FName.data(), E.FName.size());
        return;
    }
    // Nothing of the event has been written yet, not even its delta.
    default: throw EMidiWriterUnknownEvent();
    }
}

void TMidiWriter::EndTrack()
{
    Require(TMidiParserState::mpsTrack, TMidiParserState::mpsTrack);
    static constexpr uint8_t EndOfTrack[4] = {0x00, 0xFF, 0x2F, 0x00};
    WriteBytes(EndOfTrack, sizeof(EndOfTrack));
    // Taken behind the End of Track event, because the track length includes those four bytes.
    const int64_t End = FStream.GetPosition();
    FStream.SetPosition(TrackLengthPos);
    WriteBigEndian(uint32_t(End - TrackStartPos), 4);
    // Back to the end, or the next track would overwrite this one.
    FStream.SetPosition(End);
    FState = TMidiParserState::mpsNormal;
}

// --- writing the model ---

namespace {

// Microseconds a quarter as the three bytes of a tempo event hold them: tempos below 4 beats
// a minute take the largest.
uint32_t MicrosecondsPerQuarter(int32_t Tempo)
{
    // 120 beats a minute give 500000. Tempo must not be zero; AddTempoEvents leaves such entries
    // out before calling.
    return uint32_t(std::min<int64_t>(Round(60000000.0 / Tempo), 0xFFFFFF));
}

// The smallest N with 2^N not below Value, as a time signature stores its denominator: 4 gives 2,
// 8 gives 3, 6 is rounded up to 3, and 0 and 1 give 0.
uint8_t Log2Ceiling(uint8_t Value)
{
    uint8_t N = 0;
    while ((1u << N) < Value)
        ++N;
    return N;
}

void AddMeta(TMidiTrack& Track, int32_t Time, uint8_t Type, std::vector<uint8_t> Data)
{
    // The cast relies on AddEvent making a TMidiFileEvent for this kind.
    auto& Meta = static_cast<TMidiFileEvent&>(*Track.AddEvent(mekMidiFileEvent));
    Meta.SetTime(Time);
    Meta.FStatus = Type;
    Meta.FData = std::move(Data);
}

// The maps as meta events behind the track's own: tempos first, then time signatures.
void AddTempoEvents(TMidiStream& Stream, TMidiTrack& Track)
{
    for (TMIDTempo* T = Stream.TempoMap().First(); T; T = T->Next) {
        // An entry made by InsertByTime and never filled holds no tempo.
        if (T->Tempo <= 0)
            continue;
        const uint32_t Us = MicrosecondsPerQuarter(T->Tempo);
        AddMeta(Track, T->Time, 0x51, {uint8_t(Us >> 16), uint8_t(Us >> 8), uint8_t(Us)});
    }
    for (TMIDTimeSig* S = Stream.TimeSigMap().First(); S; S = S->Next)
        AddMeta(Track, S->Time, 0x58, {S->Numerator, Log2Ceiling(S->Denominator), S->Clocks, S->Num32ndsPerQuarter});
}

void WriteText(TMidiWriter& Writer, uint8_t Type, const std::string& Text)
{
    if (Text.empty())
        return;
    TMidiFileEvent Meta;
    Meta.FStatus = Type;
    Meta.FData.assign(Text.begin(), Text.end());
    Writer.WriteEvent(Meta);
}

void WriteTrack(TMidiWriter& Writer, const TMidiTrack& Track, bool WithNames, bool SortEventsFirst)
{
    Writer.StartTrack();
    if (WithNames) {
        // Types 3 and 4 are the track name and the instrument name. They go in ahead of the
        // track's events, and an empty text writes no event.
        WriteText(Writer, 3, Track.FName);
        WriteText(Writer, 4, Track.FInstrument);
    }
    // Sorting orders what is written; the model keeps its own order.
    std::vector<const TMidiEvent*> Events(size_t(Track.EventCount()));
    for (int32_t I = 0; I < Track.EventCount(); ++I)
        Events[size_t(I)] = Track.Events(I);
    // The map events were appended behind the others, so their times are out of order until this
    // sort. Being stable, it keeps events of equal time in their list order.
    if (SortEventsFirst)
        StableSortByTime(Events);
    for (const TMidiEvent* Event : Events)
        Writer.WriteEvent(*Event);
    Writer.EndTrack();
}

} // namespace

void TMidiStream::SaveToStream(TStream& Stream, bool SortEventsFirst)
{
    TMidiWriter Writer(Stream);
    const bool TempoTrackFirst = FFormat == 1;
    // The extra tempo track must be counted here: a format 1 stream of 3 tracks announces 4.
    Writer.WriteHeader(uint16_t(FFormat), uint16_t(TrackCount() + (TempoTrackFirst ? 1 : 0)), uint16_t(FDivision));
    // Format 1 gets a track of its own for the maps; the other formats carry them in a copy
    // of their first track.
    TMidiTrack TempoTrack(this);
    if (TempoTrackFirst) {
        AddTempoEvents(*this, TempoTrack);
        WriteTrack(Writer, TempoTrack, false, SortEventsFirst);
    }
    for (int32_t I = 0; I < TrackCount(); ++I) {
        const TMidiTrack* Track = Tracks(I);
        if (I == 0 && !TempoTrackFirst) {
            TempoTrack.Assign(*Track);
            AddTempoEvents(*this, TempoTrack);
            Track = &TempoTrack;
        }
        WriteTrack(Writer, *Track, true, SortEventsFirst);
    }
}

void TMidiStream::SaveToFile(const std::u16string& FileName, bool SortEventsFirst)
{
    // The whole file is built in memory first, so an exception from the writer comes before the
    // file on disk is touched.
    TMemoryStream Memory;
    SaveToStream(Memory, SortEventsFirst);
    if (!SaveFileThroughTemp(Utf16ToUtf8(FileName), Memory.Memory(), size_t(Memory.GetSize())))
        throw EFCreateError(u"Cannot save the file \"" + FileName + u"\": " + Utf8ToUtf16(std::strerror(errno)));
}
