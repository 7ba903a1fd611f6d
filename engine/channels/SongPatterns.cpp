/*
 * Keeps the pattern table of the song state: names, colours, recorded channels, lengths and the
 * activity counts behind the pattern and playlist track displays. Edits go into the song state
 * first, and the links then tell the editors, browser and playback. Lengths are derived from
 * measures of the recorded notes and events, together with the time markers, and playlist clips in
 * turn take their lengths from them. Recorded channels are created on first use and live until the
 * pattern is cleared.
 */
#include "engine/channels/SongPatterns.h"

#include <algorithm>
#include <climits>

#include "Units/base/AllTools_Text.h"
#include "Units/base/QuickLFLists.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr int32_t PatInstancesLengths = 3;
constexpr int32_t PatternColorChanged = 1;
constexpr int32_t MinPatternBars = 4; // the step sequencer works on at least this many bars

// Rounded up to whole bars, at least one.
int32_t WholeBars(int64_t Rounded, int32_t Bar)
{
    // The caller has already added the rounding, so this only cuts down to a bar line. With bars
    // of 384, content of 400 arrives as 783 and gives 768; content of 0 arrives as 383, is cut to
    // 0 and raised to 384.
    return int32_t(std::clamp<int64_t>(Rounded - Rounded % Bar, Bar, INT32_MAX));
}

} // namespace

TSongPatterns::TSongPatterns(TSongState& SetSong, TMixResources& SetMix, TPatternLinks& SetLinks,
                             TLFMsgHandler_MW& VisMsgQueue)
    : Song(SetSong), Mix(SetMix), Links(SetLinks), FVisMsgQueue(VisMsgQueue)
{
    // The step captures this object, which therefore has to outlive any scan that can still run
    // it.
    Song.Scan.Register(ssPatternLengths, "pattern lengths", [this](TEventFilterProc) {
        // The patterns step of this scan measured every channel it filtered.
        UpdateAllPatternLengths(true);
    });
}

// Puts a pattern back to its defaults. The name and colour go through their setters so that the
// views showing them are told.
void TSongPatterns::ClearPattern(int32_t PatNum)
{
    TPatInfo& P = Pattern(PatNum);
    SetPatternName(PatNum, u"");
    P.IconIndex = 0;
    SetPatternColor(PatNum, DefaultClipColor);
    P.SSBeats = 0;
    P.SSLoop = false;
    if (P.CtrlRecChan || P.NoteRecChan) {
        // The mix routine lets go of them before they are freed.
        {
            // Held only while playback drops the channels; they are freed after the lock is
            // released. Either pointer may be null, as one recorded channel is enough to get here.
            TPICriticalSectionLock Lock(Song.NotesLock);
            Links.RemovePlayingChannels(P.CtrlRecChan.get(), P.NoteRecChan.get());
        }
        P.CtrlRecChan.reset();
        P.NoteRecChan.reset();
    }
    P.NotesMeasure = {};
    P.CtrlMeasure = {};
    P.TimeMarkerChan.Clear();
    P.RecChanLength = P.PatLength = 0;
    P.SSLength = DefaultSSLength;
    P.VisMinNoteNum = DefaultMinNoteNum;
    P.VisMaxNoteNum = DefaultMaxNoteNum;
    P.IsEmpty_Step = true;
    P.ReadStartTickPos = NoReadStartTickPos;
    P.ClipEndTime = NoClipEndTime;
    P.Activity.Reset();
}

// An unnamed pattern gets a default name made from its number, and UsedDefault reports that.
// StripDash removes one leading dash only: "-Intro" gives "Intro", "--A" gives "-A", and "-" alone
// gives an empty name.
std::u16string TSongPatterns::GetPatternName(int32_t PatNum, bool StripDash, bool* UsedDefault) const
{
    const std::u16string& Name = Pattern(PatNum).Name;
    if (UsedDefault)
        *UsedDefault = Name.empty();
    if (Name.empty())
        return u"Паттерн " + IntToStrPadded(PatNum, 0, u' ');
    if (StripDash && Name[0] == u'-')
        return Name.substr(1);
    return Name;
}

void TSongPatterns::SetPatternName(int32_t PatNum, const std::u16string& Name)
{
    Pattern(PatNum).Name = Name;
    Links.UpdateEditorCaption();
    if (!Links.IsUpdateSuspended()) {
        Links.RefreshProjectBrowserPattern(PatNum);
        Links.RefreshPatternSelector();
    }
}

std::u16string TSongPatterns::FindUniquePatternName(const std::u16string& Name) const
{
    if (Name.empty())
        return Name;
    // The callback answers whether a candidate is taken. A pattern's own present name counts as
    // taken too, since no pattern from 1 up is left out.
    return UniqueHashName(Name, [this](const std::u16string& Candidate) {
        for (int32_t N = 1; N <= LastPatNum; ++N)
            if (Pattern(N).Name == Candidate)
                return true;
        return false;
    });
}

void TSongPatterns::SetPatternColor(int32_t PatNum, int32_t Color)
{
    Pattern(PatNum).Color = NormalizeClipColor(Color);
    Links.InvalidateEditorPanels();
    Links.NotifyColorChanged(PatternColorChanged);
}

// Does nothing while the song is stopped. Otherwise all event channels are sought again, not just
// the one that was added.
void TSongPatterns::JoinPlayback(bool Seek)
{
    if (Seek && Song.PlayState != 0)
        Links.SeekAllEventChannels(Song.SongPos + 1);
}

// Returns the pattern's event channel, creating it if needed. The owner number is set before
// playback is sought, so the channel already names its pattern by then. The reference is good
// until ClearPattern frees the channel.
TCtrlRecChannel& TSongPatterns::GetPatCtrlRecChan(int32_t PatNum, bool Seek)
{
    TPatInfo& P = Pattern(PatNum);
    if (!P.CtrlRecChan) {
        P.CtrlRecChan = std::make_unique<TCtrlRecChannel>();
        P.CtrlRecChan->OwnerPatNum = PatNum;
        JoinPlayback(Seek);
    }
    return *P.CtrlRecChan;
}

TNoteRecChannel& TSongPatterns::GetPatNoteRecChan(int32_t PatNum, bool Seek)
{
    TPatInfo& P = Pattern(PatNum);
    if (!P.NoteRecChan) {
        P.NoteRecChan = std::make_unique<TNoteRecChannel>();
        P.NoteRecChan->OwnerPatNum = PatNum;
        JoinPlayback(Seek);
    }
    return *P.NoteRecChan;
}

// Brings the owner numbers back in line with the table positions, which they must match after
// patterns have changed places. Pattern 0 is included.
void TSongPatterns::RenumberPatternChannels()
{
    for (int32_t N = 0; N <= LastPatNum; ++N) {
        TPatInfo& P = Pattern(N);
        if (P.CtrlRecChan)
            P.CtrlRecChan->OwnerPatNum = N;
        if (P.NoteRecChan)
            P.NoteRecChan->OwnerPatNum = N;
    }
}

void TSongPatterns::UpdatePatternLength(int32_t PatNum) { UpdatePatternLength(PatNum, false); }

// Derives all lengths of a pattern from its measures and markers, then refreshes what shows them.
// UseTakenMeasures lets measures taken by the current scan, known by its serial, stand in for new
// ones.
void TSongPatterns::UpdatePatternLength(int32_t PatNum, bool UseTakenMeasures)
{
    TPatInfo& P = Pattern(PatNum);
    const uint64_t Serial = Song.Scan.Serial();
    const TPatNotesMeasure Notes = P.CurrentNotesMeasure(Serial, UseTakenMeasures);
    const TPatCtrlMeasure Ctrl = P.CurrentCtrlMeasure(Serial, UseTakenMeasures);
    P.VisMinNoteNum = Notes.MinNote;
    P.VisMaxNoteNum = Notes.MaxNote;
    const int64_t Length = std::max(Ctrl.End, Notes.End);
    // The latest of the last event, last note and last marker, compared in 64 bits so that a huge
    // end is capped instead of wrapping.
    P.RecChanLength = int32_t(std::min<int64_t>(std::max<int64_t>(Length, P.TimeMarkerChan.GetLastMarkerTime()), INT32_MAX));
    P.IsEmpty_Step = true;
    // A lowest note of INT32_MAX means that there are no notes, so both ends of the range fall
    // back to one default.
    if (P.VisMinNoteNum == INT32_MAX)
        P.VisMinNoteNum = P.VisMaxNoteNum = DefaultMinNoteNum;
    P.CtrlUniqueIDs = Ctrl.UniqueIDs;

    const int32_t Marker = P.TimeMarkerChan.LengthMarkerTime();
    const int32_t Bar = Song.PatTicksPerBar;
    // A length marker is taken exactly, without rounding to bars; otherwise the content is rounded
    // up to whole bars.
    P.PatLength = Marker > 0 ? Marker : WholeBars(int64_t(P.RecChanLength) + Bar - 1, Bar);
    // Counted in steps, not ticks: with 16 steps to a bar the step length is at least 64.
    const int32_t NewSSLength =
        std::max(P.GetPatLength_SS(Song.TicksPerBeat, Song.StepsPerBeat), MinPatternBars * Song.StepsPerBar);
    if (NewSSLength != P.SSLength) {
        P.SSLength = NewSSLength;
        Links.ReapplyStepsShown();
    }
    // Content reaching less than a step into a bar does not show that bar.
    const int32_t OldVisLength = P.VisPatLength;
    // With bars of 384 and steps of 24, content of 400 gives 760 and shows one bar, while 408, a
    // full step into the second bar, gives 768 and shows two.
    P.VisPatLength = Marker > 0 ? Marker : WholeBars(int64_t(P.RecChanLength) + Bar - Song.TicksPerStep, Bar);

    Links.InvalidatePatInstances(PatNum, PatInstancesLengths);
    if (!Links.IsUpdateSuspended()) {
        if (P.VisPatLength != OldVisLength)
            Links.EditorLengthChanged();
        Links.RefreshProjectBrowserPattern(PatNum);
    }
    if (PatNum == Song.CurPatNum)
        UpdateCurPatVisLength();
}

void TSongPatterns::UpdateAllPatternLengths(bool UseTakenMeasures)
{
    for (int32_t N = 1; N <= LastPatNum; ++N)
        UpdatePatternLength(N, UseTakenMeasures);
}

void TSongPatterns::UpdateCurPatVisLength() { Song.CurPatVisLength = Pattern(Song.CurPatNum).VisPatLength; }

// Looks only at the first entry of each recorded channel, so it relies on both being sorted by
// time. Steps are asked for only if something earlier than the time found is possible. A pattern
// without any events gives 0.
int32_t TSongPatterns::GetPatternFirstEventTime(int32_t PatNum) const
{
    const TPatInfo& P = Pattern(PatNum);
    int32_t T = INT32_MAX;
    if (P.CtrlRecChan && P.CtrlRecChan->Count() > 0)
        T = RecordTime(P.CtrlRecChan->Events(0));
    if (P.NoteRecChan && P.NoteRecChan->Count() > 0)
        T = std::min(T, P.NoteRecChan->Note(0).Time);
    if (T > 0 && Channels)
        T = std::min(T, Channels->FirstStepTime(PatNum));
    return T == INT32_MAX ? 0 : T;
}

// Opens the piano roll if the pattern has notes, else the event editor if it has events, and
// applies the selection only if one of these was the case.
void TSongPatterns::OpenPatternAt(int32_t PatNum, int32_t SelStart, int32_t SelEnd, int32_t Time)
{
    Links.SelectPattern(PatNum);
    Links.FocusChannelRackWhenVisible();
    const int32_t Bar = Song.PlayTicksPerBar;
    // The double remainder rounds down for negative times as well: with bars of 384, -10 has
    // remainder 374 and gives -384, not 0.
    const int32_t BarStart = Time - ((Time % Bar) + Bar) % Bar;
    // Set before an editor opens, and put back to -1 at the end on every path so that it does not
    // affect later openings.
    Links.SetPianoRollOpenPos(BarStart + std::max(SelStart, 0));

    const TPatInfo& P = Pattern(PatNum);
    bool Opened = true;
    if (P.NoteRecChan && P.NoteRecChan->Count() > 0) {
        int32_t Chan = INT32_MAX;
        // Finds the lowest channel ID among all notes; the first note in time may belong to a
        // higher one.
        for (int32_t I = 0; I < P.NoteRecChan->Count(); ++I)
            Chan = std::min<int32_t>(Chan, P.NoteRecChan->Note(I).ChanID());
        if (Channels)
            Channels->ForceOpenPR(Chan);
    } else if (P.CtrlRecChan && P.CtrlRecChan->Count() > 0) {
        Links.OpenEventEditor(RecordID(P.CtrlRecChan->Events(0)));
    } else {
        Opened = false;
    }
    if (Opened) {
        Links.SelectTimeInAllEditors(SelStart, SelEnd);
        Links.DeselAllEditors();
    }
    Links.SetPianoRollOpenPos(-1);
}

void TSongPatterns::CheckTimeMarkers(int32_t PatNum) { Links.CheckEditorTimeMarkers(Pattern(PatNum).TimeMarkerChan); }

// Decodes the number held above the low 16 bits of an item ID: PatternItemBaseID + 5 * 65536 + 3
// is pattern 5. Negative IDs, pattern 0, track 0 and numbers past the tables give a null target,
// which callers must check.
TSongPatterns::TActivityTarget TSongPatterns::ActivityTarget(int32_t ItemID)
{
    if (ItemID >= PLTrackItemBaseID) {
        const int32_t Track = (ItemID - PLTrackItemBaseID) >> 16;
        if (Track >= 1 && Track <= LastPLTrack)
            return {&Song.PLTrackTable[size_t(Track)].Activity, PLTrackActivityMsg, Track};
    } else if (ItemID >= 0) {
        const int32_t PatNum = (ItemID - PatternItemBaseID) >> 16;
        if (PatNum >= 1 && PatNum <= LastPatNum)
            return {&Pattern(PatNum).Activity, PatternActivityMsg, PatNum};
    }
    return {nullptr, 0, 0};
}

// Only the sign of Delta matters: a positive one adds a single reference, anything else takes one
// away, so calls have to come in pairs. Just the rise posts a message.
void TSongPatterns::RefPatternActivity(int32_t ItemID, int32_t Delta)
{
    const TActivityTarget Target = ActivityTarget(ItemID);
    if (!Target.Activity)
        return;
    if (Delta > 0) {
        Target.Activity->Ref.fetch_add(1, std::memory_order_relaxed);
        FVisMsgQueue.PushUniqueMsg(Target.Msg, Target.Num);
    } else {
        Target.Activity->Ref.fetch_sub(1, std::memory_order_relaxed);
    }
}

void TSongPatterns::PostItemActivity(int32_t ItemID)
{
    const TActivityTarget Target = ActivityTarget(ItemID);
    if (Target.Activity)
        FVisMsgQueue.PushUniqueMsg(Target.Msg, Target.Num);
}

// Zeroes the counts but leaves the visible levels alone, and rebuilds both lists from the items
// whose level is still above 0. The mixer lock covers the whole reset, including the voices' part.
void TSongPatterns::ResetActivity()
{
    TPICriticalSectionLock Lock(Mix.MixLock);
    const auto ResetAll = [](auto& Table, int32_t First, std::vector<int32_t>& Fading) {
        Fading.clear();
        for (int32_t N = First; N < int32_t(Table.size()); ++N) {
            TActivity& A = Table[size_t(N)].Activity;
            A.Ref.store(0, std::memory_order_relaxed);
            if (A.Level_Vis > 0)
                Fading.push_back(N);
        }
    };
    ResetAll(Song.PatternTable, 0, PatActivityList);
    ResetAll(Song.PLTrackTable, 1, TrackActivityList);
    Links.ForgetVoiceSourcePatterns();
}

// Flags choose which kinds of clip are measured again. Track items copy the pattern's visible
// length, so pattern lengths have to be up to date before this runs.
void TSongPatterns::UpdatePLEventLengths(int32_t Flags)
{
    TPICriticalSectionLock Lock(Song.NotesLock);
    TPLRecChannel& Playlist = Song.SongPlaylist;
    for (int32_t I = 0; I < Playlist.Count(); ++I) {
        TPLEvent& E = Playlist.PLEvent(I);
        const bool PatternClip = E.ID >= PatternItemBaseID && E.ID < PLTrackItemBaseID;
        if ((E.ID < ChannelClipIDLimit && (Flags & PLLengthsChannelClips)) ||
            (PatternClip && (Flags & PLLengthsPatternClips)))
            E.Length = Links.GetPLClipLength(E);
        else if (E.ID == PLTrackItemBaseID && (Flags & PLLengthsTrackItems)) {
            // The item names pattern 999 - NoteNum; a file's note number may name none.
            const int32_t Pat = LastPatNum - E.NoteNum;
            if (Pat >= 0 && Pat <= LastPatNum)
                E.Length = Pattern(Pat).VisPatLength;
        }
    }
}

// TrackNum indexes the table unchecked, so the caller must pass a valid track.
void TSongPatterns::ResetPLTrack(int32_t TrackNum)
{
    Song.PLTrackTable[size_t(TrackNum)].Reset(TrackNum);
    Links.SetPLTrackNameAndColor(TrackNum, u"", DefaultClipColor);
}
