// Writing the model as a Standard MIDI File.
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "MIDIFileTesting.h"
#include "engine/files/MIDIFileWriter.h"
#include "platform/win/CodePage.h"

using namespace vnmidi;

namespace {

// Adds any short channel message, not just notes. Packed holds the status in its lowest byte, then
// the data bytes: 0x643C90 is written as 90 3C 64, a note-on for key 60 with velocity 100, and
// 0x0005C3 as C3 05. The cast relies on AddEvent making a TChannelEvent for mekMidiEvent.
TChannelEvent& AddNote(TMidiTrack& Track, int32_t Time, uint32_t Packed)
{
    auto& E = static_cast<TChannelEvent&>(*Track.AddEvent(mekMidiEvent));
    E.SetTime(Time);
    E.SetPacked(Packed);
    return E;
}

// Runs the given calls on a writer over a memory stream and copies the bytes out before the stream
// goes. An exception from the writer passes through to the caller, which CallsOutOfOrderRaise
// depends on.
Bytes Written(const std::function<void(TMidiWriter&)>& Write)
{
    TMemoryStream Memory;
    TMidiWriter W(Memory);
    Write(W);
    const auto* P = static_cast<const uint8_t*>(Memory.Memory());
    return Bytes(P, P + Memory.GetSize());
}

// The bytes of a track chunk's events, End of Track left out.
Bytes TrackEvents(const Bytes& File, int Index)
{
    // Skips the header chunk: 4 bytes of name, 4 of length and 6 of data. From there each turn of
    // the loop steps over one track chunk until Index reaches 0, so Index must name a track the
    // file has.
    size_t Pos = 14;
    for (;; --Index) {
        // Chunk lengths are big-endian and follow the four-byte name. The first byte is widened
        // before the shift, because a value of 128 or more shifted by 24 would not fit an int.
        const size_t Length = size_t(File[Pos + 4]) << 24 | File[Pos + 5] << 16 | File[Pos + 6] << 8 | File[Pos + 7];
        // The 4 bytes dropped at the end are 00 FF 2F 00, the End of Track event with its zero
        // delta.
        if (Index == 0)
            return Bytes(File.begin() + long(Pos + 8), File.begin() + long(Pos + 8 + Length - 4));
        Pos += 8 + Length;
    }
}

// An event of a kind the writer has no form for, used to provoke EMidiWriterUnknownEvent.
struct TSpecificEvent : TMidiEvent {
    TSpecificEvent() : TMidiEvent(mekSpecificEvent) {}
};

} // namespace

TEST(MIDIFileWriter, FormatOnePianoFileByteForByte) {
    TMidiStream S;
    S.FFormat = 1;
    S.FDivision = 96;
    // 120 beats a minute are 60000000 / 120 = 500000 microseconds a quarter, 07 A1 20 in the file.
    // The 4/4 signature expected after it is not set here, as a new stream already holds one. The
    // tempo track goes in front, so one model track gives a header count of 2.
    S.TempoMap().InsertByTime(0)->Tempo = 120;
    TMidiTrack& Piano = *S.AddTrack();
    Piano.FName = "Piano";
    AddNote(Piano, 0, 0x643C90);
    AddNote(Piano, 96, 0x003C80);
    const Bytes Want = Cat({Header(1, 2, 96),
                            Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}),
                            Track({0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o', 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00})});
    EXPECT_EQ(Save(S, true), Want);
    // Byte 21 is the low byte of the first track's length: 14 for the header, 4 for the chunk
    // name, then the fourth length byte. The 19 is 7 for the tempo, 8 for the signature and 4 for
    // End of Track.
    EXPECT_EQ(Want[21], 19); // the tempo track's length
}

TEST(MIDIFileWriter, EventsByKind) {
    struct Case { const char* Name; std::function<void(TMidiTrack&)> Add; Bytes Want; };
    // Each expected delta is a variable-length number with seven bits a byte: 200 is 1 x 128 + 72,
    // hence 81 48. The largest four-byte value is 2^28 - 1, so 2^28 needs a fifth byte. An event
    // that lies before its predecessor gets delta 0, never a negative one: times 50 and 10 give 32
    // and 00.
    const Case Cases[] = {
        {"delta 200", [](TMidiTrack& T) { AddNote(T, 200, 0x403C90); }, {0x81, 0x48, 0x90, 0x3C, 0x40}},
        {"delta 2^28 - 1", [](TMidiTrack& T) { AddNote(T, (1 << 28) - 1, 0x0005C3); }, {0xFF, 0xFF, 0xFF, 0x7F, 0xC3, 0x05}},
        {"delta 2^28", [](TMidiTrack& T) { AddNote(T, 1 << 28, 0x0005C3); }, {0x81, 0x80, 0x80, 0x80, 0x00, 0xC3, 0x05}},
        {"real-time byte alone", [](TMidiTrack& T) { AddNote(T, 0, 0xF8); }, {0x00, 0xF8}},
        {"no running status", [](TMidiTrack& T) { AddNote(T, 0, 0x403C91); AddNote(T, 0, 0x003C91); },
         {0x00, 0x91, 0x3C, 0x40, 0x00, 0x91, 0x3C, 0x00}},
        {"earlier event at its predecessor's time", [](TMidiTrack& T) { AddNote(T, 50, 0x403C90); AddNote(T, 10, 0x003C80); },
         {0x32, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00}},
        {"meta, sysex and marker", [](TMidiTrack& T) {
             auto& M = static_cast<TMidiFileEvent&>(*T.AddEvent(mekMidiFileEvent));
             M.FStatus = 0x01;
             M.FData = {'h', 'i'};
             auto& X = static_cast<TSysExEvent&>(*T.AddEvent(mekSysExEvent));
             X.SetTime(5);
             // The closing F7 belongs to the data and counts in the written length of 3, while the
             // leading F0 comes from the writer.
             X.FData = {0x43, 0x10, 0xF7};
             auto& K = static_cast<TMarkerEvent&>(*T.AddEvent(mekMarker));
             K.FName = "Go";
         },
         {0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x05, 0xF0, 0x03, 0x43, 0x10, 0xF7, 0x00, 0xFF, 0x06, 0x02, 'G', 'o'}},
    };
    for (const Case& C : Cases) {
        TMidiStream S;
        // Format 2 puts no tempo track in front, so track 0 is the one the case fills. The
        // signature a new stream starts with is cleared so that the bytes hold just the case's own
        // events. Saving unsorted keeps the order in which they were added.
        S.FFormat = 2;
        S.TimeSigMap().Clear();
        C.Add(*S.AddTrack());
        EXPECT_EQ(TrackEvents(Save(S, false), 0), C.Want) << C.Name;
    }
}

// Unsorted, the tempo map is written in full before the signature map, so the signatures at 0 and
// 96 follow the tempo at 192 with delta 0. Tempo 130 gives 461538 microseconds, 07 0A E2. As the
// entry at 48 is left out, the next delta is 96 and not 48.
TEST(MIDIFileWriter, TempoTrackFromTheMaps) {
    TMidiStream S;
    S.FFormat = 1;
    S.TimeSigMap().First()->Denominator = 1;
    // Just the denominator is set, so the entry's other three bytes go out as 00. Denominators are
    // written as powers of two: 8 becomes 3, and the 1 above becomes 0.
    S.TimeSigMap().InsertByTime(96)->Denominator = 8;
    S.TempoMap().InsertByTime(0)->Tempo = 130;
    S.TempoMap().InsertByTime(48);                 // never filled: left out
    S.TempoMap().InsertByTime(96)->Tempo = 4;      // 15000000 us
    S.TempoMap().InsertByTime(192)->Tempo = 3;     // 20000000 us does not fit: the largest
    const Bytes Want = {0x00, 0xFF, 0x51, 0x03, 0x07, 0x0A, 0xE2, 0x60, 0xFF, 0x51, 0x03, 0xE4, 0xE1, 0xC0,
                        0x60, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
                        0x00, 0xFF, 0x58, 0x04, 0x04, 0x00, 0x18, 0x08, 0x00, 0xFF, 0x58, 0x04, 0x00, 0x03, 0x00, 0x00};
    EXPECT_EQ(TrackEvents(Save(S, false), 0), Want);
    const Bytes Sorted = TrackEvents(Save(S, true), 0);
    // The first 7 bytes are the tempo event at tick 0, and the 8 after them should be the
    // signature.
    EXPECT_EQ(Bytes(Sorted.begin() + 7, Sorted.begin() + 15),
              (Bytes{0x00, 0xFF, 0x58, 0x04, 0x04, 0x00, 0x18, 0x08})); // the 4/1 at 0 sorts before 96
}

TEST(MIDIFileWriter, FormatZeroCarriesTheMapsInItsTrack) {
    TMidiStream S;
    S.FFormat = 0;
    S.FDivision = 96;
    S.TempoMap().InsertByTime(0)->Tempo = 120;
    TMidiTrack& T = *S.AddTrack();
    T.FInstrument = "EP";
    AddNote(T, 0, 0x403C90);
    AddNote(T, 96, 0x003C80);
    const Bytes Instrument = {0x00, 0xFF, 0x04, 0x02, 'E', 'P'};
    // Each piece carries its own delta, and they still fit both orders. Off is 96 ticks after On,
    // and equally after the maps' events at 0, while maps written behind Off without sorting are
    // clamped to delta 0.
    const Bytes On = {0x00, 0x90, 0x3C, 0x40}, Off = {0x60, 0x80, 0x3C, 0x00};
    const Bytes Tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, Sig = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
    const Bytes Unsorted = Save(S, false);
    EXPECT_EQ(Bytes(Unsorted.begin(), Unsorted.begin() + 14), Header(0, 1, 96));
    EXPECT_EQ(TrackEvents(Unsorted, 0), Cat({Instrument, On, Off, Tempo, Sig}));
    // Sorted, the maps' events at tick 0 come after the track's own.
    EXPECT_EQ(TrackEvents(Save(S, true), 0), Cat({Instrument, On, Tempo, Sig, Off}));
    // Still two events: the saves above have not left the maps' events in the model's track.
    ASSERT_EQ(T.EventCount(), 2);
    // Now the events stand at 200 and 96. Had the sorted save reordered the track itself, event 0
    // would be the one at 96.
    T.Events(0)->SetTime(200);
    Save(S, true);
    EXPECT_EQ(T.Events(0)->Time(), 200); // the model keeps its order
}

TEST(MIDIFileWriter, CallsOutOfOrderRaise) {
    const std::string WrongState = "The writer has the wrong state for this operation";
    // In turn: a track before the header, a second header, an event outside a track, an end
    // without a start, a second end, and a start inside an open track.
    const std::function<void(TMidiWriter&)> Wrong[] = {
        [](TMidiWriter& W) { W.StartTrack(); },
        [](TMidiWriter& W) { W.WriteHeader(0, 1, 96); W.WriteHeader(0, 1, 96); },
        [](TMidiWriter& W) { W.WriteHeader(0, 1, 96); TChannelEvent E; W.WriteEvent(E); },
        [](TMidiWriter& W) { W.WriteHeader(0, 1, 96); W.EndTrack(); },
        [](TMidiWriter& W) { W.WriteHeader(0, 1, 96); W.StartTrack(); W.EndTrack(); W.EndTrack(); },
        [](TMidiWriter& W) { W.WriteHeader(0, 1, 96); W.StartTrack(); W.StartTrack(); },
    };
    for (const auto& Calls : Wrong) {
        try {
            Written(Calls);
            ADD_FAILURE() << "no exception";
        } catch (const EMidiWriterWrongState& E) {
            EXPECT_EQ(E.what(), WrongState);
        }
    }
    try {
        // The calls are in the right order here, so the event's kind is what is refused, and with
        // a different exception type.
        Written([](TMidiWriter& W) { W.WriteHeader(0, 1, 96); W.StartTrack(); TSpecificEvent E; W.WriteEvent(E); });
        ADD_FAILURE() << "no exception";
    } catch (const EMidiWriterUnknownEvent& E) {
        EXPECT_STREQ(E.what(), "An attempt to write an invalid event has been made");
    }
    // The legal sequence as a counterpart. Format reads 0xFFFF until the header is written, and
    // after each EndTrack the writer is back in mpsNormal, ready for another track.
    const Bytes Two = Written([](TMidiWriter& W) {
        EXPECT_EQ(W.Format(), 0xFFFF);
        W.WriteHeader(2, 2, 480);
        EXPECT_EQ(W.Format(), 2);
        EXPECT_EQ(W.TrackCount(), 2);
        W.StartTrack();
        W.EndTrack();
        W.StartTrack();
        W.EndTrack();
        EXPECT_EQ(W.State(), TMidiParserState::mpsNormal);
    });
    EXPECT_EQ(Two, Cat({Header(2, 2, 480), Track({}), Track({})}));
}

TEST(MIDIFileWriter, SaveToFileKeepsTheOldFileWhenItFails) {
    const std::string Folder = TempFolder() + "/save";
    // A folder of its own, so that counting its entries at the end shows whether a failed save
    // left a temporary file behind.
    std::filesystem::create_directory(Folder);
    const std::string Path = Folder + "/song.mid";
    TMidiStream S;
    S.FFormat = 1;
    S.FDivision = 96;
    TMidiTrack& T = *S.AddTrack();
    // Each note takes 4 bytes, one of delta and three of message, so the file is over 80000 bytes
    // and the limit of 20000 below cuts the write off well inside it.
    for (int32_t I = 0; I < 20000; ++I)
        AddNote(T, I * 10, 0x403C90);
    S.SaveToFile(Utf8ToUtf16(Path), true);
    EXPECT_EQ(ReadFile(Path), Save(S, true));

    // A write that fails part way (a file size limit stands in for a full disk).
    const Bytes Old = ReadFile(Path);
    // Makes the new content differ from the old, or the final comparison could not tell a kept
    // file from a rewritten one.
    AddNote(T, 0, 0x003C80);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write return an error, which is what SaveToFile has to handle.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Kept;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Kept), 0);
    rlimit Small = Kept;
    // Just the soft limit is lowered. The hard one stays, so the process may raise its limit again
    // afterwards.
    Small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    EXPECT_THROW(S.SaveToFile(Utf8ToUtf16(Path), true), EStreamError);
    setrlimit(RLIMIT_FSIZE, &Kept);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_EQ(ReadFile(Path), Old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), 1);
    EXPECT_THROW(S.SaveToFile(Utf8ToUtf16(Folder + "/no/such/folder.mid"), true), EStreamError);
}
