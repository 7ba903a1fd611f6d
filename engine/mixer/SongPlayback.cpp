/*
 * Plays the song's events tick by tick: playlist clips start patterns, and started patterns feed
 * control values and notes to the channels. StartPatternClip sets a pattern's read start and end
 * and puts its control and note channels into two lists, which PlayEvents works through on each
 * call until KeepChannel lets a channel go. Times inside a clip are the mix tick minus
 * ReadStartTickPos, and this read time is one more than the clip time being played. Stopping a
 * source shortens clip ends and leaves the removal to the next pass, while EndAllChannels empties
 * the lists at once.
 */
#include "engine/mixer/SongPlayback.h"

#include "engine/channels/Channel.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/SongPlaybackLinks.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"

#include <algorithm>

namespace {

// IDs a pattern start can restore at once, and channels that can play at once.
constexpr size_t CollectedValueCapacity = 4096;
// Room for a control and a note channel of each pattern.
constexpr size_t StartedChannelCapacity = 2 * PatternCount;

bool IsChannelClip(int32_t ID) { return ID >= 0 && ID < ChannelClipIDLimit; }
bool IsPatternClip(int32_t ID) { return ID >= PatternItemBaseID && ID <= 0x6FFFFFFF; }

// Read time past the clip's last time: nothing more of it plays.
bool PastClipEnd(int32_t ReadTime, int32_t ClipEndTime) { return int64_t(ReadTime) - 1 > ClipEndTime; }

// Gives the clip time being played at MixTick, or the old end if that is earlier, so a clip is
// never lengthened. With a read start of 959, tick 1000 gives 40; at tick 1001 the read time is 42
// and PastClipEnd holds.
int32_t ClipEndAtTick(int32_t MixTick, int32_t ReadStartTickPos, int32_t ClipEndTime)
{
    return int32_t(std::min<int64_t>(ClipEndTime, int64_t(MixTick) - ReadStartTickPos - 1));
}

} // namespace

// A pattern note carries its pattern in NoteNum; a pattern clip has it above the low 16 bits of
// its ID, so PatternItemBaseID + (3 << 16) means pattern 3.
int32_t PatternOfClip(const TPLEvent& Event)
{
    return Event.ID == PatternNoteItemID ? Event.NoteNum : (Event.ID - PatternItemBaseID) >> 16;
}

TSongPlayback::TSongPlayback(TVoiceEngine& Engine, TSongPlaybackLinks& Links) : Engine(Engine), Links(Links)
{
    // Room is taken once here. The code that adds entries checks the capacity first and skips the
    // entry when it is reached, so the vectors do not reallocate during playback.
    CtrlChannels.reserve(StartedChannelCapacity);
    NoteChannels.reserve(StartedChannelCapacity);
    StartedPatterns.reserve(PatternCount);
    FStarted.assign(PatternCount, false);
    FCollected.reserve(CollectedValueCapacity);
    SeekValues.reserve(CollectedValueCapacity);
    SeekAutomationClips.reserve(CollectedValueCapacity);
}

void TSongPlayback::PlayEvents()
{
    // The lock is held for the whole pass. The playlist goes first so that a pattern started now
    // is already listed when its channels are played below, and control values go before notes so
    // that a note starts with the values of its own tick.
    TPICriticalSectionLock Lock(Engine.Song.NotesLock);
    if (Engine.Song.SongMode) {
        PlayPlaylistEventsAt();
        AdvancePLVoices();
    }
    PlayCtrlChannels();
    PlayNoteChannels();
}

void TSongPlayback::PlayPlaylistEventsAt()
{
    TSongState& Song = Engine.Song;
    TPLRecChannel& Playlist = Song.SongPlaylist;
    Playlist.SetReadTime(Song.SongPos + 1);
    while (void* P = Playlist.TakeReadEvent()) {
        const TPLEvent& E = *static_cast<const TPLEvent*>(P);
        if (IsEventMuted(E))
            continue;
        const int32_t Track = Links.GetPLClipTrack(E);
        // The range is tested before the table is indexed. A pattern note may start without a
        // playable track, whereas the other clips need one.
        const bool TrackCanPlay = Track > 0 && Track <= LastPLTrack && Song.PLTrackTable[size_t(Track)].CanPlay();
        if (IsChannelClip(E.ID)) {
            TChannel* Channel = Links.ChannelAt(E.ChanID());
            if (TrackCanPlay && Channel && Channel->ChanEnabled)
                Links.PlayPLClip(*Channel, E, Song.SongPos - E.Time);
        } else if (IsPatternClip(E.ID) && (E.ID == PatternNoteItemID || TrackCanPlay)) {
            StartPatternFromPLEvent(E, Track);
        }
    }
}

void TSongPlayback::StartPatternFromPLEvent(const TPLEvent& Event, int32_t Track)
{
    const int32_t PatNum = StartPatternClip(Event, Track, Engine.MixTick);
    const int32_t Offset = Event.ID == PatternNoteItemID ? 0 : std::max(Event.ClipStart, 0);
    TPatInfo* Pat = PatNum > 0 ? &Engine.Song.PatternTable[size_t(PatNum)] : nullptr;
    // A clip that begins inside its pattern skips the control events before that point, so the
    // last value of each control is set here. With an offset of 96, events at 0 to 95 are
    // collected and one at 96 is left to PlayCtrlChannels. Controls being touched keep their
    // present value.
    if (Offset > 0 && Pat && Pat->CtrlRecChan) {
        Pat->CtrlRecChan->ReadMaxTime = Offset - 1;
        FCollected.clear();
        CollectEventValuesUntil(FCollected, *Pat->CtrlRecChan, Engine.MixTick);
        for (const RecEventVal& V : FCollected)
            if (!Links.IsControlTouched(V.SavedID))
                SetValue(V.SavedID, V.SavedValue);
    }
}

// Sets up or restarts a pattern and returns its number, or 0 if that is out of range. A negative
// ClipStart means the pattern plays from its beginning with no clip end.
int32_t TSongPlayback::StartPatternClip(const TPLEvent& Event, int32_t Track, int32_t ClipMixTick)
{
    TSongState& Song = Engine.Song;
    const int32_t PatNum = PatternOfClip(Event);
    int32_t Offset = 0, End = NoClipEndTime, SourceID;
    if (Event.ID == PatternNoteItemID) {
        SourceID = (PatNum << 16) + PatternItemBaseID;
    } else {
        if (Event.ClipStart >= 0) {
            Offset = Event.ClipStart;
            End = Event.ClipEnd;
        }
        // Clips are grouped by playlist track and pattern notes by pattern. StopSourcePlayback
        // uses this ID to find what belongs together.
        SourceID = (Track << 16) + PLTrackItemBaseID;
    }
    if (PatNum < 1 || PatNum > LastPatNum)
        return 0;
    TPatInfo& Pat = Song.PatternTable[size_t(PatNum)];
    Pat.SourceID = SourceID;
    const bool AlreadyStarted = FStarted[size_t(PatNum)];
    // Recorded notes are closed before the read start moves below, while the pattern still has the
    // start they were recorded against.
    if (PatNum == Song.CurPatNum && Links.RecordingFlags() != 0 && AlreadyStarted &&
        (Song.RecNoteEvents.Count() > 0 || Song.RecCtrlEvents.Count() > 0))
        Links.CloseRecordedNotes();
    // The extra 1 makes the read time Offset + 1 at the starting tick: a clip at tick 960 with
    // offset 96 gets 863, and 960 - 863 is 97, so clip time 96 plays first.
    Pat.ReadStartTickPos = ClipMixTick - Offset - 1;
    Pat.ClipEndTime = End;
    if (Pat.CtrlRecChan)
        StartRecChannel(*Pat.CtrlRecChan, PatNum, CtrlChannels, AlreadyStarted);
    if (Pat.NoteRecChan)
        StartRecChannel(*Pat.NoteRecChan, PatNum, NoteChannels, AlreadyStarted);
    // The flag is set just when the number is listed, because EndAllChannels finds the flags to
    // clear through this list.
    if (!AlreadyStarted && StartedPatterns.size() < StartedPatterns.capacity()) {
        StartedPatterns.push_back(PatNum);
        FStarted[size_t(PatNum)] = true;
    }
    return PatNum;
}

// A pattern not started yet has none of its channels playing: no search then.
void TSongPlayback::StartRecChannel(TBrivoRecChannel& Channel, int32_t PatNum, std::vector<TBrivoRecChannel*>& List,
                                    bool MayBeListed)
{
    const TPatInfo& Pat = Engine.Song.PatternTable[size_t(PatNum)];
    Channel.ReadPos = 0;
    Channel.FirstTime = TruncateClipNotes;
    Channel.StartHere(Pat.ReadStartTickPos, Pat.ClipEndTime);
    Channel.OwnerPatNum = PatNum;
    // A pattern may still be flagged as started after KeepChannel had its channel removed, so the
    // list itself is searched. A channel already there keeps its single entry and simply reads
    // from the start again.
    if ((!MayBeListed || std::find(List.begin(), List.end(), &Channel) == List.end()) && List.size() < List.capacity())
        List.push_back(&Channel);
}

// True from the pattern's start until EndAllChannels, even if its channels have played out in
// between.
bool TSongPlayback::IsPatternStarted(int32_t PatNum) const
{
    return PatNum >= 0 && PatNum < PatternCount && FStarted[size_t(PatNum)];
}

void TSongPlayback::EndAllChannels()
{
    CtrlChannels.clear();
    NoteChannels.clear();
    for (int32_t PatNum : StartedPatterns)
        FStarted[size_t(PatNum)] = false;
    StartedPatterns.clear();
}

// Gathers one value per control ID from the events up to ReadMaxTime and leaves ReadPos behind
// those already due. Values is added to and not cleared, so one array can serve several channels.
// The early exit relies on events sorted by time.
void TSongPlayback::CollectEventValuesUntil(TRecEventArray& Values, TCtrlRecChannel& Channel, int32_t Time)
{
    Channel.ReadPos = 0;
    for (int32_t I = 0; I < Channel.Count(); ++I) {
        const TRecEvent& E = Channel.Event(I);
        // The sum is 64-bit so that a ReadMaxTime at the top of the range does not overflow.
        if (int64_t(E.Time) >= int64_t(Channel.ReadMaxTime) + 1)
            break;
        const int32_t C = WrapAddTime(Channel.ReadStartTickPos, E.Time);
        if (Engine.MixTick >= C)
            Channel.ReadPos = I + 1;
        auto Found = std::find_if(Values.begin(), Values.end(), [&](const RecEventVal& V) { return V.SavedID == E.ID; });
        if (Found != Values.end()) {
            // An entry saved at a later tick than this event keeps its value.
            if (C >= Found->SavedTime && Time >= Found->SavedTime) {
                if (Found->SavedTime > BeforeStartTime)
                    Found->SavedTime = C;
                Found->SavedValue = E.Value;
            }
        } else if (Values.size() < Values.capacity()) {
            Values.push_back({Time < C ? BeforeStartTime : C, E.ID, E.Value});
        }
    }
}

void TSongPlayback::StopSourcePlayback(int32_t SourceID)
{
    // Sounding voices are released first; then the ends of channels and patterns are cut to the
    // current clip time so that nothing later starts. The lists keep their entries, which
    // KeepChannel drops on a following pass.
    ReleaseSourceVoices(Engine, SourceID);
    TSongState& Song = Engine.Song;
    for (auto* List : {&CtrlChannels, &NoteChannels})
        for (TBrivoRecChannel* C : *List)
            if (Song.PatternTable[size_t(C->OwnerPatNum)].SourceID == SourceID)
                C->ClipEndTime = ClipEndAtTick(Engine.MixTick, C->ReadStartTickPos, C->ClipEndTime);
    for (int32_t PatNum : StartedPatterns) {
        TPatInfo& Pat = Song.PatternTable[size_t(PatNum)];
        if (Pat.SourceID == SourceID)
            Pat.ClipEndTime = ClipEndAtTick(Engine.MixTick, Pat.ReadStartTickPos, Pat.ClipEndTime);
    }
}

// Delays notes around odd steps, fully on the step and fading to nothing halfway to its
// neighbours. With 24 ticks per step and both amounts at 128, clip time 24 gives 24 * 128 * 128 >>
// 15 = 12 ticks, and clip time 30, 6 ticks off the step, gives 6.
int32_t TSongPlayback::SwingDelay(int32_t ReadTime, int32_t SwingMix) const
{
    const int32_t S = Engine.Song.TicksPerStep, Swing = Engine.Song.SwingAmount;
    if (Swing == 0 || SwingMix == 0 || S <= 0)
        return 0;
    const int32_t T = ReadTime - 1;
    // Adding half a step before dividing finds the nearest step. The check of S above keeps this
    // from dividing by zero.
    const int32_t K = (T + S / 2) / S;
    if (K % 2 == 0)
        return 0;
    const int32_t D = T - K * S;
    return int32_t((uint32_t(S - 2 * std::abs(D)) * uint32_t(Swing) * uint32_t(SwingMix)) >> 15);
}

void TSongPlayback::SetValue(int32_t ID, int32_t Value)
{
    Links.SetEventValue(ID, Value, EV_Write);
    // An offline render sets the value without posting a refresh to the GUI.
    if (!Engine.Rendering)
        Engine.Posts.PushMsg(ControlRefreshMsg, ID, Value);
}

// Says whether a channel stays listed. One of the current pattern stays even when it has run out
// or passed its end; for the others EndNow is called, and the caller must erase the entry.
bool TSongPlayback::KeepChannel(TBrivoRecChannel& Channel, int32_t ReadTime)
{
    if (Channel.ReadPos < Channel.Count() && !PastClipEnd(ReadTime, Channel.ClipEndTime))
        return true;
    if (Channel.OwnerPatNum == Engine.Song.CurPatNum)
        return true;
    Channel.EndNow();
    return false;
}

void TSongPlayback::PlayCtrlChannels()
{
    // The index moves on just when the channel stays, because erasing brings the next one to the
    // same place. The cast relies on StartPatternClip putting control channels alone into this
    // list.
    for (size_t I = 0; I < CtrlChannels.size();) {
        auto& C = static_cast<TCtrlRecChannel&>(*CtrlChannels[I]);
        const int32_t ReadTime = Engine.MixTick - C.ReadStartTickPos;
        const int32_t SourceID = Engine.Song.PatternTable[size_t(C.OwnerPatNum)].SourceID;
        C.SetReadTime(ReadTime);
        while (void* P = C.TakeReadEvent()) {
            const TRecEvent& E = *static_cast<const TRecEvent*>(P);
            if (E.Time > C.ClipEndTime) {
                // The event was already taken, so the position steps back and ReadPos again points
                // at the first one not played.
                --C.ReadPos;
                break;
            }
            // A control being touched is not overwritten by playback; while recording, the event's
            // time is reported instead.
            if (!Links.IsControlTouched(E.ID)) {
                SetValue(E.ID, E.Value);
                Engine.Links.PostItemActivity(SourceID);
            } else if (Links.RecordingFlags() != 0) {
                Links.TouchedControlTime(E.ID, E.Time);
            }
        }
        if (KeepChannel(C, ReadTime))
            ++I;
        else
            CtrlChannels.erase(CtrlChannels.begin() + ptrdiff_t(I));
    }
}

void TSongPlayback::PlayNoteChannels()
{
    for (size_t I = 0; I < NoteChannels.size();) {
        auto& C = static_cast<TNoteRecChannel&>(*NoteChannels[I]);
        const int32_t ReadTime = Engine.MixTick - C.ReadStartTickPos;
        const int32_t SourceID = Engine.Song.PatternTable[size_t(C.OwnerPatNum)].SourceID;
        // The first read of a truncating start also takes the notes that began before it.
        if (C.FirstTime) {
            // ReadPos is still 0 from StartRecChannel, so reading begins at the pattern's first
            // note. PlayNote then drops the notes already over and shortens those still sounding.
            C.ReadTime = ReadTime;
            C.FirstTime = false;
        } else {
            C.SetReadTime(ReadTime);
        }
        while (void* P = C.TakeReadEvent()) {
            const TNoteEvent& Note = *static_cast<const TNoteEvent*>(P);
            if (Note.Time > C.ClipEndTime) {
                --C.ReadPos;
                break;
            }
            PlayNote(Note, ReadTime, C.ClipEndTime, SourceID);
        }
        if (KeepChannel(C, ReadTime))
            ++I;
        else
            NoteChannels.erase(NoteChannels.begin() + ptrdiff_t(I));
    }
}

// The note is a copy, so shortening it leaves the pattern's own event unchanged.
void TSongPlayback::PlayNote(TNoteEvent Note, int32_t ReadTime, int32_t ClipEndTime, int32_t SourceID)
{
    if (IsEventMuted(Note))
        return;
    TChannel* Channel = Links.ChannelAt(Note.ChanID());
    if (!Channel || !Channel->ChanEnabled || Channel->NoMoreNotes)
        return;
    int64_t End = int64_t(Note.Time) + Note.Length;
    if (TruncateClipNotes)
        End = std::min<int64_t>(End, ClipEndTime);
    // What is left counts from the clip time, one less than ReadTime. A note at 0 of length 96 met
    // at read time 49 has 47 remaining and gets length 48; met on time, at read time 1, it keeps
    // its 96.
    const int64_t Remaining = End - ReadTime;
    if (Remaining < 0)
        return;
    if (Remaining + 1 < Note.Length)
        Note.Length = int32_t(Remaining + 1);
    // Swing moves the voice's start alone; the length was settled above.
    const int32_t Pos = Engine.MixTick + SwingDelay(ReadTime, Channel->SwingMix);
    TriggerVoice(Engine, *Channel, Pos, Note, SourceID);
}
