// The piano roll's notes as a MIDI file, read back by independent tools (midicsv, python3-mido)
// and compared with listings worked out by hand.
#include "engine/channels/NoteChannelMIDIFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"

namespace {

namespace fs = std::filesystem;

// The upper 16 bits of an ID hold the channel and the lower ones the item. The 32 IDs from BaseID
// to BaseID + 31 are the ones that get saved.
constexpr int32_t BaseID = (2 << 16) + PianoRollItemID; // channel 2's piano roll

struct TNoteSpec {
    int32_t Time, ID, Length;
    int16_t NoteNum;
    // PitchOfs is centred on 120 with 10 units to a semitone: 130 is one up, 90 is three down.
    // Color picks the track and the MIDI channel.
    uint8_t PitchOfs, Color, Velocity, Release;
};

// InitEvent sets the defaults first and the listed fields then replace them. The list need not be
// in time order, since the insertion places each note by its time.
void FillNotes(TNoteRecChannel& C, std::initializer_list<TNoteSpec> Notes)
{
    for (const TNoteSpec& N : Notes) {
        TNoteEvent E{};
        C.InitEvent(&E);
        E.Time = N.Time;
        E.ID = N.ID;
        E.Length = N.Length;
        E.NoteNum = N.NoteNum;
        E.PitchOfs = N.PitchOfs;
        E.SpecialFlags = N.Color;
        E.Levels.Velocity = N.Velocity;
        E.Release = N.Release;
        C.InsertTimedEvent(&E);
    }
}

// Inserted in this order; a note goes ahead of the notes already at its time, so the colour-3
// note at tick 0 comes first in the channel and its track is made first.
void FillMixed(TNoteRecChannel& C)
{
    FillNotes(C, {
        {0, BaseID, 48, 60, 120, 0, 100, 64},
        {0, BaseID + 1, 96, 62, 130, 3, 200, 64},      // +1 semitone, velocity 200
        {24, BaseID, 0, 64, 135, 0, 100, 64},          // 1.5 rounds to 2; zero length
        {48, BaseID, 24, 67, 125, 0, 100, 64},         // 0.5 rounds to 0
        {96, BaseID, 24, 131, 120, 3, 100, 255},       // note 131 and release 255
        {96, BaseID, 24, 0, 90, 3, 100, 64},           // 0 - 3
        {120, BaseID + 31, 24, 72, 120, 0, 100, 64},   // last ID of the range
        {10, BaseID + 32, 24, 50, 120, 0, 100, 64},    // outside the range
        {10, BaseID - 1, 24, 51, 120, 0, 100, 64},
        {10, (3 << 16) + PianoRollItemID, 24, 52, 120, 0, 100, 64}, // another channel
    });
}

// Tempo is in microseconds a quarter note: 60000000 / 140 = 428571. The signature's denominator is
// a power of two, so 4, 2 reads as 4/4.
const char* const TempoTrack = R"(1, 0, Start_track
1, 0, Tempo, 428571
1, 0, Time_signature, 4, 2, 24, 8
1, 0, End_track
)";

// Three tracks: the conductor, then one for each colour used, with colour 3 on MIDI channel 3
// titled "Lead 4". Values beyond a MIDI byte are clamped: velocity 200, note 131 and release 255
// become 127, and 0 - 3 becomes 0. At a shared tick the end of an earlier note precedes new
// starts, as at 48, but the zero-length note at 24 has its start first, or it would never be
// ended.
const std::string MixedCsv = std::string("0, 0, Header, 1, 3, 96\n") + TempoTrack + R"(2, 0, Start_track
2, 0, Title_t, "Lead 4"
2, 0, Note_on_c, 3, 63, 127
2, 96, Note_off_c, 3, 63, 64
2, 96, Note_on_c, 3, 0, 100
2, 96, Note_on_c, 3, 127, 100
2, 120, Note_off_c, 3, 0, 64
2, 120, Note_off_c, 3, 127, 127
2, 120, End_track
3, 0, Start_track
3, 0, Title_t, "Lead 1"
3, 0, Note_on_c, 0, 60, 100
3, 24, Note_on_c, 0, 66, 100
3, 24, Note_off_c, 0, 66, 64
3, 48, Note_off_c, 0, 60, 64
3, 48, Note_on_c, 0, 67, 100
3, 72, Note_off_c, 0, 67, 64
3, 120, Note_on_c, 0, 72, 100
3, 144, Note_off_c, 0, 72, 64
3, 144, End_track
0, 0, End_of_file
)";

// The header counts one track, the conductor, so a file without notes has no empty note track.
const std::string EmptyCsv = std::string("0, 0, Header, 1, 1, 96\n") + TempoTrack + "0, 0, End_of_file\n";

// Every note message as "track, time, kind, channel, note, velocity", the way midicsv lists them.
const char* const MidoNotes = R"PY(
import sys, mido
for n, track in enumerate(mido.MidiFile(sys.argv[1]).tracks, 1):
    t = 0
    for m in track:
        t += m.time
        if m.type in ('note_on', 'note_off'):
            kind = 'Note_on_c' if m.type == 'note_on' else 'Note_off_c'
            print('%d, %d, %s, %d, %d, %d' % (n, t, kind, m.channel, m.note, m.velocity))
)PY";

// Keeps the note lines in their order, so the full midicsv listing also serves as the expected
// output of the mido script.
std::string NoteLines(const std::string& Csv)
{
    std::istringstream In(Csv);
    std::string Line, Notes;
    while (std::getline(In, Line))
        if (Line.find("Note_") != std::string::npos)
            Notes += Line + "\n";
    return Notes;
}

// The process ID in the name keeps test programs running side by side apart. The folder and its
// contents go away with the object.
struct TFolder {
    fs::path Path = fs::temp_directory_path() / ("velvona-notes-" + std::to_string(getpid()));
    TFolder() { fs::create_directories(Path); }
    ~TFolder() { fs::remove_all(Path); }
    std::u16string File(const char* Name) const { return Utf8ToUtf16((Path / Name).string()); }
};

// Fixes the arguments that MixedCsv and EmptyCsv were worked out for: tempo 140, 96 ticks a
// quarter note and 4/4.
bool Save(const TFolder& Folder, const char* Name, const TRecChannel& C, bool Force)
{
    return SaveNoteChannelAsMIDIFile(Folder.File(Name), &C, BaseID, 140.0, 96, "Lead", 4, 4, Force);
}

class NoteChannelMIDIFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        VN_REQUIRE_TOOLS("midicsv", "python3-mido");
    }
    std::string Csv(const char* Name) const { return vntest::ToolOutput("midicsv " + (Folder.Path / Name).string()); }
    TFolder Folder;
};


TEST_F(NoteChannelMIDIFile, TracksByColourWithClampedBytesAsToolsReadThem) {
    TNoteRecChannel C;
    FillMixed(C);
    ASSERT_TRUE(Save(Folder, "mixed.mid", C, false));
    EXPECT_EQ(Csv("mixed.mid"), MixedCsv);
    const std::string File = (Folder.Path / "mixed.mid").string();
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(Folder.Path / "notes.py") << MidoNotes;
    EXPECT_EQ(vntest::ToolOutput("/usr/bin/python3 " + (Folder.Path / "notes.py").string() + " " + File), NoteLines(MixedCsv));
}

TEST_F(NoteChannelMIDIFile, StreamHoldsTheSameFile) {
    TNoteRecChannel C;
    FillMixed(C);
    TMemoryStream Memory;
    // The stream version has no Force argument; true means that notes were written.
    ASSERT_TRUE(WriteNoteChannelAsMIDI(Memory, &C, BaseID, 140.0, 96, "Lead", 4, 4));
    ASSERT_TRUE(Save(Folder, "mixed.mid", C, false));
    std::ifstream In(Folder.Path / "mixed.mid", std::ios::binary);
    // Read in binary so that no byte is translated. The extra parentheses keep this from being
    // parsed as a function declaration.
    const std::string Saved((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Saved, std::string(static_cast<const char*>(Memory.Memory()), size_t(Memory.GetSize())));
}

TEST_F(NoteChannelMIDIFile, NoNotesWriteOnlyTheConductorTrackAndOnlyWhenForced) {
    const TNoteRecChannel Empty;
    TNoteRecChannel OtherIDs;
    // BaseID + 32 is the first ID past the range, so this channel holds a note but none to save.
    FillNotes(OtherIDs, {{0, BaseID + 32, 24, 60, 120, 0, 100, 64}});
    const TCtrlRecChannel NotNotes;
    EXPECT_FALSE(Save(Folder, "empty.mid", Empty, false));
    EXPECT_FALSE(fs::exists(Folder.Path / "empty.mid"));
    for (const TRecChannel* C : {static_cast<const TRecChannel*>(&Empty), static_cast<const TRecChannel*>(&OtherIDs),
                                 static_cast<const TRecChannel*>(&NotNotes)}) {
        // Removed each round, so the file read below comes from this save and not from the one
        // before.
        fs::remove(Folder.Path / "forced.mid");
        // A forced save still gives false, although the file is written: the result tells whether
        // there were notes.
        EXPECT_FALSE(Save(Folder, "forced.mid", *C, true));
        EXPECT_EQ(Csv("forced.mid"), EmptyCsv);
    }
}

TEST_F(NoteChannelMIDIFile, TimeSignatureAndTempoFromTheArguments) {
    // The beat unit is 16 / StepsPerBeat, stored as an exponent of two: 8 steps give 2, stored as
    // 1, and 2 steps give 8, stored as 3. With 0 steps it is 4, stored as 2.
    const TNoteRecChannel C;
    // 3 steps a beat: 16 / 3 rounds to 5, written as the next power of two.
    for (const auto& [StepsPerBeat, Denominator] : {std::pair{0, 2}, std::pair{8, 1}, std::pair{2, 3}}) {
        ASSERT_FALSE(SaveNoteChannelAsMIDIFile(Folder.File("sig.mid"), &C, BaseID, 120.4, 48, "X", 7, StepsPerBeat,
                                               true));
        // The tempo is rounded before it is converted: 120.4 becomes 120 and so 500000, where the
        // unrounded value would give about 498339.
        EXPECT_EQ(Csv("sig.mid"), "0, 0, Header, 1, 1, 48\n1, 0, Start_track\n1, 0, Tempo, 500000\n"
                                  "1, 0, Time_signature, 7, " + std::to_string(Denominator) +
                                      ", 24, 8\n1, 0, End_track\n0, 0, End_of_file\n")
            << StepsPerBeat;
    }
}

TEST_F(NoteChannelMIDIFile, FailedSaveGivesFalseAndKeepsTheOldFile) {
    TNoteRecChannel C;
    FillMixed(C);
    // The folder "missing" was not created, so the file cannot be opened for writing.
    EXPECT_FALSE(SaveNoteChannelAsMIDIFile(Folder.File("missing/x.mid"), &C, BaseID, 140.0, 96, "Lead", 4, 4, false));
    // A folder in the file's place: the rename over it fails.
    fs::create_directories(Folder.Path / "taken.mid" / "inside");
    EXPECT_FALSE(Save(Folder, "taken.mid", C, false));
    // The folder inside shows that the failed save left what stood at the target in place.
    EXPECT_TRUE(fs::exists(Folder.Path / "taken.mid" / "inside"));
}

} // namespace
