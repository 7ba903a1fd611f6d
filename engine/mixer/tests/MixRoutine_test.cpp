/*
 * Drives the mix routine through a rig, by buffers of a given length or by whole ticks, and checks
 * where it cuts slices, when it clicks and how the song position moves. The second fixture adds
 * song markers and records the position after each tick. Expected sample positions rest on a tick
 * of 196.875 samples, with 96 ticks to a beat. Results are read from the routine and engine state
 * and from recorders for slices, clicks, seeks and posts, which keep adding up through a test.
 */
#include "engine/mixer/KV720.h"
#include "engine/mixer/tests/MixRoutineRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so the rig's counters and song state don't
// carry over from one test to the next.
class MixRoutineTicks : public ::testing::Test, public TMixRoutineRig {
protected:
    // Tick boundaries as the routine reaches them while rendering (one tick slice per call).
    std::vector<int32_t> Boundaries(int32_t Count)
    {
        Engine.Rendering = true;
        std::vector<int32_t> Result;
        for (int32_t I = 0; I < Count; ++I) {
            // The request is far longer than a tick, so it is the end of the tick slice that stops
            // the call, and MixPos is left on a boundary.
            Buffer(100000);
            Result.push_back(Routine.MixPos);
        }
        return Result;
    }
};

TEST_F(MixRoutineTicks, BoundariesRoundHalfToEven)
{
    // The exact ends are 196.875, 393.75, 590.625, 787.5 and 984.375. Rounding the running total
    // keeps the error under one sample; adding up a rounded 197 would give 985 at the fifth tick.
    // The tie at 787.5 goes to the even 788.
    EXPECT_EQ(Boundaries(5), (std::vector<int32_t>{197, 394, 591, 788, 984}));
    EXPECT_EQ(Engine.MixTick, 5);
}

TEST_F(MixRoutineTicks, AlignedBoundariesAreMultiplesOfEight)
{
    Routine.AlignTicksTo8 = true;
    const std::vector<int32_t> B = Boundaries(40);
    for (size_t I = 0; I < B.size(); ++I) {
        EXPECT_EQ(B[I] % 8, 0) << I;
        // Aligning may move a boundary by up to half of 8 samples, but the error must not build up
        // over the 40 ticks.
        EXPECT_NEAR(B[I], 196.875 * double(I + 1), 4.0) << I;
    }
}

TEST_F(MixRoutineTicks, AShortBufferContinuesTheSameTickNextCall)
{
    // The first tick starts at sample 0, so MixTick is already 1 although the tick's 197 samples
    // are not yet rendered.
    Buffer(100);
    ASSERT_EQ(RoutineLinks.Slices.Count, 1);
    EXPECT_EQ(Engine.MixTick, 1);
    Buffer(50);  // still before 197: no tick
    EXPECT_EQ(Engine.MixTick, 1);
    EXPECT_FALSE(Engine.AtTick);
    Buffer(150);  // 150..197 ends the tick, 197..300 starts the next
    EXPECT_EQ(Engine.MixTick, 2);
    ASSERT_EQ(RoutineLinks.Slices.Count, 4);
    EXPECT_EQ(RoutineLinks.Slices[2].Start, 150);
    EXPECT_EQ(RoutineLinks.Slices[2].Length, 47);
    EXPECT_EQ(RoutineLinks.Slices[3].Length, 103);
    // Slices move the master track's write position forward; it has to be back at the block start
    // once the call returns.
    EXPECT_EQ(Mix().MixBlock.Tracks[MasterFXTrack].Buffer, Mix().MixBlock.BlockStart());
}

TEST_F(MixRoutineTicks, WhileRenderingEachCallEndsAfterATickSlice)
{
    Engine.Rendering = true;
    Buffer(4096);
    EXPECT_EQ(Routine.MixPos, 197);
    Buffer(10);  // a slice without a tick does not end the call early
    EXPECT_EQ(Routine.MixPos, 207);
}

TEST_F(MixRoutineTicks, PrecountHoldsTheSongAndClicksEveryBeat)
{
    Song().PlayState = PlayState_Precount;
    Song().SongPos = -1;
    // One bar is four beats of 96 ticks, so clicks fall on ticks 1, 97, 193 and 289, and just the
    // first has kind 1, the bar start.
    Routine.PrecountTicksLeft = Song().TicksPerBar;
    Ticks(Song().TicksPerBar);
    EXPECT_EQ(Song().SongPos, -1);
    EXPECT_EQ(Song().PlayState, PlayState_Precount);
    ASSERT_EQ(RoutineLinks.Clicks.Count, 4);
    for (int32_t I = 0; I < 4; ++I) {
        EXPECT_EQ(RoutineLinks.Clicks[I][0], I == 0 ? 1 : 0) << I;
        EXPECT_EQ(RoutineLinks.Clicks[I][1], 1 + 96 * I) << I;
    }
    // The next tick is the bar line: playback starts there.
    Ticks(1);
    EXPECT_EQ(Song().PlayState, PlayState_Playing);
    EXPECT_EQ(Song().SongPos, 0);
    EXPECT_EQ(RoutineLinks.PrecountEnds, 1);
}

TEST_F(MixRoutineTicks, PrecountClicksAreLouderAndHigherAtBarStarts)
{
    TPublicChannel& Metronome = AddSampler();
    std::vector<std::array<float, 2>> Clicks;  // volume, pitch in cents
    // Runs inside the tick, while the click's trigger is still queued. Reading its levels after
    // Ticks returns would be too late, because the same tick turns the trigger into a voice.
    RoutineLinks.OnClick = [&](int32_t Kind) {
        PlayMetronomeTick(Engine, Metronome, Kind);
        Clicks.push_back({Queued(0).Levels.Vol, Queued(0).Levels.Pitch});
    };
    Song().PlayState = PlayState_Precount;
    Routine.PrecountTicksLeft = Song().TicksPerBar;
    // Two beats are 192 ticks, enough for the clicks on ticks 1 and 97: the bar start is 200 cents
    // higher than the plain beat.
    Ticks(2 * Song().TicksPerBeat);
    ASSERT_EQ(Clicks.size(), 2u);
    EXPECT_EQ(Clicks[0], (std::array<float, 2>{2.4f, 6200}));
    EXPECT_EQ(Clicks[1], (std::array<float, 2>{1.6f, 6000}));
    EXPECT_GE(Engine.ActiveVoiceCount(), 1);  // started in the tick that queued it
}

TEST_F(MixRoutineTicks, MetronomeAccentsBarStarts)
{
    Routine.MetronomeOn = true;
    Play(false);
    Ticks(2 * Song().TicksPerBar);
    ASSERT_EQ(RoutineLinks.Clicks.Count, 8);
    for (int32_t I = 0; I < 8; ++I)
        EXPECT_EQ(RoutineLinks.Clicks[I][0], I % 4 == 0 ? 1 : 0) << I;
}

class MixRoutineMarkers : public MixRoutineTicks {
protected:
    // The tests use mode 1 to loop, 2 to skip to the next marker, 3 to pause and 0 for a plain
    // place to land on.
    void Marker(int32_t Time, int32_t Mode) { Song().SongMarkers.AddMarker(Time, u"", Mode); }
    // Plays the song until SongPos has taken Ticks steps; returns the positions seen.
    std::vector<int32_t> PlaySong(int32_t Ticks)
    {
        Play(true);
        std::vector<int32_t> Seen;
        for (int32_t I = 0; I < Ticks && Song().PlayState == PlayState_Playing; ++I) {
            // The parameter hides the rig's method of the same name, hence the explicit this.
            this->Ticks(1);
            // The first tick plays position 0, so until the first jump an index into the result
            // equals the song position. A stop ends the list early, with the stop position as its
            // last entry.
            Seen.push_back(Song().SongPos);
        }
        return Seen;
    }
};

TEST_F(MixRoutineMarkers, ALoopMarkerJumpsBackAtTheRangeEnd)
{
    Marker(96, 1);
    Routine.PlayRangeEnd = 192;
    const std::vector<int32_t> Seen = PlaySong(200);
    EXPECT_EQ(Seen[191], 191);
    // The range end is exclusive: 191 is still played, and the tick that would play 192 plays 96
    // instead.
    EXPECT_EQ(Seen[192], 96);
    ASSERT_GE(RoutineLinks.Seeks.Count, 1);
    EXPECT_EQ(RoutineLinks.Seeks[0], 96);
    ASSERT_EQ(Song().PositionChangeCount(), 1);
    // Heard from the tick that reached 192 (192 x 196.875 samples in), with tick 0 moved to 96 before.
    EXPECT_EQ(Song().PositionChange(0).OutputSample, 37800);
    // Tick 96 lies 96 x 196.875 = 18900 samples after tick 0, so counting back from the jump puts
    // tick 0 at sample 18900.
    EXPECT_EQ(Song().PositionChange(0).Tick0Sample, 37800 - 18900);
}

TEST_F(MixRoutineMarkers, ARangeThatWrapsAtTheSongEndTellsTheEndOncePerPass)
{
    Routine.PlayRangeEnd = Routine.SongEndTick = 192;
    // The extra tick matters: wraps come at indexes 192, 384 and 576, and the last of these is the
    // 577th tick.
    const std::vector<int32_t> Seen = PlaySong(3 * 192 + 1);
    EXPECT_EQ(Seen[192], 0);
    EXPECT_EQ(RoutineLinks.SongEnds, 3);
    int32_t Posted = 0;
    auto& Posts = Rack.SongRig.Posts;
    for (int32_t I = 0; I < Posts.PostedCount(); ++I)
        Posted += Posts.Posted(I).Id == -1 && Posts.Posted(I).Value == 9;
    EXPECT_EQ(Posted, 3);
}

TEST_F(MixRoutineMarkers, ChainedSkipMarkersJumpTwiceInOneTick)
{
    Marker(48, 2);
    Marker(96, 2);
    Marker(150, 0);
    const std::vector<int32_t> Seen = PlaySong(60);
    EXPECT_EQ(Seen[47], 47);
    // The marker at 48 leads to 96, which is itself a skip marker and leads on to 150. Both jumps
    // are settled before the tick plays, so neither 48 nor 96 is seen and one seek covers the
    // pair.
    EXPECT_EQ(Seen[48], 150);
    EXPECT_EQ(Seen[49], 151);
    EXPECT_EQ(RoutineLinks.Seeks.Count, 1);
}

TEST_F(MixRoutineMarkers, SkipMarkersThatPointAtEachOtherEndAfterOnePassEach)
{
    Marker(10, 2);
    // With both markers on tick 10, a jump lands on another skip marker at the same place.
    // Following them has to end within the tick, after which the song plays 10 and moves on to 11.
    Marker(10, 2);
    const std::vector<int32_t> Seen = PlaySong(12);
    EXPECT_EQ(Seen[10], 10);
    EXPECT_EQ(Seen[11], 11);
}

TEST_F(MixRoutineMarkers, APauseMarkerStopsAndPostsRefresh19)
{
    Marker(50, 3);
    const std::vector<int32_t> Seen = PlaySong(100);
    EXPECT_EQ(Seen.back(), 50);
    EXPECT_EQ(Song().PlayState, PlayState_Stopped);
    EXPECT_EQ(Routine.StopPos, 50);
    EXPECT_EQ(RoutineLinks.Stops, 1);
    bool Posted = false;
    auto& Posts = Rack.SongRig.Posts;
    for (int32_t I = 0; I < Posts.PostedCount(); ++I)
        Posted = Posted || (Posts.Posted(I).Id == -1 && Posts.Posted(I).Value == 19);
    EXPECT_TRUE(Posted);
}

TEST_F(MixRoutineTicks, ALateTriggerStartsAtTheNextTick)
{
    TPublicChannel& C = AddSampler();
    Ticks(10);
    // The start is already five ticks past, so the routine has to accept starts at or before the
    // current tick; looking for an exact match would leave the trigger queued for good.
    QueueVoiceTrigger(Engine, Note(C, 60, Engine.MixTick - 5, Engine.MixTick + 20));
    EXPECT_EQ(Engine.ActiveVoiceCount(), 0);
    Ticks(1);
    EXPECT_EQ(Engine.ActiveVoiceCount(), 1);
    EXPECT_EQ(Queue().Count(), 0);
}

TEST_F(MixRoutineTicks, VoicesRenderIntoTheirTrackAndEndOnTime)
{
    TPublicChannel& C = AddSampler();
    StartOrQueueTrigger(Engine, Note(C, 60, Engine.MixTick + 1, Engine.MixTick + 4));
    Ticks(1);
    ASSERT_EQ(Engine.ActiveVoiceCount(), 1);
    EXPECT_NE(TrackBuffer()[0], 0.0f);
    // The note ends three ticks after its start; the rest of the 200 ticks leaves time for the
    // release to fade.
    Ticks(200);  // released at its end, then removed once its release has faded
    EXPECT_EQ(Engine.ActiveVoiceCount(), 0);
}

TEST_F(MixRoutineTicks, BassSynthVoicesLendTheirLevelsAndEndWhenTheSynthFallsSilent)
{
    TPublicChannel& C = Rack.Add(ChanType_KV720);
    TKV720& Synth = *C.KV720->Synth();
    StartOrQueueTrigger(Engine, Note(C, 60, Engine.MixTick + 1));
    Ticks(2);
    ASSERT_EQ(Engine.ActiveVoiceCount(), 1);
    TMixVoice& V = *Engine.Voice(0);
    EXPECT_GT(Synth.CurLevels.Vol, 0.0f);
    EXPECT_EQ(Synth.CurLevels.Vol, V.Levels.FinalLevels.Vol);

    V.MixState = MS_Released;  // let go, with a release of its own to play
    Synth.EMode = KVEnvRelease;
    Ticks(1);
    // A released voice lives as long as the synth's own envelope is still in its release;
    // switching that envelope off is what ends it.
    EXPECT_EQ(V.MixState, MS_Released);
    Synth.EMode = KVEnvOff;
    Ticks(1);
    // The voice may be gone already or still be listed as killed, and both count as ended.
    EXPECT_TRUE(Engine.ActiveVoiceCount() == 0 || V.MixState == MS_Killed);

    StartOrQueueTrigger(Engine, Note(C, 62, Engine.MixTick + 1));
    Ticks(2);
    ASSERT_EQ(Engine.ActiveVoiceCount(), 1);
    Engine.Voice(0)->Release();  // no volume envelope: a quick release, which ends it at once
    Ticks(1);
    EXPECT_TRUE(Engine.ActiveVoiceCount() == 0 || Engine.Voice(0)->MixState == MS_Killed);
}

TEST_F(MixRoutineTicks, GlidesStepOncePerTickAndLandOnTheGoal)
{
    const int32_t ID = 0x40000010;
    Routine.Glides.AddSmoothedControl(ID, 65536, 469, EV_Write | EV_ShowHint);
    auto& Values = PlaybackLinks.Values;
    // The limit of 200 keeps a glide that doesn't settle from looping forever; the check after the
    // loop then fails.
    for (int32_t T = 1; T <= 200 && !Routine.Glides.Empty(); ++T) {
        Ticks(1);
        ASSERT_EQ(Values.Count, T);
    }
    ASSERT_TRUE(Routine.Glides.Empty());
    for (int32_t I = 1; I < Values.Count; ++I)
        EXPECT_GT(Values[I].Value, Values[I - 1].Value) << I;
    // The last step has to land exactly on the goal, not merely near it.
    EXPECT_EQ(Values[Values.Count - 1].Value, 65536);
    EXPECT_GT(Values.Count, 5);
    EXPECT_EQ(Values[0].ID, ID);
    // The hint flag given at the start is not passed on with the steps, while the normalised and
    // keep-glide flags are added.
    EXPECT_EQ(Values[0].Flags, EV_Write | EV_Normalised | EV_KeepGlide);
}

} // namespace
