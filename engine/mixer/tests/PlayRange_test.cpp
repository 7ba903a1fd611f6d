// The play range: where the segment ends (range end, goal time, markers, rendering's rule) and
// how far positions wrap back into the loop.
#include "engine/mixer/tests/MixRoutineRig.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Song mode with the range and length at the largest int32, so a segment ends just where a test
// puts a limit.
class PlayRange : public ::testing::Test, public TMixRoutineRig {
public:
    PlayRange()
    {
        Song().SongMode = true;
        Routine.PlayRangeEnd = Routine.PlayLength = 0x7FFFFFFF;
    }
    void Marker(int32_t Time, int32_t Mode) { Song().SongMarkers.AddMarker(Time, u"", Mode); }
    // The song position must be set first, as ApplyPlayRange works out the segment's end from it.
    int32_t SegmentEndAt(int32_t CurrentTick)
    {
        Song().SongPos = CurrentTick;
        Routine.ApplyPlayRange();
        return Routine.SegmentEnd;
    }
};

TEST_F(PlayRange, MarkersEndTheSegmentAsPlaybackAndRenderingCount)
{
    Marker(100, 0);    // a plain marker: plays through
    Marker(200, 3);    // pause
    Marker(300, 1);    // loop: the marker after it ends the loop
    Marker(400, 0);
    Marker(500, 2);    // skip
    EXPECT_EQ(SegmentEndAt(0), 200);
    EXPECT_EQ(SegmentEndAt(198), 200) << "at or after the next tick but one";
    // The pause at 200 is now one tick ahead and no longer counts. The loop marker at 300 doesn't
    // end the segment itself; the marker after it, at 400, does.
    EXPECT_EQ(SegmentEndAt(199), 400);
    EXPECT_EQ(SegmentEndAt(420), 500);
    EXPECT_EQ(SegmentEndAt(600), 0x7FFFFFFF);
    Engine.Rendering = true;
    EXPECT_EQ(SegmentEndAt(0), 500) << "a render passes pause and loop markers";
    Engine.Rendering = false;
    Routine.LiveLoopSelection = true;
    EXPECT_EQ(SegmentEndAt(0), 0x7FFFFFFF) << "a live loop plays over every marker";
    Song().SongMode = false;
    Routine.LiveLoopSelection = false;
    EXPECT_EQ(SegmentEndAt(0), 0x7FFFFFFF) << "a pattern's play knows no song markers";
}

TEST_F(PlayRange, AGoalTimeEndsTheSegmentAtTheNextBarAlignedMoment)
{
    Routine.PlayRangeEnd = 4000;
    // The goal's place in its bar is what counts: 2784 mod 384 = 96, so the candidates are 96,
    // 480, 864 and so on. From 3950 the next would be 4320, past the range's end at 4000.
    Routine.PendingJump = 384 * 7 + 96;  // a beat into a bar
    EXPECT_EQ(SegmentEndAt(10), 96);
    EXPECT_EQ(SegmentEndAt(96), 384 + 96) << "strictly after the current tick";
    EXPECT_EQ(SegmentEndAt(3950), 4000) << "the range's end comes first";
    // Zero is a goal too, at the start of a bar: the first multiple of 384 after 400 is 768.
    Routine.PendingJump = 0;
    EXPECT_EQ(SegmentEndAt(400), 768);
}

TEST_F(PlayRange, ALoopSelectionLimitsAndWrapsSongPlayback)
{
    Routine.PlayRangeStart = 768;
    Routine.PlayRangeEnd = 1152;
    Routine.PlayLength = 3072;
    Play(true);
    // One tick before the selection, so the first tick lands on its start. The 769 ticks are two
    // passes of 384 and one more.
    Song().SongPos = 767;
    std::vector<int32_t> Seen;
    for (int32_t I = 0; I < 2 * 384 + 1; ++I) {
        Ticks(1);
        Seen.push_back(Song().SongPos);
    }
    EXPECT_EQ(Seen.front(), 768);
    EXPECT_EQ(Seen[383], 1151);
    EXPECT_EQ(Seen[384], 768) << "back to the selection's start";
    EXPECT_EQ(*std::max_element(Seen.begin(), Seen.end()), 1151);
}

TEST_F(PlayRange, ASkipMarkerJumpsAtTheSegmentEnd)
{
    Marker(192, 2);
    Marker(576, 0);
    Play(true);
    // The first tick plays position 0, so 192 ticks reach 191 and the 193rd jumps from the skip
    // marker to the next marker.
    for (int32_t I = 0; I < 193; ++I)
        Ticks(1);
    EXPECT_EQ(Song().SongPos, 576);
}

TEST_F(PlayRange, ALoopMarkerLoopsUpToTheNextMarker)
{
    Marker(96, 1);
    Marker(192, 0);
    Play(true);
    std::vector<int32_t> Seen;
    // The first 192 ticks play 0 to 191, the other 192 play the loop from 96 to 191 twice.
    for (int32_t I = 0; I < 2 * 192; ++I) {
        Ticks(1);
        Seen.push_back(Song().SongPos);
    }
    EXPECT_EQ(Seen[191], 191);
    EXPECT_EQ(Seen[192], 96) << "back to the loop marker";
    EXPECT_EQ(*std::max_element(Seen.begin(), Seen.end()), 191);
}

// The loop as repeated subtraction.
double WrapBySubtraction(const TMixRoutine& R, double Pos, double Length)
{
    // Length must be above zero or this never ends, so the empty range is checked apart. A
    // position below the range's end comes back unchanged, even before the loop's start.
    while (Pos >= R.PlayRangeEnd)
        Pos -= Length;
    return Pos;
}

TEST_F(PlayRange, WrapSongPosAgreesWithTheSubtractionLoop)
{
    struct TCase {
        const char* Name;
        bool SongMode;
        int32_t Start, End, Length, LoopStart;
    };
    const TCase Cases[] = {
        {"pattern", false, 0, 768, 768, 0},
        {"pattern selection", false, 96, 480, 768, 0},
        {"song loop start inside the range", true, 0, 1536, 1536, 384},
        {"selection past the song loop start", true, 768, 1152, 3072, 384},
        {"song loop start after a short range", true, 0, 384, 3072, 1000},
    };
    std::mt19937 Random(7);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Song().SongMode = C.SongMode;
        Routine.PlayRangeStart = C.Start;
        Routine.PlayRangeEnd = C.End;
        Routine.PlayLength = C.Length;
        Routine.SongLoopStart = C.LoopStart;
        // The song's loop start counts when the range reaches it, and must lie strictly before the
        // range's end if that isn't the song's end. The third case loops 1536 - 384 = 1152 ticks;
        // the last has its loop start at 1000, past the end, and loops the whole range of 384.
        const bool SongLoop = C.SongMode && C.End >= C.LoopStart + (C.End != C.Length ? 1 : 0);
        const double Length = SongLoop ? C.End - std::max(C.Start, C.LoopStart) : C.End - C.Start;
        // Positions run up to 50 times the range's end in quarter ticks, which a double holds
        // exactly, so the results can be compared with ==.
        std::uniform_int_distribution<int32_t> Quarters(0, 4 * 50 * C.End);
        for (int32_t I = 0; I < 2000; ++I) {
            const double Pos = Quarters(Random) / 4.0;
            ASSERT_EQ(Routine.WrapSongPos(Pos), WrapBySubtraction(Routine, Pos, Length)) << Pos;
        }
    }
    Routine.PlayRangeStart = Routine.PlayRangeEnd = 384;
    Song().SongMode = false;
    EXPECT_EQ(Routine.WrapSongPos(1000), 384) << "an empty loop gives its end";
    Song().SongMode = true;
    Routine.SongPosFree = false;
    EXPECT_EQ(Routine.WrapSongPos(1000), 1000) << "a host drives the position";
}

} // namespace
