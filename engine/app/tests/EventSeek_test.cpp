// The seek through the engine's graph: a song whose pattern clip automates a value, jumped
// into while playing: the values are where playback would have left them, except a control
// the user moved meanwhile.
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ACArticulator.h"
#include "engine/channels/AutomationClips.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PLClips.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/channels/SongRecording.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/PLVoice.h"
#include "engine/mixer/VoiceEngine.h"

#include <gtest/gtest.h>

namespace {

int32_t ValueOf(int32_t ID) { return SetEventValue(ID, 0, EV_Read); }

// Pattern 1 is 4 * 384 = 1536 ticks long and changes two controls at its ticks 0 and 700. Its clip
// starts at song tick 384, so pattern tick t lies at song tick 384 + t: the change comes at 1084
// and the clip ends at 1920.
struct TAutomatedSong {
    TAutomatedSong()
    {
        TCtrlRecChannel& Ctrl = E.Patterns().GetPatCtrlRecChan(1, false);
        Ctrl.AddEvent(0, GlobalSwing, 10);
        Ctrl.AddEvent(700, GlobalSwing, 60);
        Ctrl.AddEvent(0, GlobalMainPitch, 5);
        Ctrl.AddEvent(700, GlobalMainPitch, 40);
        E.Song().PatternTable[1].PatLength = 4 * 384;
        TPLEvent Clip{};
        // The pattern's number sits above the low 16 bits, so 1 << 16 names pattern 1.
        Clip.ID = PatternItemBaseID + (1 << 16);
        Clip.NoteNum = uint16_t(LastPLTrack - 1);
        Clip.Time = 384;
        Clip.Length = 4 * 384;
        Clip.ClipStart = Clip.ClipEnd = -1;
        E.Song().SongPlaylist.InsertTimedEvent(&Clip);
        // Playing begins here, once the song is complete; the tests then seek in a running song.
        E.Play(true);
    }
    TSongPlayback& Playback() { return E.Routine().Playback; }
    TEngineObjects E;
};

// Song tick 1184 is pattern tick 800, past the change at 700, so the value is 60. Tick 484 is
// pattern tick 100, where the event at 0 still holds, so it is 10. Tick 100 lies before the clip's
// start at 384.
TEST(EventSeek, AJumpSetsTheValuesPlaybackWouldHaveLeft)
{
    TAutomatedSong S;
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
    S.E.Transport().SetSongPos(384 + 100, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 10) << "back before the change";
    EXPECT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    S.E.Transport().SetSongPos(100, 0);
    EXPECT_TRUE(S.E.Routine().Playback.StartedPatterns.empty()) << "before the clip nothing plays";
}

TEST(EventSeek, AControlMovedByHandKeepsItsValueUntilTheStop)
{
    TAutomatedSong S;
    // EV_RecordedList is what marks the control as moved by hand; GlobalMainPitch gets no such
    // write and serves as the comparison.
    SetEventValue(GlobalSwing, 30, EV_Write | EV_RecordedList);
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 30);
    EXPECT_EQ(ValueOf(GlobalMainPitch), 40) << "the untouched value follows";
    S.E.Stop();
    S.E.Play(true);
    // The same jump as before the stop, so the different result comes from the stop alone.
    S.E.Transport().SetSongPos(384 + 800, 0);
    EXPECT_EQ(ValueOf(GlobalSwing), 60) << "the stop forgets the hand";
}

TEST(EventSeek, PatternModePlaysTheCurrentPatternFromThePosition)
{
    TAutomatedSong S;
    S.E.Play(false);
    // In pattern mode the position is the pattern's own tick, without the clip's offset of 384:
    // 800 is already past the change at 700.
    S.E.Transport().SetSongPos(800, 0);
    EXPECT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
}

// Deleting a channel starts the song's clips again where playback stands: a clip the edit took
// away stops, and the values it left stay.
TEST(EventSeek, DeletingAChannelResyncsThePlayingClips)
{
    TAutomatedSong S;
    S.E.Transport().SetSongPos(384 + 800, 0);
    ASSERT_EQ(S.E.Routine().Playback.StartedPatterns, (std::vector<int32_t>{1}));
    S.E.Song().SongPlaylist.Clear();
    // Adds a channel just to delete it again, so that the pattern and channel 0 stay as they were
    // and only the resync can change what plays.
    InsertChannel(S.E.Rack(), InsertAtEnd, false);
    DeleteChannelAt(S.E.Rack(), S.E.Rack().ChanList.Count() - 1);
    EXPECT_TRUE(S.E.Routine().Playback.StartedPatterns.empty());
    EXPECT_EQ(ValueOf(GlobalSwing), 60);
}

// An event at the target tick itself counts: 600 gives 200, while 599 still gives the 100 set at
// tick 0.
TEST(EventSeek, TheSongsOwnValuesFollowTheJump)
{
    TAutomatedSong S;
    S.E.Song().GlobalCtrlEvents.AddEvent(0, GlobalMainVol, 100);
    S.E.Song().GlobalCtrlEvents.AddEvent(600, GlobalMainVol, 200);
    S.E.Transport().SetSongPos(600, 0);
    EXPECT_EQ(ValueOf(GlobalMainVol), 200) << "a value at the tick itself";
    S.E.Transport().SetSongPos(599, 0);
    EXPECT_EQ(ValueOf(GlobalMainVol), 100);
}

// Past an automation clip's end no voice plays it any more: the seek alone sets its control.
TEST(EventSeek, AnAutomationClipPassedLeavesItsControlAtItsEnd)
{
    TAutomatedSong S;
    const int32_t Vol = CI_Vol;  // channel 0
    TEngineNoteRecordLinks RecordLinks;
    // Holds on to the links passed in, which are therefore declared before it and destroyed after
    // it.
    TSongRecording Recording(S.E.Patterns(), S.E.Rack(), RecordLinks);
    TPublicChannel* Clip =
        CreateAutomationClip(S.E.PLClips(), S.E.SampleWork(), *InstalledEventValues(), Recording, Vol, false);
    ASSERT_TRUE(Clip);
    // Sets the level the control must be left at, 0.25, which the last check compares.
    Clip->ACArticulator->InitWith(0.25f);
    S.E.PLClips().MakeDefaultPLItem(*Clip);
    TPLEvent Item = S.E.PLClips().PaintItem;
    Item.Length = 384;
    Item.NoteNum = uint16_t(LastPLTrack - 1);
    S.E.Song().SongPlaylist.InsertTimedEvent(&Item);
    // Also beyond the pattern clip, which ends at 1920.
    S.E.Transport().SetSongPos(2000, 0);
    EXPECT_NEAR(InstalledEventValues()->GetEventValue(Vol), 0.25, 1e-3);
}

// The pattern is put into a live block of track 2 and started as a voice by hand. A jump to tick
// 100, ahead of the song's own clip at 384, must leave this voice playing, so the only started
// pattern can be the live one.
TEST(EventSeek, ALiveTracksPatternPlaysOnThroughAJump)
{
    TAutomatedSong S;
    TPLTrackInfo& Track = S.E.Song().PLTrackTable[2];
    TPLEvent Live{};
    Live.ID = PatternItemBaseID + (1 << 16);
    Live.ClipStart = Live.ClipEnd = -1;
    Live.Length = 4 * 384;
    Track.LiveBlockT.resize(1);
    Track.LiveBlockT[0].Events.push_back(Live);
    TPLVoice* V = S.Playback().AddPLVoice(S.E.Voices().MixTick, 0, 2, 0, Live.Length);
    ASSERT_TRUE(V);
    {
        // The voices belong to the mixing side, so they are advanced under its lock, which is
        // released before the seek.
        TPICriticalSectionLock Lock(S.E.Mix().MixLock);
        S.Playback().AdvancePLVoices();
    }
    S.E.Transport().SetSongPos(100, 0);
    EXPECT_EQ(S.Playback().StartedPatterns, (std::vector<int32_t>{1})) << "no song clip lies under the tick";
    EXPECT_EQ(S.E.Song().PatternTable[1].ReadStartTickPos, V->LastPos - 1) << "it reads from where it began";
    // Clearing the flag is followed by another seek to the same place, which works out anew what
    // plays and now leaves the track out.
    Track.Enabled = false;
    S.E.Transport().SetSongPos(100, 0);
    EXPECT_TRUE(S.Playback().StartedPatterns.empty()) << "a muted track plays nothing";
}

// A seek reads the notes again from the first one, except under an editor's preview with
// untruncated notes, which reads on from where it stands.
TEST(EventSeek, TheReadersStartOverUnlessAPreviewPlaysUntruncated)
{
    struct TCase {
        bool Previewing, Truncate, ReadsOn, FirstTime;
    };
    // Only a preview without truncation reads on. FirstTime is false in just one case, with
    // neither previewing nor truncation.
    for (const TCase& C : {TCase{false, true, false, true}, TCase{false, false, false, false},
                           TCase{true, true, false, true}, TCase{true, false, true, true}}) {
        // A fresh song for each case, so that no read position or flag carries over from the one
        // before.
        TAutomatedSong S;
        TNoteRecChannel& Notes = S.E.Patterns().GetPatNoteRecChan(1, false);
        for (int32_t Time : {0, 200, 400, 600})
            Notes.AddNoteEvent(Time, PianoRollItemID, 50, 60, 0, DefaultNoteLevels);
        // Both flags are set before the seek, which decides by them how to place the readers.
        S.Playback().PreviewingClip = C.Previewing;
        S.Playback().TruncateClipNotes = C.Truncate;
        S.E.Transport().SetSongPos(384 + 500, 0);
        // The seek goes to pattern tick 500. The notes at 0, 200 and 400 lie before it, so a
        // reader that goes on stands at index 3, the note at 600; one that starts over stands at
        // 0.
        EXPECT_EQ(Notes.ReadPos, C.ReadsOn ? 3 : 0) << C.Previewing << C.Truncate;
        EXPECT_EQ(Notes.FirstTime, C.FirstTime) << C.Previewing << C.Truncate;
    }
}

} // namespace
