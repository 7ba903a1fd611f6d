// Files made by independent tools (csvmidi, mido) read as those tools list them, and every file
// we write read back by the same tools, and by us, with the same events.
#include <gtest/gtest.h>

#include "MIDIFileTesting.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

using namespace vnmidi;

namespace {

// Text for csvmidi that becomes a format 1 file at 96 ticks a quarter. It keeps to the edges a
// reader can trip over: a comma inside a quoted title, notes ended both by note-off and by note-on
// with velocity 0, and the pitch bend limits 0 and 16383. The SysEx count 6 includes the closing
// 247. The jump from tick 20 to 100000 in the last track is a delta of 99980, which takes a
// three-byte variable-length number (86 8D 0C).
const char* const CsvFormat1 = R"(0, 0, Header, 1, 3, 96
1, 0, Start_track
1, 0, Title_t, "Tempo, track"
1, 0, Copyright_t, "(c) Velvona"
1, 0, Tempo, 500000
1, 0, Time_signature, 6, 3, 36, 8
1, 0, Key_signature, -3, "minor"
1, 384, Tempo, 461538
1, 384, Time_signature, 3, 2, 24, 8
1, 768, Marker_t, "Bridge"
1, 768, End_track
2, 0, Start_track
2, 0, Title_t, "Lead"
2, 0, Instrument_name_t, "Square"
2, 0, Program_c, 0, 80
2, 0, Control_c, 0, 7, 100
2, 0, Note_on_c, 0, 60, 100
2, 0, Note_on_c, 0, 64, 90
2, 48, Note_off_c, 0, 60, 0
2, 48, Note_on_c, 0, 64, 0
2, 50, Pitch_bend_c, 0, 16383
2, 60, Pitch_bend_c, 0, 0
2, 70, Channel_aftertouch_c, 0, 33
2, 80, Poly_aftertouch_c, 0, 60, 12
2, 90, Text_t, "middle"
2, 200, End_track
3, 0, Start_track
3, 0, System_exclusive, 6, 67, 16, 76, 0, 0, 247
3, 10, Note_on_c, 9, 36, 127
3, 20, Note_on_c, 9, 36, 0
3, 100000, Note_on_c, 15, 127, 1
3, 100000, Note_off_c, 15, 127, 64
3, 100000, End_track
0, 0, End_of_file
)";

// Here tempo, meter, texts and notes share one track, as format 0 demands. The tempo changes at
// 240, while the note from 0 to 480 is still sounding. The meter's denominator is given as a power
// of two, so 7, 3 means 7/8.
const char* const CsvFormat0 = R"(0, 0, Header, 0, 1, 480
1, 0, Start_track
1, 0, Tempo, 600000
1, 0, Lyric_t, "la"
1, 0, Note_on_c, 3, 72, 64
1, 240, Tempo, 250000
1, 480, Note_off_c, 3, 72, 64
1, 960, Time_signature, 7, 3, 24, 8
1, 960, Cue_point_t, "cue"
1, 960, End_track
0, 0, End_of_file
)";

// Formats 0, 1 and 2 through mido, with SysEx, texts, names, markers, tempo and meter changes.
const char* const MidoMaker = R"PY(
import sys
from mido import Message, MetaMessage, MidiFile, MidiTrack
folder = sys.argv[1]
def notes(tr, ch, base):
    tr.append(Message('note_on', channel=ch, note=base, velocity=100, time=0))
    tr.append(Message('note_on', channel=ch, note=base + 4, velocity=90, time=0))
    tr.append(Message('note_off', channel=ch, note=base, velocity=0, time=96))
    tr.append(Message('note_on', channel=ch, note=base + 4, velocity=0, time=0))
    tr.append(Message('control_change', channel=ch, control=64, value=127, time=10))
    tr.append(Message('program_change', channel=ch, program=5, time=0))
    tr.append(Message('pitchwheel', channel=ch, pitch=-8192, time=5))
    tr.append(Message('aftertouch', channel=ch, value=33, time=5))
    tr.append(Message('polytouch', channel=ch, note=60, value=12, time=5))
f = MidiFile(type=0, ticks_per_beat=480)
t = MidiTrack(); f.tracks.append(t)
t.append(MetaMessage('track_name', name='Solo'))
t.append(MetaMessage('set_tempo', tempo=500000))
t.append(MetaMessage('time_signature', numerator=4, denominator=4))
t.append(Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01]))
notes(t, 0, 60)
t.append(MetaMessage('text', text='halfway', time=100))
t.append(MetaMessage('set_tempo', tempo=400000, time=380))
t.append(MetaMessage('time_signature', numerator=5, denominator=8, time=0))
t.append(MetaMessage('marker', text='Coda', time=480))
notes(t, 2, 48)
f.save(folder + '/mido0.mid')
f = MidiFile(type=1, ticks_per_beat=96)
t = MidiTrack(); f.tracks.append(t)
t.append(MetaMessage('set_tempo', tempo=500000))
t.append(MetaMessage('time_signature', numerator=3, denominator=4, clocks_per_click=24))
t.append(MetaMessage('set_tempo', tempo=461538, time=384))
t.append(MetaMessage('time_signature', numerator=12, denominator=16, time=0))
t.append(MetaMessage('marker', text='B section', time=0))
for ch, name in ((1, 'Bass'), (9, 'Drums')):
    t = MidiTrack(); f.tracks.append(t)
    t.append(MetaMessage('track_name', name=name))
    t.append(MetaMessage('instrument_name', name=name + ' kit'))
    t.append(Message('sysex', data=[0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00], time=3))
    notes(t, ch, 36)
f.save(folder + '/mido1.mid')
f = MidiFile(type=2, ticks_per_beat=192)
for n in range(2):
    t = MidiTrack(); f.tracks.append(t)
    t.append(MetaMessage('track_name', name='Pattern %d' % n))
    t.append(MetaMessage('set_tempo', tempo=300000 + 100000 * n, time=n * 192))
    notes(t, n, 60 + n)
    t.append(MetaMessage('copyright', text='free'))
f.save(folder + '/mido2.mid')
)PY";

// Turns a tool's listing into our own model and describes that, so a listing and a file read by
// LoadFromFile can be compared as the same kind of text. A difference then lies in the events and
// not in how a tool prints them.
std::string ListingText(const TListing& Listing)
{
    TMidiStream S;
    BuildFromListing(S, Listing);
    return Describe(S);
}

// Returns five paths in a fixed order: csv1, csv0, mido0, mido1, mido2. Failures are reported with
// EXPECT because gtest's ASSERT macros need a function that returns void. A path is listed even
// when its tool failed, and the tests then stumble over that file as well.
std::vector<std::string> MakeToolFiles()
{
    const std::string Folder = TempFolder();
    std::vector<std::string> Files;
    for (const auto& [Name, Csv] : {std::pair{"csv1", CsvFormat1}, std::pair{"csv0", CsvFormat0}}) {
        WriteText(Folder + "/" + Name + ".csv", Csv);
        EXPECT_TRUE(Run("csvmidi " + Folder + "/" + Name + ".csv " + Folder + "/" + Name + ".mid")) << Name;
        Files.push_back(Folder + "/" + Name + ".mid");
    }
    WriteText(Folder + "/make.py", MidoMaker);
    // The script takes the folder as its first argument and saves its three files there under the
    // names listed below, so the two must change together.
    EXPECT_TRUE(Run("/usr/bin/python3 " + Folder + "/make.py " + Folder));
    for (const char* Name : {"mido0", "mido1", "mido2"})
        Files.push_back(Folder + "/" + Name + ".mid");
    return Files;
}

// Made once for the tests of this file.
const std::vector<std::string>& ToolFiles()
{
    // Built on the first call, which both tests make after VN_REQUIRE_TOOLS. A plain global would
    // start the tools before main, ahead of that check.
    static const std::vector<std::string> Files = MakeToolFiles();
    return Files;
}

} // namespace

TEST(MIDIFileTools, ToolMadeFilesReadAsTheToolsListThem) {
    VN_REQUIRE_TOOLS("midicsv", "csvmidi", "python3-mido");
    for (const std::string& File : ToolFiles()) {
        SCOPED_TRACE(File);
        const TListing Csv = MidicsvListing(File);
        // Without this stop, two empty listings would agree with each other and the comparisons
        // below could pass on nothing.
        ASSERT_FALSE(Csv.Tracks.empty());
        const std::string Want = ListingText(Csv);
        // Comparing the tools first tells the cases apart: a failure here is a dispute between
        // midicsv and mido, while one at the last line alone points to our reader.
        EXPECT_EQ(ListingText(MidoListing(File)), Want); // the two tools agree
        TMidiStream S;
        S.LoadFromFile(Utf8ToUtf16(File));
        EXPECT_EQ(Describe(S), Want);
    }
}

// Goes from a tool's file to our model, to our file, and back through three readers: midicsv, mido
// and LoadFromFile. The model described before saving is the reference for each of them, so an
// event lost or altered in writing shows up in the tools' listings even if our reader would make
// up for it.
TEST(MIDIFileTools, WrittenFilesReadBackTheSame) {
    VN_REQUIRE_TOOLS("midicsv", "csvmidi", "python3-mido");
    const std::vector<std::string>& Files = ToolFiles();
    for (size_t I = 0; I < Files.size(); ++I) {
        SCOPED_TRACE(Files[I]);
        TMidiStream S;
        S.LoadFromFile(Utf8ToUtf16(Files[I]));
        const std::string Model = Describe(S);
        // The index keeps the results apart, saved0.mid to saved4.mid, and clear of the tools' own
        // files, which later passes of the loop still have to read.
        const std::string Saved = TempFolder() + "/saved" + std::to_string(I) + ".mid";
        S.SaveToFile(Utf8ToUtf16(Saved), true);
        EXPECT_EQ(ListingText(MidicsvListing(Saved)), Model);
        EXPECT_EQ(ListingText(MidoListing(Saved)), Model);
        // Read, written and read again: the same model, and written again the same bytes.
        TMidiStream Again;
        Again.LoadFromFile(Utf8ToUtf16(Saved));
        EXPECT_EQ(Describe(Again), Model);
        // The second argument has to match the one given to SaveToFile above, since it decides
        // whether events are sorted and so which bytes come out.
        EXPECT_EQ(Save(Again, true), ReadFile(Saved));
    }
}
