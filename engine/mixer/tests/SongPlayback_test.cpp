/*
 * Drives song playback tick by tick and checks which notes, control writes, patterns and playlist
 * voices come out. Tests fill patterns through Notes and Controls, start them with
 * StartPatternFromPLEvent, then let PlayTicks call PlayEvents and advance Engine.MixTick.
 * Positions inside a pattern are counted from its ReadStartTickPos, which lies one tick before the
 * clip's origin, so an event at time T plays when the read time is T + 1. The LiveVoices tests
 * start their clips through AddPLVoice and AdvancePLVoices instead, with blocks placed on track 2.
 */
#include "engine/mixer/PLVoice.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/tests/MixRoutineRig.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t NoteID = PianoRollItemID;  // channel 0's piano-roll notes
constexpr int32_t ControlA = 0x10, ControlB = 0x11;
constexpr int32_t PlaybackStartTick = 1000;

TPLEvent PatternClip(int32_t PatNum, int32_t Track, int32_t ClipStart, int32_t ClipEnd)
{
    TPLEvent E{};
    // The pattern number sits above the low 16 bits, so pattern 1 gives PatternItemBaseID + 65536.
    E.ID = PatternItemBaseID + (PatNum << 16);
    E.GroupNum = uint16_t(Track);  // the fake's clip track
    E.ClipStart = ClipStart;
    E.ClipEnd = ClipEnd;
    E.Length = 96;
    return E;
}

class SongPlayback : public ::testing::Test, public TMixRoutineRig {
protected:
    SongPlayback()
    {
        AddSampler();
        Engine.MixTick = PlaybackStartTick;
        // The tests play patterns 1, 2 and 5, so the current pattern is none of them.
        Song().CurPatNum = 9;
    }
    TSongPlayback& P() { return Routine.Playback; }
    TNoteRecChannel& Notes(int32_t PatNum)
    {
        // An existing channel is reused, so repeated calls for one pattern add to the same events.
        auto& C = Song().PatternTable[size_t(PatNum)].NoteRecChan;
        if (!C)
            C = std::make_unique<TNoteRecChannel>();
        return *C;
    }
    TCtrlRecChannel& Controls(int32_t PatNum)
    {
        auto& C = Song().PatternTable[size_t(PatNum)].CtrlRecChan;
        if (!C)
            C = std::make_unique<TCtrlRecChannel>();
        return *C;
    }
    void Note(int32_t Time, int32_t Length, int32_t Key = 60)
    {
        Notes(1).AddNoteEvent(Time, NoteID, Length, Key, 0, DefaultNoteLevels);
    }
    // PlayEvents at this tick, then the tick moves on.
    void PlayTicks(int32_t Ticks)
    {
        for (int32_t I = 0; I < Ticks; ++I) {
            P().PlayEvents();
            ++Engine.MixTick;
        }
    }
};

TEST_F(SongPlayback, TruncatedClipsPlayTheRestOfNotesStartedBeforeTheOffset)
{
    struct TCase {
        bool Truncate;
        std::vector<std::array<int32_t, 3>> Expected;  // key, length, ticks after the start
    };
    // The clip starts at pattern time 96. Key 60 runs from 94 to 104, so truncating leaves 104 -
    // 96 = 8 ticks of it, played at once; otherwise it is skipped. Key 62 starts right on the
    // offset, and key 64 at 100 comes 4 ticks later.
    const TCase Cases[] = {
        {true, {{60, 8, 0}, {62, 5, 0}, {64, 4, 4}}},
        {false, {{62, 5, 0}, {64, 4, 4}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Truncate);
        // Both passes share one rig, so voices, tick and notes go back to the same starting point
        // first.
        KillAllVoices(Engine);
        Engine.MixTick = PlaybackStartTick;
        Notes(1).Clear();
        Note(94, 10, 60);
        Note(96, 5, 62);
        Note(100, 4, 64);
        P().TruncateClipNotes = C.Truncate;
        P().StartPatternFromPLEvent(PatternClip(1, 3, 96, NoClipEndTime), 3);
        PlayTicks(8);
        const std::vector<TStartedNote> Started = StartedNotes();
        ASSERT_EQ(Started.size(), C.Expected.size());
        for (size_t I = 0; I < Started.size(); ++I) {
            EXPECT_EQ(Started[I].Key, C.Expected[I][0]);
            EXPECT_EQ(Started[I].Length, C.Expected[I][1]);
            EXPECT_EQ(Started[I].Start, PlaybackStartTick + C.Expected[I][2]);
            // Notes of a clip carry the playlist track as their source, here track 3, not the
            // pattern.
            EXPECT_EQ(Started[I].SourceID, PLTrackItemBaseID + (3 << 16));
        }
    }
}

TEST_F(SongPlayback, NotesEndAtTheClipEndWhenTruncating)
{
    Note(10, 20);
    Note(40, 4);  // after the clip's end
    P().StartPatternFromPLEvent(PatternClip(1, 3, 0, 20), 3);
    // The first note would last until 30, but the clip ends at 20, which leaves 20 - 10 = 10
    // ticks. Fifty ticks run past time 40, so the second note had its chance to start.
    PlayTicks(50);
    const std::vector<TStartedNote> Started = StartedNotes();
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0].Length, 10);
    EXPECT_TRUE(P().NoteChannels.empty());  // ended and dropped past the clip's end
}

TEST_F(SongPlayback, AStartAtAnOffsetFirstAppliesEachControlsLastValueBeforeIt)
{
    TCtrlRecChannel& C = Controls(1);
    C.AddEventAtTime(10, ControlA, 100);
    C.AddEventAtTime(50, ControlA, 200);
    C.AddEventAtTime(95, ControlB, 7);
    C.AddEventAtTime(120, ControlA, 300);
    P().StartPatternFromPLEvent(PatternClip(1, 3, 96, NoClipEndTime), 3);
    auto& Values = PlaybackLinks.Values;
    // These writes come from the start call itself, before any tick is played. ControlA has events
    // at 10 and 50 ahead of the offset and only the later one, 200, is sent.
    ASSERT_EQ(Values.Count, 2);
    EXPECT_EQ(Values[0].ID, ControlA);
    EXPECT_EQ(Values[0].Value, 200);
    EXPECT_EQ(Values[1].ID, ControlB);
    EXPECT_EQ(Values[1].Value, 7);
    EXPECT_EQ(Values[0].Flags, EV_Write);
    PlayTicks(24);  // read time 97..120: nothing new yet
    EXPECT_EQ(Values.Count, 2);
    // Read time 121 is the first to take in the event at time 120.
    PlayTicks(1);
    ASSERT_EQ(Values.Count, 3);
    EXPECT_EQ(Values[2].Value, 300);
}

TEST_F(SongPlayback, TouchedControlsAreLeftAlone)
{
    TCtrlRecChannel& C = Controls(1);
    C.AddEventAtTime(5, ControlA, 100);
    C.AddEventAtTime(5, ControlB, 200);
    C.AddEventAtTime(20, ControlB, 300);
    PlaybackLinks.TouchedID = ControlB;
    P().StartPatternFromPLEvent(PatternClip(1, 3, 10, NoClipEndTime), 3);
    // Read times 11 to 30 cover ControlB's event at 20, so the touch must hold back both that one
    // and the value at 5 that the start would have applied.
    PlayTicks(20);
    ASSERT_EQ(PlaybackLinks.Values.Count, 1);
    EXPECT_EQ(PlaybackLinks.Values[0].ID, ControlA);
}

TEST_F(SongPlayback, SwingDelaysOddStepsMostAtTheirStart)
{
    struct TCase {
        int32_t Swing, SwingMix, ReadTime, Delay;
    };
    // With full swing (256) and full mix (128) the delay falls by 2 a tick: 24 at read time 25, 24
    // - 2 * 6 = 12 at 31, 24 - 2 * 11 = 2 at 36 and 0 at 37. Swing and mix scale it together, so
    // half of each leaves a quarter: 24 / 4 = 6.
    const TCase Cases[] = {
        {0, 128, 25, 0},    // no swing
        {256, 0, 25, 0},    // the channel takes none
        {256, 128, 1, 0},   // even step
        {256, 128, 25, 24}, // start of an odd step: the largest
        {256, 128, 31, 12},
        {256, 128, 36, 2},
        {256, 128, 37, 0},  // the next even step
        {128, 64, 25, 6},
    };
    for (const TCase& C : Cases) {
        Song().SwingAmount = C.Swing;
        EXPECT_EQ(P().SwingDelay(C.ReadTime, C.SwingMix), C.Delay) << C.Swing << " " << C.SwingMix << " " << C.ReadTime;
    }
}

TEST_F(SongPlayback, StopSourcePlaybackClampsClipEndToTheCurrentTick)
{
    Note(0, 2);
    Note(30, 2);
    const int32_t Source = PLTrackItemBaseID + (3 << 16);
    P().StartPatternFromPLEvent(PatternClip(1, 3, 0, NoClipEndTime), 3);
    Notes(2).AddNoteEvent(30, NoteID, 2, 60, 0, DefaultNoteLevels);
    P().StartPatternFromPLEvent(PatternClip(2, 4, 0, NoClipEndTime), 4);
    PlayTicks(10);
    P().StopSourcePlayback(Source);
    // The current tick as a pattern time: the read start is 999 and the tick 1010, so 1010 - 999 -
    // 1 = 10.
    const int32_t Expected = Engine.MixTick - Notes(1).ReadStartTickPos - 1;
    EXPECT_EQ(Notes(1).ClipEndTime, Expected);
    EXPECT_EQ(Song().PatternTable[1].ClipEndTime, Expected);
    EXPECT_EQ(Notes(2).ClipEndTime, NoClipEndTime);  // another source goes on
    // Pattern time 30 passes in both clips, but only the one on track 4 may still start its note;
    // the other start counted below is the first clip's note at 0.
    PlayTicks(30);
    const std::vector<TStartedNote> Started = StartedNotes();
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[1].SourceID, PLTrackItemBaseID + (4 << 16));
}

TEST_F(SongPlayback, ThePlaylistStartsClipsOfTracksThatCanPlay)
{
    Song().SongMode = true;
    Song().SongPos = 0;
    TPLRecChannel& PL = Song().SongPlaylist;
    TPLEvent Clip{};
    Clip.ID = 0;  // channel 0's clip
    Clip.GroupNum = 1;
    PL.InsertTimedEvent(&Clip);
    TPLEvent Muted = PatternClip(1, 2, -1, -1);
    PL.InsertTimedEvent(&Muted);
    // This clip names its pattern through NoteNum rather than its ID. It sits on the same disabled
    // track as the clip above, yet pattern 5 is expected to start while pattern 1 is not.
    TPLEvent ByNote = PatternClip(0, 2, -1, -1);
    ByNote.ID = PatternNoteItemID;
    ByNote.NoteNum = 5;
    PL.InsertTimedEvent(&ByNote);
    // Both patterns get a note channel, so a missing one cannot be why pattern 1 stays silent.
    Notes(1);
    Notes(5);
    Song().PLTrackTable[2].Enabled = false;
    P().PlayEvents();
    ASSERT_EQ(PlaybackLinks.Clips.Count, 1);
    EXPECT_EQ(PlaybackLinks.Clips[0][1], 0);
    ASSERT_EQ(P().StartedPatterns.size(), 1u);
    EXPECT_EQ(P().StartedPatterns[0], 5);
    EXPECT_EQ(Song().PatternTable[5].SourceID, PatternItemBaseID + (5 << 16));
}

class LiveVoices : public SongPlayback {
protected:
    TPLTrackInfo& Track() { return Song().PLTrackTable[2]; }
};

TEST_F(LiveVoices, ABlockWithoutAClipEndsItsVoiceNow)
{
    // No block has been put on the track, so the voice has no clip to play.
    TPLVoice* V = P().AddPLVoice(PlaybackStartTick, 0, 2, 0, 96);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(Track().LiveClearLastTime, PlaybackStartTick + Song().SongPos - PlaybackStartTick);
    EXPECT_EQ(PlaybackLinks.LiveRefreshes, 1);
    P().AdvancePLVoices();
    EXPECT_EQ(V->EndPos, NoPosition);
    EXPECT_EQ(P().GetTrackCuePos(2), NoPosition);
    // The second pass leaves the list empty, so V must not be read after it.
    P().AdvancePLVoices();
    EXPECT_EQ(Mix().PLVoices->Count(), 0);
}

TEST_F(LiveVoices, ALateStartMovesTheClipSourceOn)
{
    Track().LiveBlockT.resize(1);
    Track().LiveBlockT[0].Events.push_back(PatternClip(1, 2, 0, 96));
    Notes(1);
    // Starting 10 ticks into a 96-tick block leaves 96 - 10 = 86 ticks, so the next position is
    // 1000 + 86 = 1086. The pattern's read start moves back by the same 10, to 989, which keeps
    // its notes in place.
    TPLVoice* V = P().AddPLVoice(PlaybackStartTick, 10, 2, 0, 96);
    P().AdvancePLVoices();
    EXPECT_EQ(V->PLEvent.ClipStart, 10);
    EXPECT_EQ(V->PLEvent.Length, 86);
    EXPECT_EQ(V->LastPos, PlaybackStartTick);
    EXPECT_EQ(V->NextPos, PlaybackStartTick + 86);
    EXPECT_EQ(P().GetTrackCuePos(2), PlaybackStartTick + 86);
    EXPECT_EQ(Song().PatternTable[1].ReadStartTickPos, PlaybackStartTick - 10 - 1);
    EXPECT_EQ(Song().PatternTable[1].SourceID, PLTrackItemBaseID + (2 << 16));
}

TEST_F(LiveVoices, AnEndedVoiceCutsItsClipShort)
{
    Track().LiveBlockT.resize(1);
    Track().LiveBlockT[0].Events.push_back(PatternClip(1, 2, 0, 96));
    Note(50, 10);
    TPLVoice* V = P().AddPLVoice(PlaybackStartTick, 0, 2, 0, 96);
    P().AdvancePLVoices();
    Engine.MixTick += 20;
    // Ending the voice at the current tick makes the next pass stop its clip: 1020 - 999 - 1 = 20,
    // so the note at 50 lies beyond the new end.
    V->EndPos = Engine.MixTick;
    P().AdvancePLVoices();
    EXPECT_EQ(Mix().PLVoices->Count(), 0);
    EXPECT_EQ(Notes(1).ClipEndTime, 20);  // nothing after the current tick of the clip
}

} // namespace
