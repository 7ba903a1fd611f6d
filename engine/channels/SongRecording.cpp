/*
 * Collects played keys as notes in song ticks and later moves the whole take into the current
 * pattern. A key press adds a note of HeldNoteLength and its release closes it; in step edit the
 * notes stay open until the last key is up, which also starts the merge. The merge holds the mixer
 * and notes locks while it chooses one offset from song time to pattern time, saves undo, and
 * converts, cleans and merges control values and then notes. Lengths and displays are updated
 * after both locks are released.
 */
#include "engine/channels/SongRecording.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/MixResources.h"

namespace {

// As the Wrap argument it means the take is not folded into the pattern length; other values are
// used as a modulus.
constexpr int32_t NoWrap = 0x7FFFFFFF;
constexpr int32_t EarliestNoteSteps = 4; // a note starting earlier before the pattern is dropped
constexpr int32_t ScoreLogBytes = 32768, ScoreLogGap = 2048;
constexpr double StepEditScrollFactor = 0.03125;
constexpr int32_t AllPLLengths = PLLengthsChannelClips | PLLengthsTrackItems | PLLengthsPatternClips;

// A wrapped take leaves the values out of time order; a stable order keeps the value recorded
// last at a tick the one that survives cleaning.
void SortTakeValuesByTime(TCtrlRecChannel& Values)
{
    // An empty channel has no Event(0) whose address could be taken below.
    if (Values.Count() == 0)
        return;
    const TRecEvent* First = &Values.Event(0);
    std::vector<TRecEvent> Sorted(First, First + Values.Count());
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const TRecEvent& A, const TRecEvent& B) { return A.Time < B.Time; });
    Values.ReadFrom(Sorted.data(), int64_t(Sorted.size() * sizeof(TRecEvent)));
}

// Clears a flag however the merge ends.
class TMergeGuard {
public:
    explicit TMergeGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TMergeGuard() { FFlag = false; }
    TMergeGuard(const TMergeGuard&) = delete;
    TMergeGuard& operator=(const TMergeGuard&) = delete;

private:
    bool& FFlag;
};

} // namespace

TSongRecording::TSongRecording(TSongPatterns& Patterns, TChannelRack& Rack, TRecordLinks& Links)
    : FPatterns(Patterns), FRack(Rack), FLinks(Links)
{
}

void RefreshRecStartOfs(TSongState& Song)
{
    TPICriticalSectionLock Lock(Song.NotesLock);
    const int32_t Start = Song.PatternTable[size_t(Song.CurPatNum)].ReadStartTickPos;
    // Turns the instance's start into a song tick: a start of 5000 with a heard offset of 1000
    // gives 4000, so a note recorded at tick 4100 belongs at pattern tick 100. The "no start"
    // value must pass through unshifted, since MergeTake tests for it.
    Song.RecStartOfs = Start == NoReadStartTickPos ? NoReadStartTickPos : WrapAddTime(Start, -int64_t(Song.HeardTickOffset));
}

void TSongRecording::RecordNoteOn(const TChannel& Channel, int32_t NoteNum, uint32_t Levels, uint8_t Color)
{
    TSongState& Song = FPatterns.Song;
    const int32_t ID = Channel.RECEventID + PianoRollItemID;
    // The release starts at bit 16 and the colour fills the top byte, so colour 5 adds 0x05000000.
    const int32_t Pitch = DefaultPitchOfs | (DefaultRelease << 16) | (int32_t(Color) << 24);
    const bool Recording = !Switches.StepEdit && (Switches.Flags & RecordNotes);
    // The positions take the tempo and position locks, which come before the notes lock.
    const int32_t Time = Switches.StepEdit ? Song.GetSongPosTicksInt() : Recording ? Song.GetRecordTime() : 0;
    const int32_t LogTime = int32_t(Round(Song.GetPlayTimeMS()));
    if (Recording)
        RefreshRecStartOfs(Song);
    TPICriticalSectionLock Lock(Song.NotesLock);
    if (Switches.StepEdit || Recording)
        Song.RecNoteEvents.AddNoteEvent(Time, ID, HeldNoteLength, NoteNum, Pitch, Levels);
    // RecordNoteOff counts these down to find the release that ends a chord.
    if (Switches.StepEdit)
        ++FStepEditKeys;
    Song.ScoreLogNotes.AppendNoteEvent(LogTime, ID, HeldNoteLength, NoteNum, Pitch, Levels);
    Song.ScoreLogNotes.LimitBufferSize(ScoreLogBytes, ScoreLogGap);
}

void TSongRecording::RecordNoteOff(const TChannel& Channel, int32_t NoteNum, uint8_t ReleaseVelocity)
{
    TSongState& Song = FPatterns.Song;
    const int32_t ID = Channel.RECEventID + PianoRollItemID;
    const bool Recording = !Switches.StepEdit && (Switches.Flags & RecordNotes);
    const int32_t Time = Recording ? Song.GetRecordTime() : 0;
    const int32_t LogTime = int32_t(Round(Song.GetPlayTimeMS()));
    if (Recording)
        RefreshRecStartOfs(Song);
    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        if (Recording)
            Song.RecNoteEvents.EndNoteEvent(Time, ID, 0, NoteNum, ReleaseVelocity, Song.MinNoteLength);
        Song.ScoreLogNotes.EndNoteEvent(LogTime, ID, 0, NoteNum, ReleaseVelocity, 0);
    }
    if (!Switches.StepEdit)
        return;
    // The count can already be 0 after ClearStepEditKeys, and must not go negative. The callback
    // runs before the notes are closed because EndStepEditNotes takes their end from the position
    // it has just advanced.
    if (FStepEditKeys > 0 && --FStepEditKeys == 0 && OnStepEditKeysReleased)
        OnStepEditKeysReleased();
    if (FStepEditKeys == 0)
        EndStepEditNotes(ReleaseVelocity);
}

void TSongRecording::EndStepEditNotes(uint8_t ReleaseVelocity)
{
    TSongState& Song = FPatterns.Song;
    // Read before the notes lock is taken, so one position closes the whole chord.
    const int32_t Now = Song.GetSongPosTicksInt();
    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        TNoteRecChannel& Notes = Song.RecNoteEvents;
        for (int32_t I = 0; I < Notes.Count(); ++I) {
            TNoteEvent& E = Notes.Note(I);
            if (E.Length != HeldNoteLength)
                continue;
            // The position may have moved backwards, so the smaller tick becomes the start: a note
            // at 96 closed at 72 becomes 24 ticks long at 72. Length is computed before E.Time is
            // overwritten because it needs the old start.
            const int32_t Start = std::min(E.Time, Now);
            E.Length = SaturatedInt32(int64_t(std::max(E.Time, Now)) - Start);
            E.Time = Start;
            E.Release = ReleaseVelocity;
        }
    }
    // Called with the notes lock released, because the merge takes the mixer lock first and the
    // lock order is mixer before notes.
    MergeRecordedEvents();
}

void TSongRecording::InitAutomationEvent(int32_t ID, int32_t PatNum)
{
    TSongState& Song = FPatterns.Song;
    const int32_t Value = FLinks.GetEventValue(ID);
    TCtrlRecChannel& Target = PatNum < 0 ? Song.GlobalCtrlEvents : FPatterns.GetPatCtrlRecChan(PatNum, false);
    {
        TPICriticalSectionLock Lock(Song.NotesLock);
        Target.AddEventAtTime(0, ID, Value);
    }
    FPatterns.Links.RefreshProjectBrowserPattern(PatNum);
    // A negative PatNum wrote to the song's global channel, so there is no pattern length to
    // update.
    if (PatNum >= 0) {
        FPatterns.UpdatePatternLength(PatNum);
        FLinks.RefreshCurrentPattern();
    }
}

bool TSongRecording::PlaylistNamesCurrentPattern() const
{
    // Only the pattern items of the playlist track rows name a pattern by their note number;
    // other items keep their track there.
    const TPLRecChannel& Playlist = FPatterns.Song.SongPlaylist;
    // Pattern items count down from LastPatNum: pattern 1 is stored as LastPatNum - 1.
    const int32_t Named = LastPatNum - FPatterns.Song.CurPatNum;
    for (int32_t I = 0; I < Playlist.Count(); ++I)
        if (const TNoteEvent& E = Playlist.Note(I); E.ID == PLTrackItemBaseID && E.NoteNum == Named)
            return true;
    return false;
}

int32_t TSongRecording::CtrlTimeInPattern(int32_t Time, int32_t Offset, int32_t Wrap)
{
    const TSongState& Song = FPatterns.Song;
    const int32_t Tick = SaturatedInt32(std::max<int64_t>(int64_t(Time) + Offset, 0));
    // Snapping comes before the wrap: in a pattern of 384 ticks, a value at 383 that snaps to 384
    // then lands at 0 instead of just past the end.
    int32_t T = FLinks.SnapToMainSnap(Tick, Song.PatTicksPerBar);
    if (Wrap != NoWrap)
        T %= Wrap;
    return T;
}

bool TSongRecording::NoteInPattern(TNoteEvent& Note, int32_t Offset, int32_t Wrap)
{
    const TSongState& Song = FPatterns.Song;
    int64_t Time = int64_t(Note.Time) + Offset;
    // With 24 ticks per step a start at -96 is still accepted and one at -97 is dropped. A note
    // still held has no real length and is dropped too. On false the note is left as it was.
    if (Time < -int64_t(EarliestNoteSteps) * Song.TicksPerStep || Note.Length == HeldNoteLength)
        return false;
    // The end is taken before the start is clamped, so a note from -50 with length 100 keeps only
    // its part inside the pattern, 0 to 50.
    int64_t End = Time + Note.Length;
    Time = std::max<int64_t>(Time, 0);
    if (!Switches.StepEdit) {
        Time = FLinks.SnapToMainSnap(SaturatedInt32(Time), Song.PatTicksPerBar);
        End = FLinks.SnapToMainSnap(SaturatedInt32(End), Song.PatTicksPerBar);
    }
    int64_t Length = std::max<int64_t>(End - Time, Song.MinNoteLength);
    if (Wrap != NoWrap) {
        // Leaves room for the shortest note: with a wrap of 384 and a minimum of 4, a start at 383
        // moves to 380. A note crossing the end is cut there, not continued at the start, so 48
        // ticks from 360 become 24.
        Time = std::min<int64_t>(Time % Wrap, Wrap - Song.MinNoteLength);
        Length = std::min<int64_t>(Length, Wrap - Time);
    }
    Note.Time = SaturatedInt32(Time);
    Note.Length = SaturatedInt32(Length);
    return true;
}

int32_t TSongRecording::EarliestTimeInPattern(int32_t Offset, int32_t Wrap)
{
    const TSongState& Song = FPatterns.Song;
    int32_t First = INT32_MAX;
    for (int32_t I = 0; I < Song.RecCtrlEvents.Count(); ++I)
        First = std::min(First, CtrlTimeInPattern(Song.RecCtrlEvents.Event(I).Time, Offset, Wrap));
    for (int32_t I = 0; I < Song.RecNoteEvents.Count(); ++I) {
        // Works on a copy, since the recorded note must keep its song time until MergeNotes
        // converts it with the final offset.
        TNoteEvent E = Song.RecNoteEvents.Note(I);
        if (NoteInPattern(E, Offset, Wrap))
            First = std::min(First, E.Time);
    }
    return First;
}

void TSongRecording::MergeControlValues(int32_t Offset, int32_t Wrap)
{
    TSongState& Song = FPatterns.Song;
    TCtrlRecChannel& Values = Song.RecCtrlEvents;
    struct TRecordedID {
        int32_t ID, First;
    };
    std::vector<TRecordedID> IDs; // in order of first appearance
    for (int32_t I = 0; I < Values.Count(); ++I) {
        TRecEvent& E = Values.Event(I);
        E.Time = CtrlTimeInPattern(E.Time, Offset, Wrap);
        const auto It = std::find_if(IDs.begin(), IDs.end(), [&E](const TRecordedID& R) { return R.ID == E.ID; });
        // After wrapping, a later value can land earlier in the pattern, so the first time of an
        // ID is a running minimum.
        if (It == IDs.end())
            IDs.push_back({E.ID, E.Time});
        else
            It->First = std::min(It->First, E.Time);
    }
    SortTakeValuesByTime(Values);
    Values.Clean();
    TCtrlRecChannel& Pattern = FPatterns.GetPatCtrlRecChan(Song.CurPatNum, false);
    // The record end is a song tick: in pattern time it moves by the same offset.
    if (Song.RecEndTime >= 0) {
        int64_t End = int64_t(Song.RecEndTime) + Offset;
        // A take longer than the pattern replaces old values up to the last tick: an end at 1000
        // in 384 ticks becomes 383.
        if (Wrap != NoWrap)
            End = std::min<int64_t>(End, Wrap - 1);
        // Each control loses its old values only from its own first recorded value on. Without a
        // record end nothing is deleted and the take is just merged in.
        for (const TRecordedID& R : IDs)
            if (End >= R.First)
                Pattern.DeleteEventsFromTo(R.ID, R.ID, R.First, SaturatedInt32(End));
    }
    Pattern.MergeWith(&Values, 1);
    Pattern.Clean();
}

void TSongRecording::MergeNotes(int32_t Offset, int32_t Wrap)
{
    TSongState& Song = FPatterns.Song;
    TNoteRecChannel& Notes = Song.RecNoteEvents;
    std::vector<int32_t> Channels;
    int32_t First = INT32_MAX;
    int64_t LastEnd = INT32_MIN;
    for (int32_t I = 0; I < Notes.Count(); ++I) {
        TNoteEvent& E = Notes.Note(I);
        if (!NoteInPattern(E, Offset, Wrap)) {
            // Marked instead of removed, so that the loop's indexes stay valid; Clean runs on the
            // take before it is merged.
            E.ID = DeletedEventID;
            continue;
        }
        First = std::min(First, E.Time);
        LastEnd = std::max(LastEnd, int64_t(E.Time) + E.Length);
        // The upper 16 bits select the channel: 0x00050003 gives 0x00050000, and the deletion
        // below covers IDs up to 0x0005FFFF.
        const int32_t Chan = int32_t(uint32_t(E.ID) & 0xFFFF0000u);
        if (std::find(Channels.begin(), Channels.end(), Chan) == Channels.end())
            Channels.push_back(Chan);
    }
    Notes.Clean();
    TNoteRecChannel& Pattern = FPatterns.GetPatNoteRecChan(Song.CurPatNum, false);
    // Old notes go only in channels that were played, but over one span shared by all of them,
    // from the earliest start to the latest end. If every note was dropped, Channels is empty and
    // the pattern keeps its notes.
    if (!Switches.BlendRecording)
        for (int32_t Chan : Channels)
            Pattern.DeleteEventsFromTo(Chan, Chan + 0xFFFF, First, SaturatedInt32(LastEnd - 1));
    int32_t FirstID, LastID;
    // Selection moves to the new notes before they are merged; MergeRecordedEvents then scrolls
    // the piano roll to the selection.
    if (Switches.StepEdit && FLinks.PianoRollIDRange(FirstID, LastID)) {
        Pattern.DeselAll();
        Notes.SelAll(FirstID, LastID);
    }
    Pattern.MergeWith(&Notes, 1);
    Pattern.Clean();
}

void TSongRecording::MergeTake(int32_t Recorded, int32_t Wrap)
{
    TSongState& Song = FPatterns.Song;
    const uint32_t UndoFlags = (Recorded & 1 ? UF_CtrlEvents : 0) | (Recorded & 2 ? UF_Notes : 0);
    auto SaveUndo = [&Song](uint32_t Flags) {
        if (Song.Undo)
            Song.Undo->SaveProjectUndo(u"recorded stuff", Flags);
    };
    int32_t Offset = 0;
    // The playing instance's start is known, so subtracting it gives pattern time.
    if (Song.RecStartOfs != NoReadStartTickPos) {
        Offset = SaturatedInt32(-int64_t(Song.RecStartOfs));
        SaveUndo(UndoFlags);
    } else if (Song.SongMode && !Switches.PlaylistLiveMode) {
        // Returns before any undo step is saved; the caller still clears the take.
        if (PlaylistNamesCurrentPattern())
            return;
        const int32_t First = EarliestTimeInPattern(0, Wrap);
        if (First == INT32_MAX)
            return; // every note was dropped: nothing lands
        // Rounds down to a bar: a first event at 1000 with 384 ticks per bar starts the item at
        // 768, and the event lands at pattern tick 232.
        int32_t Start = First - First % Song.TicksPerBar;
        if (Switches.LoopRecording)
            Start = std::min(Start, FLinks.SongLoopStart());
        // The new playlist item belongs to the take: its undo step holds the playlist before it.
        SaveUndo(UndoFlags | UF_Playlist);
        FLinks.AddPatternItem(Song.CurPatNum, Start);
        Offset = -Start;
    } else {
        SaveUndo(UndoFlags);
    }
    if (Recorded & 1)
        MergeControlValues(Offset, Wrap);
    if (Recorded & 2)
        MergeNotes(Offset, Wrap);
}

bool TSongRecording::FinishAudioRecordings()
{
    TSongState& Song = FPatterns.Song;
    bool Any = false;
    TUndoItem* Step = nullptr;
    for (int32_t Track = 0; Track < FXTrackCount; ++Track) {
        std::u16string FileName;
        if (!FLinks.FinishTrackRecording(Track, FileName))
            continue;
        // The undo step is made at the first finished track and shared by the later ones, so a
        // take without audio adds no step here.
        if (!Any && Song.Undo)
            Step = Song.Undo->SaveProjectUndo(u"recorded stuff", UF_AudioRec);
        Any = true;
        if (Step)
            Step->Save_AudioRec(FileName);
        FLinks.CompleteTrackRecording(Track, Switches.LoopRecording && !Switches.BlendRecording);
    }
    if (Any)
        FLinks.ShowCurrentMixerTrack();
    return Any;
}

void TSongRecording::MergeRecordedEvents()
{
    if (FMerging)
        return;
    TMergeGuard Guard(FMerging);
    TSongState& Song = FPatterns.Song;
    int32_t Noted = 0;
    {
        TPICriticalSectionLock MixLock(FPatterns.Mix.MixLock);
        TPICriticalSectionLock NotesLock(Song.NotesLock);
        const int32_t Recorded = (Song.RecCtrlEvents.Count() > 0 ? 1 : 0) | (Song.RecNoteEvents.Count() > 0 ? 2 : 0);
        const int32_t PatLength = FPatterns.Pattern(Song.CurPatNum).PatLength;
        // The test for a positive length also keeps a zero length from being used as a modulus.
        // The length is read before the merge, so the take cannot change its own wrap.
        const bool Wraps = Switches.LoopRecording && !Song.SongMode && !Switches.StepEdit && PatLength > 0;
        if (Recorded)
            MergeTake(Recorded, Wraps ? PatLength : NoWrap);
        Noted = Recorded;
        Song.RecCtrlEvents.Clear();
        Song.RecNoteEvents.Clear();
        if (FinishAudioRecordings())
            Noted |= 4;
        FLinks.ClearRecordedIDLists();
        for (int32_t I = 0; I < FRack.ChanList.Count(); ++I)
            FRack.ChanList.GetChannel(I)->NoMoreNotes = false;
        // Both go back to "none", or the next take would be placed and trimmed by this one's
        // values.
        Song.RecEndTime = -1;
        Song.RecStartOfs = NoReadStartTickPos;
    }
    if (!Noted)
        return;
    if (Noted & 3) {
        FPatterns.UpdatePatternLength(Song.CurPatNum);
        FLinks.RefreshCurrentPattern();
        if (Switches.StepEdit && FLinks.PianoRollHasSelection())
            FLinks.ScrollPianoRollToSelection(StepEditScrollFactor);
    }
    if (Noted & 4)
        FPatterns.UpdatePLEventLengths(AllPLLengths);
    FLinks.AfterEdition();
    FPatterns.Links.RefreshProjectBrowserPattern(Song.CurPatNum);
}
