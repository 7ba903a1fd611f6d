/*
 * Gives the state tests a complete project model that they can fill, save, load and print as text.
 * BuildProject puts sample data into the model, Save and Load pass it through the real writer and
 * reader over memory streams, and Dump turns the result into text that tests compare whole or
 * search for a piece. The wording, spacing and number bases of Dump are therefore part of what the
 * tests expect. Some state lives outside the rig, namely the stored event values, which each new
 * rig resets, and the program folder, which TStateProgramFolder swaps and puts back.
 */
#include "engine/files/tests/StateRig.h"

#include <filesystem>
#include <sstream>

#include "Units/base/ProgramPaths.h"
#include "engine/channels/EventControls.h"
#include "engine/files/StateFileSave.h"

#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateRecordMoves.h"
#include "engine/files/StateWriter.h"
#include "engine/midi/LinkFormulas.h"
#include "platform/win/CodePage.h"

namespace {

std::string Text(const std::u16string& S) { return Utf16ToUtf8(S); }

// Same order as the five words of a link event and as the link line in Dump.
struct TLinkFields {
    int32_t ControlID, Dummy, EventID, Flags, SmoothSpeed;
};

void AddStateLink(TStateControllerLinks& Controllers, int32_t List, const TLinkFields& F, const std::u16string& Formula)
{
    auto Link = NewRemoteControl(F.Flags);
    Link->ControlID = F.ControlID;
    Link->Dummy = F.Dummy;
    Link->EventID = F.EventID;
    Link->SmoothSpeed = F.SmoothSpeed;
    // The formula is compiled while Link still owns the object; the move into the list below
    // leaves Link null.
    Controllers.CompileLinkFormula(*Link, Formula);
    Controllers.RemoteControlLists().Add(List, std::move(Link));
}

void DumpMarkers(std::ostream& O, const TTimeMarkerChan& List)
{
    for (const TTimeMarker& M : List.Markers)
        O << "  marker " << M.Time << " mode " << M.Mode << " '" << Text(M.Name) << "'\n";
}

} // namespace

TStateRig::TStateRig()
{
    MainWindow.ProjectCreated = 45000.5;
    // Counts back from the rig's own fixed time and not from the clock, so the work time in the
    // dump is the same in each run.
    MainWindow.WorkStart = MainWindow.StillNow - 0.125;
    // These values, the main volume among them, outlive a rig, so without the reset one test's
    // volume would show up in the next dump.
    ResetStoredEventValues();
}

// Touches nearly every part that Dump prints, with Cyrillic, a line break and an empty marker name
// among the texts.
void TStateRig::BuildProject()
{
    Engine.InsertChannel(Channels.Rack);
    Engine.InsertChannel(Channels.Rack);
    // ProjectTempo counts thousandths, so 128500 and the 128.5 passed below are the same tempo.
    Song.ProjectTempo = 128500;
    Song.SetProjectTempo(128.5, false);
    Song.CurPatNum = 3;
    Song.SongMode = true;
    Song.SetSwing(40);
    Channels.Rack.SetMasterPitch(-150);
    Song.BeatsPerBar = 3;
    Settings.PanLaw = 1;
    Settings.ShowInfo = true;
    Settings.TruncateClipNotes = true;
    Settings.Info = {u"Титул", u"Genre", u"Author", u"/data/folder", u"Line one\r\nline two", u"https://example.org"};
    Editor.SelFromTo(96, 480);
    MainWindow.SetChanFilterName(0, u"Drums");
    MainWindow.SetChanFilterName(1, u"Audio clips");
    MainWindow.SetRackHeight(333);
    MainWindow.SetLiveMode(true);
    MainWindow.SetAutoPDC(false);
    Channels.Rack.ShownFilterGroup = 1;
    // Goes through the event system, as Dump does when it reads the volume back.
    StateSetEventValue(GlobalMainVol, 10000, EV_Write);

    // Pattern 999 is the highest number the reader accepts. Pattern 3 gets notes, controls and a
    // marker, while pattern 7 below gets controls alone.
    for (int32_t P : {1, 3, 999}) {
        TNoteRecChannel& Notes = Patterns.GetPatNoteRecChan(P, false);
        for (int32_t I = 0; I < 4; ++I)
            Notes.AddNoteEvent(I * 96, 0x14000 + P, 48 + I, 60 + I, 0, MakeNoteLevels(90 + I));
    }
    Patterns.GetPatCtrlRecChan(3, false).AddEventAtTime(24, 0x20001, 5000);
    Patterns.GetPatCtrlRecChan(7, false).AddEventAtTime(0, 0x40000000, 6400);
    Patterns.Pattern(1).Name = u"Intro";
    Patterns.SetPatternColor(1, 0x504030);
    Patterns.Pattern(3).SSBeats = 3;
    Patterns.Pattern(3).SSLoop = true;
    Patterns.Pattern(3).TimeMarkerChan.AddMarker(384, u"Loop", 3);
    // No events at all: the pattern has to be kept for its name alone.
    Patterns.Pattern(12).Name = u"Named only";
    Song.GlobalCtrlEvents.AddEventAtTime(10, 0x30002, -7);

    for (int32_t I = 0; I < 3; ++I) {
        TPLEvent Item{};
        Item.Time = I * 384;
        Item.ID = PLTrackItemBaseID;
        Song.SongPlaylist.InitEvent(&Item);
        // Set after InitEvent, so whatever that call fills in for the row and the length does not
        // stand. The three items land one, two and three below LastPatNum.
        Item.NoteNum = int16_t(LastPatNum - (I + 1));
        Item.Length = 384;
        Song.SongPlaylist.InsertTimedEvent(&Item);
    }
    Song.SongMarkers.AddMarker(0, u"Start", 5);
    Song.SongMarkers.AddMarker(768, u"", 0);
    TPLTrackInfo& Track = Song.PLTrackTable[4];
    Track.Name = u"Bass";
    Track.Color = 0x304050;
    Track.HeightScale = 1.5f;
    Track.LiveTrigSnap = 2;
    Track.LinkToAbove = true;
    // A track whose one change is the switched-off flag, which must be enough to have it saved.
    Song.PLTrackTable[199].Enabled = false;

    // Flags 4 goes with list 0 and 8 with list 1, the same values the reader tests expect for
    // links of these lists.
    AddStateLink(Controllers, 0, {0x10203, 0, 0x20005, 4, 64}, u"1-Input");
    AddStateLink(Controllers, 1, {0x507, 0, 0x40000000, 8, 0}, u"Tension(Input,10)");
}

std::vector<uint8_t> TStateRig::Save(TStreamFormat Format, const TStateTarget& Target)
{
    TMemoryStream S;
    SaveStateToStream(S, Format, Target, Model);
    return StreamBytes(S);
}

int32_t TStateRig::Load(const std::vector<uint8_t>& Bytes, TStreamFormat Format, const TStateTarget& Target)
{
    TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
    const int32_t Result = LoadStateFromStream(S, Format, Target, Model);
    // Drops the calls the load itself made on the rig, so later checks see just what follows. The
    // damage test reads CloseRequests after Load, so that count must survive this.
    ForgetRecordedCalls();
    return Result;
}

// One line per record, with the bytes in memory order in groups of four: a time of 96 prints as
// "60000000". The loop relies on EventSize, so notes, controls and playlist items all go through
// here.
std::string DumpRecords(const TRecChannel& Chan)
{
    std::ostringstream O;
    for (int32_t I = 0; I < Chan.Count(); ++I) {
        const uint8_t* R = static_cast<const uint8_t*>(Chan.Events(I));
        O << "   ";
        for (int32_t B = 0; B < Chan.EventSize(); ++B) {
            static const char Hex[] = "0123456789abcdef";
            O << (B % 4 == 0 ? " " : "") << Hex[R[B] >> 4] << Hex[R[B] & 15];
        }
        O << "\n";
    }
    return O.str();
}

std::string TStateRig::Dump()
{
    std::ostringstream O;
    O << "tempo " << Song.ProjectTempo << " ppq " << Song.PPQ << " sig " << Song.BeatsPerBar << "/" << Song.StepsPerBeat
      << " swing " << Song.SwingAmount << " pitch " << Channels.Rack.MasterPitch << " songmode " << Song.SongMode
      << " curpat " << Song.CurPatNum << "\n";
    const TProjectInfoTexts& I = Settings.Info;
    O << "info '" << Text(I.Title) << "' '" << Text(I.Genre) << "' '" << Text(I.Author) << "' '" << Text(I.DataFolder)
      << "' '" << Text(I.Comments) << "' '" << Text(I.URL) << "'\n";
    O << "showinfo " << Settings.ShowInfo << " panlaw " << Settings.PanLaw << " truncate " << Settings.TruncateClipNotes
      << " autopdc " << MainWindow.AutoPDC() << " live " << MainWindow.LiveMode() << " rack " << MainWindow.RackHeight()
      << "\n";
    O << "created " << MainWindow.ProjectCreated << " worked " << MainWindow.GetProjectWorkTime() << "\n";
    const TEditorSelection Sel = Editor.GetSelection();
    O << "selection " << Sel.Start << ".." << Sel.End << " filter " << Channels.Rack.ShownFilterGroup;
    for (const auto& Name : MainWindow.FilterGroupNames())
        O << " '" << Text(Name) << "'";
    O << "\nmain volume " << StateSetEventValue(GlobalMainVol, 0, EV_Read) << "\nchannels " << Channels.Rack.ChanList.Count() << "\n";
    for (int32_t P = 1; P <= LastPatNum; ++P) {
        const TPatInfo& Pat = Patterns.Pattern(P);
        // A pattern may have no note or control channel, so each pointer is tested before Count is
        // called.
        const bool HasEvents = (Pat.NoteRecChan && Pat.NoteRecChan->Count()) || (Pat.CtrlRecChan && Pat.CtrlRecChan->Count());
        // Untouched patterns are left out. Tests rely on this when they expect "global ctrl" right
        // after the channel count.
        if (!HasEvents && Pat.Name.empty() && Pat.Color == DefaultClipColor && !Pat.SSBeats && !Pat.SSLoop &&
            Pat.TimeMarkerChan.Markers.empty())
            continue;
        // Hex is for the colour alone; std::dec switches back, since the stream would otherwise
        // print all later numbers in hex.
        O << "pattern " << P << " '" << Text(Pat.Name) << "' color " << std::hex << Pat.Color << std::dec << " ssbeats "
          << Pat.SSBeats << " ssloop " << Pat.SSLoop << "\n";
        if (Pat.NoteRecChan)
            O << "  notes\n" << DumpRecords(*Pat.NoteRecChan);
        if (Pat.CtrlRecChan)
            O << "  ctrl\n" << DumpRecords(*Pat.CtrlRecChan);
        DumpMarkers(O, Pat.TimeMarkerChan);
    }
    O << "global ctrl\n" << DumpRecords(Song.GlobalCtrlEvents);
    O << "playlist\n" << DumpRecords(Song.SongPlaylist);
    DumpMarkers(O, Song.SongMarkers);
    for (int32_t T = 1; T <= LastPLTrack; ++T) {
        const TPLTrackInfo& Tr = Song.PLTrackTable[size_t(T)];
        // Tracks at their defaults print nothing, so a test can show that a record was ignored by
        // finding no "track " line.
        if (IsPLTrackChanged(T, Tr))
            O << "track " << T << " '" << Text(Tr.Name) << "' color " << std::hex << Tr.Color << std::dec << " icon "
              << Tr.IconIndex << " enabled " << Tr.Enabled << " height " << Tr.HeightScale << "/" << Tr.ForcedHeight
              << " cliplock " << Tr.ClipLock << " live " << Tr.LiveLoopMode << Tr.LiveTrigMode << Tr.LiveTrigSnap
              << Tr.LiveTrigQueue << Tr.LiveTrigTol << Tr.LivePosSnap << " link " << Tr.LinkToAbove << "\n";
    }
    for (int32_t L = 0; L < RemoteControlListCount; ++L)
        for (int32_t I = 0; I < Controllers.RemoteControlList(L).Count(); ++I) {
            // The ids and flags print in hex and the smoothing in decimal, so 469 appears as 469.
            // A link without a compiled formula prints '', which is how a formula that fails to
            // compile shows.
            const TRemoteControl& Link = Controllers.RemoteControlList(L)[I];
            O << "link " << L << ": " << std::hex << Link.ControlID << " " << Link.Dummy << " " << Link.EventID << " "
              << Link.Flags << std::dec << " " << Link.SmoothSpeed << " '"
              << Text(Link.MapFormulaEval ? Link.MapFormulaEval->Text() : u"") << "'\n";
        }
    return O.str();
}

// The old folder is saved in the initializer, before the body changes the global.
TStateProgramFolder::TStateProgramFolder() : OldFolder(ProgramFolder)
{
    // Path is joined without a separator, so it must end in one. The folders have to exist before
    // the save below can create its file.
    std::filesystem::create_directories(Path + "Data/System");
    // Must come before the save, so that the program folder already points at Path when the file
    // name is asked for.
    ProgramFolder = Utf8ToUtf16(Path);
    TStateRig Fresh;
    SaveStateFile(EmptyProjectFileName(), sfProject, {}, false, Fresh.Model);
}

// Keep the object alive for the whole test, because later loads see the former folder again once
// it is gone.
TStateProgramFolder::~TStateProgramFolder() { ProgramFolder = OldFolder; }
