/*
 * Edits and summarises the steps and piano-roll notes of the rack's channels, pattern by pattern.
 * Steps exist in two forms, as parameters in a step line or as notes in the pattern's shared note
 * list; SendLinesToPR turns the first into the second and frees the line. Note edits run under a
 * lock and are followed by the refresh methods, which rescan the current pattern. That scan leaves
 * a summary in each channel, and UpdatePRView picks the row's view from it, so a view is only as
 * fresh as the last scan.
 */
#include "engine/channels/ChannelSteps.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Units/base/QuickRegIniFile.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr int32_t DefaultSSBeats = 4;
constexpr int32_t StepNoteNum = 60;
// Starting value for the lowest note in a scan. A channel without notes keeps lowest 131 and
// highest 0, a reversed range that no real note can produce.
constexpr int32_t ScanMinNote = 131;
constexpr int32_t PanHintMax = 128;
constexpr int32_t CentsPerPitchStep = 10;
constexpr int32_t PitchStepCentre = 1200; // cents at the row's default

// One id serves both purposes here: it is stamped on the channel's new notes and it names the
// piano roll to open or query.
int32_t PianoRollID(const TPublicChannel& C) { return C.RECEventID + PianoRollItemID; }

// Pitch offset, reserved byte, release and special flags as the note's pitch word.
int32_t PitchWord(uint8_t PitchOfs, uint8_t Release, uint8_t SpecialFlags)
{
    // The offset takes bits 0 to 7, the release 16 to 23 and the flags 24 to 31. The bytes are
    // widened to unsigned first, so a flag byte of 128 or more is not shifted into the sign of an
    // int.
    return int32_t(uint32_t(PitchOfs) | uint32_t(Release) << 16 | uint32_t(SpecialFlags) << 24);
}

uint32_t LevelsWord(uint8_t Pan, uint8_t Velocity, uint8_t ModX, uint8_t ModY)
{
    return TNoteEventLevels{Pan, Velocity, ModX, ModY}.Word();
}

// Every note of the channels whose event ids start at Starts, in one pass. Their ranges are of
// one width: an id lies in some range exactly when it lies in that of the last start below it.
void DeleteChannelNotes(TNoteRecChannel& Notes, std::vector<int32_t> Starts)
{
    // The binary search below needs the starts in ascending order, and channels may be passed in
    // any order.
    std::sort(Starts.begin(), Starts.end());
    Notes.DeleteNotesWhere([&Starts](const TNoteEvent& E) {
        const auto After = std::upper_bound(Starts.begin(), Starts.end(), E.ID);
        // An id below every start yields begin and is kept. The sum is taken in 64 bits so that a
        // start near the top of int32_t cannot overflow.
        return After != Starts.begin() && int64_t(E.ID) < int64_t(*(After - 1)) + ChannelEventIDRange;
    });
}

} // namespace

TChannelSteps::TChannelSteps(TChannelRack& Rack, TSongPatterns& Patterns, TStepLinks& Links)
    : FRack(Rack), FPatterns(Patterns), FLinks(Links)
{
    // Patterns keeps a plain pointer to this object and must outlive it, because the destructor
    // writes to Patterns to clear that pointer.
    FPatterns.Channels = this;
}

TChannelSteps::~TChannelSteps() { FPatterns.Channels = nullptr; }

void TChannelSteps::ReadSettings(TQuickRegIniFile& Settings)
{
    MuteRemovedSteps = Settings.ReadBool(u"General\\TamborelMainForm", u"MuteRemovedSteps", false);
}

void TChannelSteps::MarkProjectChanged()
{
    FPatterns.Links.SetProjectModified();
    FPatterns.Links.UpdateProjectWorkTime();
}

void TChannelSteps::SetFX(TPublicChannel& C, int32_t PatNum, int32_t Pos, int32_t FXNum, uint8_t Value)
{
    if (C.SSGrid.Lines.SetFX(PatNum, Pos, FXNum, Value))
        MarkProjectChanged();
}

// Works on the half-open tick range of the step: with 24 ticks per step, Pos 3 covers ticks 72 to
// 95. Notes of other channels in that range are passed over, since one list holds the notes of the
// whole pattern.
void TChannelSteps::PRSetBit(TPublicChannel& C, int32_t Pos, uint8_t Value)
{
    TSongState& Song = FRack.Song;
    const int32_t T0 = Pos * Song.TicksPerStep;
    const int32_t T1 = T0 + Song.TicksPerStep;
    {
        // The lock covers just the edit; its scope ends before the views are refreshed.
        TPICriticalSectionLock Lock(Song.NotesLock);
        TNoteRecChannel& Notes = FPatterns.GetPatNoteRecChan(Song.CurPatNum, true);
        int32_t I = 0;
        Notes.MovePosToTime(I, T0);
        bool Handled = false;
        // Stopping at the first note at or past T1 relies on the list being in time order.
        while (I < Notes.Count() && Notes.Note(I).Time < T1) {
            TNoteEvent& E = Notes.Note(I);
            if (E.ChanID() != C.ChanIndex) {
                ++I;
            } else if (MuteRemovedSteps) {
                // With MuteRemovedSteps a cleared step keeps its notes, only muted, so setting it
                // again brings back their pitch and levels. Handled then prevents a default note
                // from being added beside them.
                E.SpecialFlags = Value == 0 ? uint8_t(E.SpecialFlags | NF_Muted) : uint8_t(E.SpecialFlags & ~NF_Muted);
                Handled = true;
                ++I;
            } else if (Value == 0) {
                Notes.DeleteNoteEvent(I, false); // the next note moves into place I
            } else {
                ++I;
            }
        }
        if (!Handled && Value > 0)
            Notes.AddNoteEvent(T0, PianoRollID(C), 0, StepNoteNum, PitchWord(DefaultPitchOfs, DefaultRelease, 0),
                               DefaultNoteLevels);
    }
    RefreshStepGrids();
    RefreshAfterPatternChange();
    MarkProjectChanged();
}

void TChannelSteps::SendToPR_Int(TPublicChannel& C, int32_t SourcePatNum, int32_t DestPatNum, int32_t Flags)
{
    SendLinesToPR({&C}, SourcePatNum, DestPatNum, Flags);
}

void TChannelSteps::SendToPR(const std::vector<TPublicChannel*>& Chans, int32_t PatNum)
{
    SendLinesToPR(Chans, PatNum, PatNum, 0);
}

// One channel after the other would give the same notes: no channel's notes lie in another's
// ids, and the notes added for each go, in turn, ahead of those already at their times.
void TChannelSteps::SendLinesToPR(const std::vector<TPublicChannel*>& Chans, int32_t SourcePatNum,
                                  int32_t DestPatNum, int32_t Flags)
{
    // Channels without a line for the source pattern are left out altogether, so their notes in
    // the destination survive even when Flags is 0. If no channel has a line, nothing is touched.
    std::vector<TPublicChannel*> WithLines;
    std::vector<int32_t> IDStarts;
    for (TPublicChannel* C : Chans)
        if (C->SSGrid.Lines.Line(SourcePatNum)) {
            WithLines.push_back(C);
            IDStarts.push_back(C->RECEventID);
        }
    if (WithLines.empty())
        return;
    TSongState& Song = FRack.Song;
    const TPatInfo& Source = FPatterns.Pattern(SourcePatNum);
    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        TNoteRecChannel& Notes = FPatterns.GetPatNoteRecChan(DestPatNum, false);
        Notes.DeselAll();
        // The old notes must go before the insertion: the new ones carry ids in the same ranges
        // and would be deleted with them.
        if (Flags == 0)
            DeleteChannelNotes(Notes, std::move(IDStarts));
        std::vector<TNoteEvent> Added;
        for (const TPublicChannel* C : WithLines)
            AddLineNotes(*C, *C->SSGrid.Lines.Line(SourcePatNum), Source, Added);
        Notes.InsertTimedNotes(Added);
    }
    // The lines are freed last because AddLineNotes reads them.
    for (TPublicChannel* C : WithLines)
        C->SSGrid.Lines.ResetPat(SourcePatNum);
}

void TChannelSteps::AddLineNotes(const TPublicChannel& C, const TStepLine& Line, const TPatInfo& Source,
                                 std::vector<TNoteEvent>& Added) const
{
    const TSongState& Song = FRack.Song;
    const int32_t S = std::max(Song.StepsPerBeat, 1);
    const int32_t Beats = Source.SSBeats != 0 ? Source.SSBeats : DefaultSSBeats;
    // N is the length after which the line repeats: the pattern's beats in steps, but no more than
    // the whole beats that fit in 64 steps. With 4 steps per beat and SSBeats 0 it is min(64, 16)
    // = 16; with 6 steps per beat and 12 beats it is min(60, 72) = 60. More than 64 steps per beat
    // would give 0, which the clamp raises to 1 so that the modulo below stays valid.
    const int32_t N = std::clamp(std::min(StepLineSteps - StepLineSteps % S, Beats * S), 1, StepLineSteps);
    const int32_t Step = Song.TicksPerStep;
    // The line holds 64 steps whatever SSLength says.
    const int32_t Steps = std::min(Source.SSLength, StepLineSteps);
    // The loop must reach the end of both the line and the pattern. With N 16, 24 ticks per step
    // and a pattern of 768 ticks, End is 768 and a looping line is played twice.
    const int64_t End = std::max<int64_t>(int64_t(N) * Step, Source.PatLength);
    for (int64_t T = 0, StepNum = 0; T < End; T += Step, ++StepNum) {
        const bool Wraps = Source.SSLoop && T < Source.PatLength;
        // Past the line without wrapping, no later step wraps either.
        if (!Wraps && StepNum >= Steps)
            break;
        const int32_t K = int32_t(Wraps ? StepNum % N : StepNum);
        // A wrapped position can lie beyond a shorter SSLength. With N 16 and SSLength 12,
        // positions 12 to 15 are skipped in each round, and the loop goes on to the next one.
        if (K >= Steps || !(Line.At(spDot, K) & StepDotOn))
            continue;
        // Swing follows the running step number, not the position in the line. With N 15, step 15
        // reads position 0 but is odd and is therefore swung.
        const bool OddStep = StepNum % 2 != 0;
        const int32_t Time = int32_t(T) + Song.ScaleTicksFrom48(Line.At(spShift, K)) + (OddStep ? Song.SwingTicks : 0);
        const uint8_t Special = (Line.At(spDot, K) & StepDotPorta) ? NF_Porta : 0;
        Added.push_back(TNoteRecChannel::MakeNote(
            Time, PianoRollID(C), 0, Line.At(spNote, K), PitchWord(Line.At(spPitch, K), DefaultRelease, Special),
            LevelsWord(Line.At(spPan, K), Line.At(spVelocity, K), Line.At(spModX, K), Line.At(spModY, K))));
    }
}

bool TChannelSteps::SwitchPR(TPublicChannel& C)
{
    FLinks.SwitchPianoRoll(PianoRollID(C));
    return true;
}

TEditorWindow* TChannelSteps::ForceOpenPR(TPublicChannel& C) { return FLinks.ForceOpenPianoRoll(PianoRollID(C)); }

bool TChannelSteps::IsPROpen(TPublicChannel& C) { return FLinks.IsEditorShowing(PianoRollID(C)); }

bool TChannelSteps::LoadScore(TPublicChannel& C, const std::u16string& FileName)
{
    // The undo state has to be saved before SetScore replaces the notes.
    if (FRack.Song.Undo)
        FRack.Song.Undo->SaveProjectUndo(u"score loading", UF_Notes);
    TNoteRecChannel Notes;
    if (!FLinks.ReadScore(FileName, Notes))
        return false;
    SetScore(C, Notes, true);
    return true;
}

// Changes the caller's Notes: they are renumbered to the channel and, with its piano roll open,
// selected. The channel's step line for the current pattern is dropped even when Overwrite is
// false.
void TChannelSteps::SetScore(TPublicChannel& C, TNoteRecChannel& Notes, bool Overwrite)
{
    TSongState& Song = FRack.Song;
    {
        TPICriticalSectionLock Lock(FRack.Hosting.Mix.MixLock);
        C.SSGrid.Lines.ResetPat(Song.CurPatNum);
        Notes.ChangeChanID(C.ChanIndex);
        TNoteRecChannel& PatNotes = FPatterns.GetPatNoteRecChan(Song.CurPatNum, false);
        if (Overwrite)
            DeleteChannelNotes(PatNotes, {C.RECEventID});
        // The selection is settled on both sides before the merge, while old and loaded notes are
        // still in separate lists.
        if (IsPROpen(C)) {
            PatNotes.DeselAll();
            Notes.SelAll(INT32_MIN, INT32_MAX);
        }
        PatNotes.MergeWith(&Notes, 0);
    }
    RefreshStepGrids();
    RefreshAfterPatternChange();
}

// For the current pattern the answer comes from the last scan. Another pattern is scanned over the
// same channel fields, so the current one must be scanned again before returning, or the rows
// would go on showing the other pattern's summary.
bool TChannelSteps::IsPatEmpty_PR(TPublicChannel& C, int32_t PatNum)
{
    const int32_t Cur = FRack.Song.CurPatNum;
    if (PatNum == Cur)
        return C.PatEventsCount == 0;
    ScanPatternNotes(PatNum);
    const bool Empty = C.PatEventsCount == 0;
    ScanPatternNotes(Cur);
    return Empty;
}

void TChannelSteps::ScanPatternNotes(int32_t PatNum)
{
    const TSongState& Song = FRack.Song;
    const TPatInfo& P = FPatterns.Pattern(PatNum);
    const TChanList& Chans = FRack.ChanList;
    // A negative length would become a huge size_t, hence the floor of 0.
    const size_t PatSteps = size_t(std::max(P.GetPatLength_SS(Song.TicksPerBeat, Song.StepsPerBeat), 0));
    // All channels are reset before the early return below, so a pattern without a note list
    // clears the old summaries too.
    for (int32_t I = 0; I < Chans.Count(); ++I) {
        TPublicChannel& C = *Chans.GetChannel(I);
        C.PatEventsCount = 0;
        C.PatMinNote = ScanMinNote;
        C.PatMaxNote = 0;
        C.SSGrid.SSCompatible = true;
        C.SSGrid.PRStepLine.assign(PatSteps, 0);
    }
    if (!P.NoteRecChan)
        return;
    for (int32_t I = 0; I < P.NoteRecChan->Count(); ++I) {
        const TNoteEvent& E = P.NoteRecChan->Note(I);
        if (E.ChanID() >= Chans.Count())
            continue;
        TPublicChannel& C = *Chans.GetChannel(E.ChanID());
        ++C.PatEventsCount;
        C.PatMinNote = std::min<int32_t>(C.PatMinNote, E.NoteNum);
        C.PatMaxNote = std::max<int32_t>(C.PatMaxNote, E.NoteNum);
        // A single note with a length is enough to make the channel's notes unfit for step
        // buttons.
        if (E.Length != 0)
            C.SSGrid.SSCompatible = false;
        // At 24 ticks per step a note at tick 100 marks step 4. Muted notes mark no step, though
        // they were counted above.
        const int32_t Step = E.Time / Song.TicksPerStep;
        if (!E.IsMuted() && Step >= 0 && size_t(Step) < PatSteps)
            C.SSGrid.PRStepLine[size_t(Step)] = 1;
    }
}

// The scan has to come first, as UpdatePRView decides from the counts and flags it leaves.
void TChannelSteps::UpdateChannelPatternViews()
{
    ScanPatternNotes(FRack.Song.CurPatNum);
    FLinks.UpdateStepGridScale();
    for (int32_t I = 0; I < FRack.ChanList.Count(); ++I)
        UpdatePRView(*FRack.ChanList.GetChannel(I));
}

// A channel outside the filter gets step buttons. With interactive steps the notes appear only if
// they cannot be shown as steps; otherwise one note is enough to switch the row to the miniature.
void TChannelSteps::UpdatePRView(TPublicChannel& C)
{
    const TStepGrid& G = C.SSGrid;
    int32_t Mode;
    if (!C.IsInChanFilter())
        Mode = PRViewSteps;
    else if (FRack.StepView.InteractiveSteps)
        Mode = G.SSCompatible ? PRViewSteps : PRViewNotes;
    else if (C.PatEventsCount > 0)
        Mode = PRViewNotes;
    else
        Mode = G.SSCompatible ? PRViewEmpty : PRViewIncompatible;
    // The grid first, so that it sees the change (its overview picture and play line follow);
    // without a grid shown the mode is kept all the same.
    FLinks.ShowStepGridView(C.ChanIndex, Mode);
    C.SSGrid.PRView = Mode;
}

// Does not rescan the notes; a change to the notes themselves needs RefreshAfterPatternChange.
void TChannelSteps::AfterStepEdit(TPublicChannel& C)
{
    FLinks.RepaintStepGrid(C.ChanIndex);
    UpdatePRView(C);
}

void TChannelSteps::RefreshStepGrids()
{
    for (int32_t I = 0; I < FRack.ChanList.Count(); ++I)
        FLinks.RepaintStepGrid(FRack.ChanList.GetChannel(I)->ChanIndex);
}

void TChannelSteps::RefreshAfterPatternChange()
{
    FPatterns.UpdatePatternLength(FRack.Song.CurPatNum);
    FLinks.EditorsFollowCurrentPattern();
    FLinks.RefreshSongPosSlider();
    UpdateChannelPatternViews();
    FLinks.RefreshProjectBrowserPatterns();
}

std::u16string TChannelSteps::StepPosText(int32_t Pos)
{
    const TSongState& Song = FRack.Song;
    if (Pos < 0 || Pos >= FPatterns.Pattern(Song.CurPatNum).SSLength)
        return u"";
    return FLinks.FormatSongPosBST(Pos * Song.TicksPerStep, Song.PatTicksPerBar, false);
}

std::u16string TChannelSteps::GetStepParamText(int32_t Row, int32_t Value)
{
    if (Row < 0 || Row >= StepParamCount)
        return u"";
    const int32_t Max = StepParams()[size_t(Row)].MaxVal;
    const int32_t V = std::clamp(Value, 0, Max);
    switch (Row) {
    case spPan:
        return FLinks.HintValuePan(V, PanHintMax);
    case spVelocity:
    case spRelease:
        return FLinks.HintValue(V, Max);
    case spModX:
    case spModY:
        // Centres the value: 0 is shown as -Max, half of Max as 0 and Max as +Max.
        return FLinks.HintValue(2 * V - Max, Max);
    case spPitch:
        // Value 120 gives 0 cents, 125 gives 50 and 0 gives -1200.
        return FLinks.CentsToStr(V * CentsPerPitchStep - PitchStepCentre);
    case spShift:
        return FLinks.HintValueTime(V);
    default:
        return u"";
    }
}

void TChannelSteps::ShowStepParamHint(int32_t Row, int32_t Value, const std::u16string& Text)
{
    FLinks.ShowHintMsg(u"^^" + GetStepParamText(Row, Value) + u"^" + Text);
}

// Looks at step lines only, not at notes. The earliest step of any channel wins, so first steps 6
// and 9 at 24 ticks per step give 144; INT32_MAX means that no channel has a step on.
int32_t TChannelSteps::FirstStepTime(int32_t PatNum) const
{
    const int32_t SSLength = FPatterns.Pattern(PatNum).SSLength;
    int32_t T = INT32_MAX;
    for (int32_t I = FRack.ChanList.Count() - 1; I >= 0; --I) {
        const int32_t J = FRack.ChanList.GetChannel(I)->SSGrid.Lines.FirstStepOn(PatNum, SSLength);
        if (J >= 0)
            T = std::min(T, J * FRack.Song.TicksPerStep);
    }
    return T;
}

void TChannelSteps::ForceOpenPR(int32_t ChanNum)
{
    if (ChanNum >= 0 && ChanNum < FRack.ChanList.Count())
        ForceOpenPR(*FRack.ChanList.GetChannel(ChanNum));
}
