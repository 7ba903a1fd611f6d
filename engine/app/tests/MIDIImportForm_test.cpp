// The MIDI import options filled from files that csvmidi writes: the tracks offered with their
// hints, every channel chosen, the boxes each kind of import shows, and the choice read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Units/controls/CommonQuickControls2_BitTable.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/files/MIDIFileParser.h"
#include "engine/files/MIDIImportForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StringList.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// csvmidi's text of a file: its header, then per track its name (none when empty) and its notes.
std::string MidiCsv(int32_t Format, const std::vector<std::pair<std::string, int32_t>>& Tracks)
{
    // Record number 0 marks the lines that belong to the whole file, the header and the end; the
    // tracks count from 1, so Tracks[0] is written as track 1.
    std::string S = "0, 0, Header, " + std::to_string(Format) + ", " + std::to_string(Tracks.size()) + ", 96\n";
    for (size_t T = 0; T < Tracks.size(); ++T) {
        const std::string N = std::to_string(T + 1);
        S += N + ", 0, Start_track\n";
        if (!Tracks[T].first.empty())
            S += N + ", 0, Title_t, \"" + Tracks[T].first + "\"\n";
        int32_t Time = 0;
        // Notes start 48 ticks apart and last 24, so two notes give on 0, off 24, on 48, off 72
        // and leave Time at 96. The end of track written there never falls before the last note
        // off; without notes it stays at 0.
        for (int32_t I = 0; I < Tracks[T].second; ++I, Time += 48) {
            S += N + ", " + std::to_string(Time) + ", Note_on_c, 0, 60, 100\n";
            S += N + ", " + std::to_string(Time + 24) + ", Note_off_c, 0, 60, 0\n";
        }
        S += N + ", " + std::to_string(Time) + ", End_track\n";
    }
    return S + "0, 0, End_of_file\n";
}

// Load has to come before Filled, which reads the stream Load left. One rig can load several files
// in turn.
struct TImportRig {
    // The stream of the file csvmidi makes from Csv.
    void Load(const std::string& Csv)
    {
        const std::string Text = Temp.Path("in.csv"), Mid = Temp.Path("in.mid");
        // The temporary stream is closed at the end of this statement, so the text is fully on
        // disk before csvmidi reads it.
        std::ofstream(Text) << Csv;
        // A failure here returns from Load alone: the stream keeps its former content and the
        // calling test runs on.
        ASSERT_EQ(std::system(("csvmidi " + Text + " " + Mid).c_str()), 0);
        Stream.LoadFromFile(Utf8ToUtf16(Mid));
    }
    TMIDIImportForm& Filled(bool AsProject, bool NoteImport)
    {
        // The old form goes before its successor is made; plain assignment would have both alive
        // for a moment. References from an earlier Filled dangle from here on.
        Form.reset();
        Form = std::make_unique<TMIDIImportForm>(Application);
        Form->Fill(Stream, AsProject, NoteImport);
        return *Form;
    }
    // Members are destroyed in reverse order, so the form goes first, while the stream, the folder
    // and the control kit still exist.
    TControlKit Kit;
    vntest::TTempFolder Temp;
    TMidiStream Stream;
    std::unique_ptr<TMIDIImportForm> Form;
};

std::vector<std::u16string> ItemTexts(const TStringList& L)
{
    std::vector<std::u16string> V;
    for (int32_t I = 0; I < L.Count(); ++I)
        V.push_back(L.Strings(I));
    return V;
}

} // namespace

TEST(MIDIImportForm, ATempoTrackIsLeftOutAndEachOfferedTrackListed)
{
    VN_REQUIRE_TOOLS("csvmidi");
    using V = std::vector<std::u16string>;
    TImportRig Rig;
    // Of the four tracks the first has no notes, so offering starts at index 1, and the unnamed
    // one is listed as Track 2.
    Rig.Load(MidiCsv(1, {{"Tempo", 0}, {"Bass", 2}, {"", 1}, {"Lead", 3}}));
    TMIDIImportForm& F = Rig.Filled(false, true);
    EXPECT_EQ(F.FirstTrack, 1);
    EXPECT_EQ(ItemTexts(F.TrackSelect->Items()), V({u"Все треки", u"-", u"Bass", u"Track 2", u"Lead"}));
    // Two events a note and the track's name each: 5 + 2 + 7 (End of Track is not an event).
    const std::u16string Total = F.TrackSelect->Hints().Strings(0);
    // The count in front of the word is left unchecked. If the hint lacked the word, find would
    // give npos and substr would throw.
    EXPECT_EQ(Total.substr(Total.find(u" total")), u" total events in 3 tracks");
    EXPECT_EQ(F.TrackSelect->Hints().Strings(1), u"");
    // Item 3 is the unnamed track: one note, thus a note on and a note off, and no title event to
    // add.
    EXPECT_EQ(F.TrackSelect->Hints().Strings(3), u"2 events in track");
    EXPECT_EQ(F.TrackSelect->ItemIndex(), 0);
    for (int32_t Bit = 0; Bit < 16; ++Bit)
        EXPECT_TRUE(F.ChanFilterSelect->BitState(Bit)) << Bit;

    // A format 0 file has its notes in its single track, so nothing is left out, FirstTrack is 0
    // and the hint uses the singular.
    Rig.Load(MidiCsv(0, {{"Song", 1}}));
    TMIDIImportForm& Zero = Rig.Filled(false, true);
    EXPECT_EQ(Zero.FirstTrack, 0);
    EXPECT_EQ(ItemTexts(Zero.TrackSelect->Items()), V({u"Все треки", u"-", u"Song"}));
    const std::u16string One = Zero.TrackSelect->Hints().Strings(0);
    EXPECT_EQ(One.substr(One.find(u" total")), u" total events in 1 track");
}

TEST(MIDIImportForm, EachKindOfImportShowsItsBoxes)
{
    VN_REQUIRE_TOOLS("csvmidi");
    TImportRig Rig;
    Rig.Load(MidiCsv(1, {{"Tempo", 0}, {"Bass", 1}, {"Lead", 1}}));
    // AsProject and NoteImport go in, the last three columns are the expected visibility. The
    // controller row belongs to the events import, the project boxes to AsProject, and Blend to a
    // note import that is not a project.
    const struct {
        const char* Kind;
        bool AsProject, NoteImport;
        bool Ctrl, NewProj, Blend;
    } Cases[] = {
        {"opened as a project", true, true, false, true, false},
        {"loaded onto a channel", false, true, false, false, true},
        {"the editor's notes", false, true, false, false, true},
        {"the editor's events", false, false, true, false, false},
    };
    // Filled in by the events case, the one with the controller row, and compared after the loop;
    // it would stay 0 if no case had Ctrl set.
    int32_t WithController = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Kind);
        TMIDIImportForm& F = Rig.Filled(C.AsProject, C.NoteImport);
        EXPECT_EQ(F.CtrlLabel->Visible(), C.Ctrl);
        EXPECT_EQ(F.CtrlSelect->Visible(), C.Ctrl);
        EXPECT_EQ(F.NewProjBox->Visible(), C.NewProj);
        EXPECT_EQ(F.TrackBox->Visible(), C.NewProj);
        EXPECT_EQ(F.LSDBox->Visible(), C.NewProj);
        EXPECT_EQ(F.BlendBox->Visible(), C.Blend);
        EXPECT_TRUE(F.ForceStartBox->Visible());
        // The check state follows the file's track count, so it holds even in the kinds where this
        // box is hidden.
        EXPECT_TRUE(F.TrackBox->Checked()) << "more than one track";
        if (C.Ctrl)
            WithController = F.OptionsBox->Height();
    }
    EXPECT_EQ(Rig.Filled(true, true).OptionsBox->Height(), WithController - 13);

    Rig.Load(MidiCsv(0, {{"Song", 1}}));
    EXPECT_FALSE(Rig.Filled(true, true).TrackBox->Checked()) << "a single track";
}

TEST(MIDIImportForm, TheChoiceReadsBackWhatIsShown)
{
    VN_REQUIRE_TOOLS("csvmidi");
    TImportRig Rig;
    Rig.Load(MidiCsv(1, {{"Tempo", 0}, {"Bass", 1}, {"Lead", 1}}));
    // Item 0 is every track and reads back as -1, item 1 is the separator, and the offered tracks
    // begin at item 2. With the tempo track left out, item 3 gives 3 - 2 + 1 = track 2 of the
    // file, counted from 0.
    const struct {
        const char* Name;
        bool AsProject, NoteImport;
        int32_t Item;
        int32_t Track;
        bool NewProject, AddLCD;
    } Cases[] = {
        {"every track", true, true, 0, -1, true, true},
        {"the second offered track", true, true, 3, 2, true, true},
        {"the hidden new-project box counts as off", false, false, 2, 1, false, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TMIDIImportForm& F = Rig.Filled(C.AsProject, C.NoteImport);
        F.TrackSelect->SetItemIndex(C.Item);
        // Channels 0 and 9 are bits 0x0001 and 0x0200, together 0x0201, so the mask read back is
        // 0xFDFE.
        F.ChanFilterSelect->ClearBit(0);
        F.ChanFilterSelect->ClearBit(9);
        const TMIDIImportChoice Choice = F.Choice();
        EXPECT_EQ(Choice.Track, C.Track);
        EXPECT_EQ(Choice.Channels, 0xFFFF & ~0x0201);
        // An untouched controller control reads as -1, also in the events case, where it is shown.
        EXPECT_EQ(Choice.Controller, -1);
        EXPECT_EQ(Choice.NewProject, C.NewProject);
        EXPECT_EQ(Choice.AddLCD, C.AddLCD);
        EXPECT_FALSE(Choice.Blend);
        EXPECT_FALSE(Choice.ForceStart);
    }
    // Choice reads the controls at the moment of the call, so changes made after Fill show up in
    // it.
    TMIDIImportForm& Events = Rig.Filled(false, false);
    Events.CtrlSelect->SetValue(7);
    Events.ForceStartBox->SetChecked(true);
    EXPECT_EQ(Events.Choice().Controller, 7);
    EXPECT_TRUE(Events.Choice().ForceStart);
}
