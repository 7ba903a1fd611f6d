// Reading Standard MIDI Files into the model, from bytes made here, and the clipboard format.
#include <gtest/gtest.h>

#include "MIDIFileTesting.h"
#include "Units/base/ClipboardTools.h"
#include "engine/files/MIDIFileReader.h"
#include "platform/win/CodePage.h"

using namespace vnmidi;

namespace {

// Returns the lines under one track's heading in Describe's text, without the heading. Names and
// data are printed in hex there, so "track " can occur only in a heading and a plain search is
// enough.
std::string TrackText(TMidiStream& S, int32_t Index)
{
    const std::string All = Describe(S);
    size_t Pos = 0;
    // The + 1 steps past the first letter of the match, so the next search finds the following
    // heading and not the same one again. With Index 1 the loop runs twice and stops in the second
    // heading.
    for (int32_t I = 0; I <= Index; ++I)
        Pos = All.find("track ", Pos) + 1;
    const size_t Start = All.find('\n', Pos) + 1;
    // The last track has no heading after it, so npos here means the rest of the text.
    const size_t End = All.find("track ", Start);
    return All.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

std::string OneTrack(const Bytes& Events)
{
    TMidiStream S;
    Load(S, Cat({Header(0, 1, 96), Track(Events)}));
    // EXPECT_EQ records a wrong count but goes on, so the return below still has to avoid
    // Tracks(0) when there is no track.
    EXPECT_EQ(S.TrackCount(), 1);
    return S.TrackCount() ? TrackText(S, 0) : "";
}

} // namespace

// Each row pairs raw track bytes, deltas included, with the lines Describe should print, which
// carry absolute times. In the first row 0x10 is the second note's delta, so it stands at 16, and
// its 3C 00 reuses the status 90.
TEST(MIDIFileReader, TrackEventsLoadAsTheirMessagesSay) {
    struct Case { const char* Name; Bytes Events; const char* Want; };
    const Case Cases[] = {
        {"running status", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3C, 0x00}, "  0 903c40\n  16 903c00\n"},
        {"running status across a meta event", {0x00, 0x91, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x05, 0x3E, 0x41},
         "  0 913c40\n  0 meta 01 78\n  5 913e41\n"},
        {"sysex, then running status is cleared", {0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7, 0x00, 0x3C},
         "  0 sysex 43104c00f7\n  0 003c\n"},
        {"data byte before any status", {0x00, 0x45}, "  0 0045\n"},
        {"one and two data bytes", {0x00, 0xC5, 0x07, 0x60, 0xE2, 0x00, 0x40, 0x00, 0xD3, 0x22},
         "  0 c507\n  96 e20040\n  96 d322\n"},
        {"system messages", {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x05, 0x00, 0xF6, 0x00, 0xF8},
         "  0 f20102\n  0 f305\n  0 f6\n  0 f8\n"},
        {"clock inside a note-on", {0x00, 0x90, 0xF8, 0x3C, 0x40}, "  0 f8\n  0 903c40\n"},
        {"clock and stop inside running status", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0xFC, 0x41},
         "  0 903c40\n  0 fc\n  0 903e41\n"},
        {"text and marker", {0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x30, 0xFF, 0x06, 0x05, 'V', 'e', 'r', 's', 'e'},
         "  0 meta 01 6869\n  48 marker 5665727365\n"},
        {"a name at delta 96 moves the next note", {0x60, 0xFF, 0x03, 0x01, 'A', 0x00, 0x90, 0x3C, 0x40}, "  96 903c40\n"},
        {"tempo and time signature stay out of the track",
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08}, ""},
        {"empty and unknown metas", {0x00, 0xFF, 0x7F, 0x00, 0x02, 0xFF, 0x21, 0x01, 0x00}, "  0 meta 7f \n  2 meta 21 00\n"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(OneTrack(C.Events), C.Want) << C.Name;
}

TEST(MIDIFileReader, HeaderAndTracks) {
    TMidiStream S;
    // A header chunk whose length says 8 is read as six bytes; an unknown chunk is skipped.
    Load(S, Cat({Header(1, 2, 480, 8), Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 3, 1, 2, 3},
                 Track({0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd', 0x00, 0xFF, 0x04, 0x03, 'S', 'a', 'w'}),
                 Track({0x00, 0x90, 0x3C, 0x40})}));
    // Header writes six bytes whatever length it states, so a reader that believed the 8 would
    // look for the next chunk two bytes late, inside XYZW.
    EXPECT_EQ(S.FFormat, 1);
    EXPECT_EQ(S.FDivision, 480);
    ASSERT_EQ(S.TrackCount(), 2);
    EXPECT_EQ(S.Tracks(0)->FName, "Lead");
    EXPECT_EQ(S.Tracks(0)->FInstrument, "Saw");
    // Name and instrument go into the track's own fields, so a track with nothing else has no
    // events.
    EXPECT_EQ(S.Tracks(0)->EventCount(), 0);
    // The name takes 8 bytes, the instrument 7 and End of Track 4, which makes 19. The chunk's tag
    // and length are not counted.
    EXPECT_EQ(S.Tracks(0)->FByteSize, 19);
    EXPECT_EQ(S.Tracks(1)->EventCount(), 1);

    // Two tracks announced, three there: the third is not read.
    const Bytes Three = Cat({Header(2, 2, 96), Track({}), Track({}), Track({0x00, 0x90, 0x3C, 0x40})});
    Load(S, Three);
    EXPECT_EQ(S.TrackCount(), 2);
    // None announced: every track is read.
    Bytes None = Three;
    // Four bytes of tag, four of length and two of format put the track count in bytes 10 and 11.
    // The high byte is already 0, so clearing the low one announces no tracks.
    None[11] = 0;
    Load(S, None);
    EXPECT_EQ(S.TrackCount(), 3);
    EXPECT_EQ(S.Tracks(2)->EventCount(), 1);
}

TEST(MIDIFileReader, AFormatOneTempoTrackWithOnlyTheMapsIsNoTrack) {
    const Bytes Tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08};
    const Bytes Name = {0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'};
    const Bytes Marker = {0x00, 0xFF, 0x06, 0x01, 'A'};
    const Bytes Note = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00};
    // Tracks is the count expected after loading; the header announces 2 in each case.
    struct Case { const char* Name; uint16_t Format; Bytes First; int32_t Tracks; };
    const Case Cases[] = {
        {"tempo and meter", 1, Tempo, 1},
        {"empty", 1, {}, 1},
        {"a name too", 1, Cat({Tempo, Name}), 2},
        {"a marker too", 1, Cat({Tempo, Marker}), 2},
        {"format 2", 2, Tempo, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMidiStream S;
        Load(S, Cat({Header(C.Format, 2, 96), Track(C.First), Track(Note)}));
        ASSERT_EQ(S.TrackCount(), C.Tracks);
        // The note track comes last whether or not the first one was dropped, so it is found at
        // Tracks - 1.
        EXPECT_EQ(S.Tracks(C.Tracks - 1)->EventCount(), 2);
        // Tempo's meter is 3/4, so a 3 shows that the time signature reached the map even where
        // its track was dropped. With an empty first track the map still has a 4/4 entry.
        EXPECT_EQ(S.TimeSigMap().First()->Numerator, C.First.empty() ? 4 : 3);
        // Written and read back, the model is the same and so are its bytes.
        const std::string Model = Describe(S);
        const Bytes Written = Save(S, true);
        TMidiStream Again;
        Load(Again, Written);
        EXPECT_EQ(Describe(Again), Model);
        EXPECT_EQ(Save(Again, true), Written);
    }
}

TEST(MIDIFileReader, TempoMapInWholeBeatsPerMinute) {
    TMidiStream S;
    Load(S, Cat({Header(0, 1, 96),
                 Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,      // 500000 at 0
                        0x60, 0xFF, 0x51, 0x03, 0x07, 0x0A, 0xE2,      // 461538 at 96
                        0x60, 0xFF, 0x51, 0x00,                        // no value at 192
                        0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,      // 0 at 192
                        0x00, 0xFF, 0x51, 0x02, 0x27, 0x10,            // 10000 in two bytes at 192
                        0x00, 0x90, 0x3C, 0x40})}));
    // An entry is 60000000 divided by the microseconds, rounded: 60000000 / 461538 gives 130.
    // Three tempo events fall on 192 but one entry remains, 60000000 / 10000 = 6000. The note at
    // 192 shows that the deltas of tempo events count although the events stay out of the track.
    EXPECT_EQ(Describe(S), "format 0 division 96\ntempo 0 120\ntempo 96 130\ntempo 192 6000\n"
                           "timesig 0 4/4 24 8\ntrack name  instrument \n  192 903c40\n");
}

TEST(MIDIFileReader, TimeSignatures) {
    TMidiStream S;
    Load(S, Cat({Header(0, 1, 96),
                 Track({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08,    // 6/8 at 0
                        0x60, 0xFF, 0x58, 0x03, 0x03, 0x02, 0x18,          // 3 bytes only at 96: a zero entry
                        0x60, 0xFF, 0x58, 0x04, 0x07, 0xC8, 0x30, 0x08,    // exponent 200 at 192
                        0x00, 0xFF, 0x58, 0x03, 0x02, 0x02, 0x18})}));     // 3 bytes at 192: kept
    // The denominator is 2 to the power of the second byte, so 3 gives 8, while the exponent 200
    // gives 128, the largest power of two that fits a byte. The short event makes a zero entry at
    // 96 but leaves the full one at 192 as it was.
    EXPECT_EQ(Describe(S), "format 0 division 96\ntimesig 0 6/8 36 8\ntimesig 96 0/0 0 0\n"
                           "timesig 192 7/128 48 8\ntrack name  instrument \n");
}

TEST(MIDIFileReader, ReloadReplacesTracksAndKeepsTempos) {
    TMidiStream S;
    Load(S, Cat({Header(1, 2, 96), Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}), Track({0x00, 0x90, 0x3C, 0x40})}));
    Load(S, Cat({Header(0, 1, 48), Track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xC0, 0x05})}));
    // The tempo at 0 is now 60, from 1000000 microseconds, in place of the first file's 120, and
    // both old tracks are gone.
    EXPECT_EQ(Describe(S), "format 0 division 48\ntempo 0 60\ntimesig 0 4/4 24 8\n"
                           "track name  instrument \n  0 c005\n");
    Load(S, Cat({Header(0, 1, 48), Track({0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})}));
    // The 60 at 0 stays from the load before, and this file adds an entry at 96.
    EXPECT_EQ(S.TempoMap().Count(), 2);
}

TEST(MIDIFileReader, ParserReportsEveryItem) {
    const Bytes File = Cat({Header(0, 1, 96), Track({0x05, 0x90, 0xF8, 0x3C, 0x40})});
    TReadMemoryStream Memory(File.data(), int64_t(File.size()));
    TMidiParser P(&Memory);
    std::string Seen;
    P.OnEvent = [&](TMidiParser&, const TEventInfo& I) {
        Seen += std::to_string(I.Kind) + ":" + std::to_string(I.Time) + ":" + std::to_string(I.Status) + ":" +
                std::to_string(I.Size) + " ";
    };
    P.Parse();
    // Each item reads kind:time:status:size in decimal: 248 is F8, 144 is 90 and 47 is 2F, End of
    // Track. The clock comes out before the note that it interrupts. End of Track shows 0 after
    // the note's 5, so Time is the item's own delta and not a running total.
    EXPECT_EQ(Seen, "1:0:0:4 2:0:0:6 3:0:0:4 8:0:248:0 7:5:144:2 4:0:47:0 ");
    EXPECT_EQ(P.State(), TMidiParserState::mpsDone);
    TMidiParser None(nullptr);
    None.Parse();
    EXPECT_EQ(None.State(), TMidiParserState::mpsEmpty);
}

TEST(MIDIFileReader, DamagedDataLoadsAsFarAsItGoes) {
    TMidiStream S;
    // No End of Track: the track runs on into the next chunk's bytes.
    Load(S, Cat({Header(1, 2, 96), Track({0x00, 0x90, 0x3C, 0x40}, false), Track({0x00, 0xC0, 0x01})}));
    // The second chunk is swallowed by the first track, so one track is left of the two announced.
    ASSERT_EQ(S.TrackCount(), 1);
    EXPECT_GT(S.Tracks(0)->EventCount(), 1);
    EXPECT_EQ(Describe(S).find("  0 903c40\n") != std::string::npos, true);

    // A SysEx announcing 256 MiB in a file of a few dozen bytes holds only what is there.
    const Bytes Huge = Cat({Header(0, 1, 96), Track({0x00, 0xF0, 0x81, 0x80, 0x80, 0x80, 0x00, 0x01, 0x02, 0xF7})});
    Load(S, Huge);
    ASSERT_EQ(S.TrackCount(), 1);
    ASSERT_EQ(S.Tracks(0)->EventCount(), 1);
    EXPECT_LE(static_cast<TSysExEvent*>(S.Tracks(0)->Events(0))->FData.size(), Huge.size());

    // Deltas past the largest 32-bit time wrap instead of overflowing.
    Load(S, Cat({Header(0, 1, 96), Track({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40,
                                          0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00,
                                          0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x00})}));
    ASSERT_EQ(S.Tracks(0)->EventCount(), 3);
    // The first delta is 0xFFFFFFFF, or -1 in 32 bits. The second takes the time to -2, and adding
    // 0x7FFFFFFF to that gives INT32_MAX - 2.
    EXPECT_EQ(S.Tracks(0)->Events(0)->Time(), -1);
    EXPECT_EQ(S.Tracks(0)->Events(2)->Time(), INT32_MAX - 2);

    // Bytes that are no MIDI file at all give no tracks.
    for (const Bytes& Junk : {Bytes{}, Bytes{0x4D}, Bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}})
        EXPECT_NO_THROW(Load(S, Junk));
    // S held a track before the loop, so zero also shows that loading junk does not leave the old
    // tracks in place.
    EXPECT_EQ(S.TrackCount(), 0);
}

TEST(MIDIFileReader, FilesAndTheClipboard) {
    const std::string Path = TempFolder() + "/song.mid";
    WriteFile(Path, Cat({Header(0, 1, 96), Track({0x00, 0x90, 0x3C, 0x40})}));
    TMidiStream S;
    S.LoadFromFile(Utf8ToUtf16(Path));
    EXPECT_EQ(S.TrackCount(), 1);
    EXPECT_THROW(S.LoadFromFile(Utf8ToUtf16(TempFolder() + "/missing.mid")), EFOpenError);

    // Registering the same name again returns the same format number, so the two calls can be
    // compared.
    EXPECT_EQ(MidiClipboardFormat(), RegisterClipboardFormat(u"Standard MIDI File"));
    // Division 192 differs from the 96 loaded above, so the check below can't pass on values left
    // from the file.
    const Bytes Clip = Cat({Header(1, 1, 192), Track({0x00, 0xB0, 0x07, 0x64})});
    TReadMemoryStream ClipStream(Clip.data(), int64_t(Clip.size()));
    TMemoryStream Copy;
    // A count of 0 copies the whole source.
    Copy.CopyFrom(ClipStream, 0);
    ASSERT_TRUE(WriteStreamToClipboard(MidiClipboardFormat(), Copy));
    S.LoadFromClipboardFormat();
    EXPECT_EQ(S.FDivision, 192);
    ASSERT_EQ(S.TrackCount(), 1);
    EXPECT_EQ(S.Tracks(0)->EventCount(), 1);

    // An empty block, then no MIDI data on the clipboard at all: no tracks.
    TMemoryStream Empty;
    ASSERT_TRUE(WriteStreamToClipboard(MidiClipboardFormat(), Empty));
    S.LoadFromClipboardFormat();
    EXPECT_EQ(S.TrackCount(), 0);
    // The load before left no tracks, so one is added to make the last check prove that loading
    // clears it.
    S.AddTrack();
    ASSERT_TRUE(SetClipboardText(u"not MIDI"));
    S.LoadFromClipboardFormat();
    EXPECT_EQ(S.TrackCount(), 0);
}
