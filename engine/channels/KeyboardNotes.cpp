/*
 * Turns live key presses into voices and, while recording, into note events. A key passes velocity
 * mapping, the wait for input, the hold pedal and the recorder before it reaches the voice engine;
 * a second entry skips mapping and pedal and writes to the recorded notes directly. A velocity
 * above 0 is a note-on, anything else a note-off whose magnitude is the release. The pedal code
 * feeds its delayed note-offs back through the first entry, so they are recorded like played ones.
 */
#include "engine/channels/KeyboardNotes.h"

#include "Units/base/Rounding.h"
#include "engine/channels/NoteInputLinks.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>
#include <climits>


namespace {

constexpr int32_t MaxVelocity = 128;
constexpr int32_t ColorGroupMask = 0xF;
// Level byte of each link target in the levels word, and the range its curve is scaled to.
constexpr int32_t LinkLevelByte[] = {0, 1, 0, 2, 3};
constexpr int32_t LinkRange[] = {0, 128, 128, 255, 255};

// The most negative integer has no positive counterpart, so it is cut to INT32_MAX.
int32_t Magnitude(int32_t V) { return V < 0 ? int32_t(-int64_t(V) > INT32_MAX ? INT32_MAX : -int64_t(V)) : V; }

void EndOpenNotes(TNoteRecChannel& Notes, int32_t Time, int32_t ID, uint8_t Release, int32_t MinLength)
{
    // Counting first fixes the number of end calls before they alter the list; each call is meant
    // for one held note of this ID, whatever its key.
    int32_t Open = 0;
    for (int32_t I = 0; I < Notes.Count(); ++I)
        if (Notes.Note(I).Length == HeldNoteLength && Notes.Note(I).ID == ID)
            ++Open;
    while (Open-- > 0)
        Notes.EndNoteEvent(Time, ID, 0, AnyNote, Release, MinLength);
}

} // namespace

TKeyboardNotes::TKeyboardNotes(TVoiceEngine& Engine, TSongRecording& Recording, TNoteInputLinks& Links)
    : FEngine(Engine), FRecording(Recording), FLinks(Links)
{
}

bool TKeyboardNotes::RecordingNotes() const { return FRecording.Switches.Flags & RecordNotes; }

void TKeyboardNotes::StopOldNotes(TPublicChannel& Channel)
{
    if (!FRecording.Switches.BlendRecording)
        Channel.NoMoreNotes = true;
}

// SetNote packs the key with flag bits and, when NoteHasColorBit is set, a colour in bits 16 to
// 23. Such a note brings its own colour and uses its velocity unmapped; others go through the
// keyboard's velocity link.
void TKeyboardNotes::MIDINoteOn(TPublicChannel& Channel, int32_t SetNote, int32_t SetVelocity)
{
    const bool On = SetVelocity > 0;
    TNoteEventLevels Levels;
    Levels.SetWord(DefaultNoteLevels);
    int32_t Release = DefaultRelease;
    int32_t Color;
    uint32_t Note = uint32_t(SetNote);
    if (Note & NoteHasColorBit) {
        Note &= ~NoteHasColorBit;
        Color = int32_t((Note >> 16) & 0xFF);
        if (On)
            Levels.Velocity = uint8_t(SetVelocity);
        else
            Release = Magnitude(SetVelocity);
    } else {
        const TKbVelTo& Link = KbVelTo[On ? 0 : 1];
        const int32_t Velocity = std::min(Magnitude(SetVelocity), MaxVelocity);
        if (FLinks.EditedVelMap() == &Link.VelMap)
            FLinks.SetVelMapLocator(double(Magnitude(SetVelocity)) / MaxVelocity);
        if (Link.VelTo >= VelTo_Velocity && Link.VelTo <= VelTo_ModY) {
            // A curve result of 0.5 becomes 64 for a range of 128. For a note-off the result is
            // the release, whichever target the link names.
            const int32_t Value = int32_t(Round(double(Link.VelMap.Lookup(Velocity)) * LinkRange[Link.VelTo]));
            if (On)
                reinterpret_cast<uint8_t*>(&Levels)[LinkLevelByte[Link.VelTo]] = uint8_t(Value);
            else
                Release = Value;
        }
        Color = FLinks.PianoRollNoteColor() & ColorGroupMask;
    }
    // The colour has been read by now; its bits must go, or they would count as part of the key.
    Note &= ~0x00FF0000u;
    const bool Unrecorded = Note & NoteUnrecordedBit;
    Note &= ~NoteUnrecordedBit;
    const int32_t Key = int32_t(Note);
    const uint32_t LevelsWord = Levels.Word();

    // An unrecorded note skips the wait for input, the pedal and the recorder, and only sounds.
    if (!Unrecorded) {
        if (On && FLinks.WaitingForInputToRecord()) {
            bool Precount;
            {
                // Holding the mix lock keeps the mix routine from running between the start, the
                // stopping of old notes and the precount check.
                TPICriticalSectionLock Lock(FEngine.Mix.MixLock);
                FLinks.StartPlaybackFromInput();
                if (RecordingNotes())
                    StopOldNotes(Channel);
                Precount = FLinks.PrecountRunning();
            }
            // With a precount the key served only as the start signal, so it is neither recorded
            // nor played.
            if (Precount)
                return;
        }
        if (!PassesHold(Channel, Key, SetVelocity))
            return;
        if (RecordingNotes() && !FRecording.Switches.StepEdit)
            StopOldNotes(Channel);
        if (On)
            FRecording.RecordNoteOn(Channel, Key, LevelsWord, uint8_t(Color));
        else
            FRecording.RecordNoteOff(Channel, Key, uint8_t(std::min(Release, 255)));
    }
    if (On)
        NoteOn(FEngine, Channel, Key, LevelsWord, -1, Color);
    else
        NoteOff_String(FEngine, Channel, Key, Release, -1);
}

// Returns whether the event may go on to recorder and engine. With IsHolding 1, ordinary note-offs
// are deferred. With other positive values, only keys untouched since the pedal went down are
// deferred, while keys pressed later release normally.
bool TKeyboardNotes::PassesHold(TPublicChannel& Channel, int32_t Note, int32_t SetVelocity)
{
    if (Channel.IsHolding <= 0 || Note < 0 || Note >= HoldNoteCount)
        return true;
    const bool On = SetVelocity > 0;
    uint8_t& State = Channel.HoldNoteT[size_t(Note)];
    if (Channel.IsHolding == 1) {
        // Pressing a key again under the pedal first ends its earlier note. The nested call comes
        // back here, is let through as ForcedNoteOff and leaves the key deferred, so the state
        // must be set after it.
        if (On && State != HoldKeyUntouched)
            MIDINoteOn(Channel, Note, ForcedNoteOff);
        State = On ? HoldKeyDown : HoldKeyDeferred;
        return On || SetVelocity == ForcedNoteOff;
    }
    if (On) {
        State = HoldKeyDown;
        return true;
    }
    if (State == HoldKeyDeferred || State == HoldKeyUntouched) {
        State = HoldKeyDeferred;
        return false;
    }
    return true;
}

void TKeyboardNotes::MIDINoteOn_Internal(TPublicChannel& Channel, int32_t SetNote, int32_t SetVelocity,
                                         int32_t SetChan)
{
    const bool On = SetVelocity > 0;
    TNoteEventLevels Levels;
    Levels.SetWord(DefaultNoteLevels);
    if (On)
        Levels.Velocity = uint8_t(SetVelocity);
    const int32_t Release = Magnitude(SetVelocity);
    if (RecordingNotes() && RecAutoBox) {
        StopOldNotes(Channel);
        TSongState& Song = FEngine.Song;
        const int32_t Time = Song.GetRecordTime();
        // A negative time means nothing is recorded, yet the note still sounds below.
        if (Time >= 0) {
            RefreshRecStartOfs(Song);
            const int32_t ID = Channel.RECEventID + PianoRollItemID;
            TPICriticalSectionLock Lock(Song.NotesLock);
            // The note is stored with the held length until a matching note-off gives it its real
            // one.
            if (On)
                Song.RecNoteEvents.AddNoteEvent(Time, ID, HeldNoteLength, SetNote,
                                                DefaultPitchOfs | DefaultRelease << 16, Levels.Word());
            else
                Song.RecNoteEvents.EndNoteEvent(Time, ID, 0, SetNote, uint8_t(std::min(Release, 255)),
                                                Song.MinNoteLength);
        }
    }
    if (On)
        NoteOn(FEngine, Channel, SetNote, Levels.Word(), SetChan, 0);
    else
        NoteOff_String(FEngine, Channel, SetNote, Release, SetChan);
}

void TKeyboardNotes::MIDIHold(TPublicChannel& Channel, int32_t Value)
{
    // Only a change between zero and non-zero counts; going from 1 to 2 keeps the mode and the key
    // states.
    if ((Value == 0) == (Channel.IsHolding == 0))
        return;
    // Must be cleared before the loop below, or PassesHold would defer the note-offs again.
    Channel.IsHolding = Value;
    if (Value != 0) {
        Channel.HoldNoteT.fill(HoldKeyUntouched);
        return;
    }
    for (int32_t Key = 0; Key < HoldNoteCount; ++Key)
        if (Channel.HoldNoteT[size_t(Key)] & 1)
            MIDINoteOn(Channel, Key, -int32_t(DefaultRelease));
}

void TKeyboardNotes::MIDIAllNotesOff(TPublicChannel& Channel)
{
    TSongState& Song = FEngine.Song;
    const int32_t ID = Channel.RECEventID + PianoRollItemID;
    if (RecordingNotes()) {
        StopOldNotes(Channel);
        const int32_t Time = Song.GetRecordTime();
        TPICriticalSectionLock Lock(Song.NotesLock);
        if (Song.RecNoteEvents.Count() > 0)
            EndOpenNotes(Song.RecNoteEvents, Time, ID, DefaultRelease, Song.MinNoteLength);
    }
    const int32_t LogTime = int32_t(Round(Song.GetPlayTimeMS()));
    {
        // The score log is kept in play-time milliseconds, not record time, and its notes are
        // closed whether or not recording is on.
        TPICriticalSectionLock Lock(Song.NotesLock);
        EndOpenNotes(Song.ScoreLogNotes, LogTime, ID, DefaultRelease, 0);
    }
    // The range ends with the last value of key 0's block, so that key's live voices are included.
    ReleaseVoicesInCutRange(FEngine, ComputeNoteCutBy(Channel, 127, -1),
                            ComputeNoteCutBy(Channel, 0, -1) + LiveNoteCutBlock - 1, -1.0f);
}
