/*
 * Checks the live side of playlist tracks: stepping the settings, snapping trigger times and start
 * positions, choosing the block that follows, reporting states for blocks, tracks and pads, and
 * resetting. Most tests walk a table of cases over small tracks built by TrackWithGroups. A block
 * number holds the block's index in its upper 16 bits and the clip's index below them, with -1 for
 * none. The random modes draw from a generator shared by the whole program, so their test seeds it
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/base/mt19937.h"
#include "engine/channels/tests/PatternsFixture.h"

namespace {

// A track whose blocks hold clips of the given groups at clip index 0; 0 leaves a block empty.
TPLTrackInfo TrackWithGroups(std::initializer_list<int32_t> Groups, int32_t LoopMode)
{
    // The clip in block N gets NoteNum N and Time 1000 + N, so a test can tell from an event which
    // block it came from.
    TPLTrackInfo T;
    T.Reset(40);
    T.LiveLoopMode = LoopMode;
    int16_t Note = 0;
    for (int32_t G : Groups) {
        TLiveBlock B;
        if (G) {
            TPLEvent E{};
            E.Time = 1000 + Note;
            E.GroupNum = uint16_t(G);
            E.NoteNum = Note;
            B.Events.push_back(E);
        }
        // Counts empty blocks too, which keeps NoteNum equal to the block's index.
        ++Note;
        T.LiveBlockT.push_back(B);
    }
    return T;
}

// Leaves the clip index at 0; or-ing in 1 addresses the second clip of the same block.
int32_t BlockAt(int32_t N) { return N * LiveBlockStep; }

TEST(LiveSettings, IncWrapsUnderTheMixerLock)
{
    TSongFixture F;
    TPLTrackInfo T;
    T.Reset(1);
    T.IncLiveLoopMode(-1, F.Mix.MixLock);
    EXPECT_EQ(T.LiveLoopMode, 6);
    T.LiveTrigMode = 3;
    T.IncLiveTrigMode(1, F.Mix.MixLock);
    EXPECT_EQ(T.LiveTrigMode, 0);
    T.IncLiveTrigSnap(3, F.Mix.MixLock);
    EXPECT_EQ(T.LiveTrigSnap, 1);
    // The C++ remainder of a negative number is negative or zero, so a step longer than the whole
    // range needs more care than adding the number of values once.
    T.IncLivePosSnap(-15, F.Mix.MixLock);
    EXPECT_EQ(T.LivePosSnap, 6) << "a long step backwards still lands on a value";
    EXPECT_EQ(std::u16string(LiveLoopModeCaptions[2]), u"Марш && обернуть");
    EXPECT_EQ(std::u16string(LiveSnapCaptions[LiveSnapAuto]), u"Авто");
}

TEST(LiveSnap, TriggerTimes)
{
    // Times are in ticks, with 96 to a beat and a playlist snap of 60. A trigger moves up to the
    // next multiple of its unit: 100 becomes 192 by beats. With the tolerance on, 100 is only 4
    // past 96 and goes back to 96, but 110 is 14 past, over the limit of 10, and waits for 192. In
    // auto mode the unit follows the clip's length, yet a length of 1000 still snaps to 384.
    struct TCase {
        int32_t TrigSnap, Tol, SnapMode, Time, Length, TolTime, Expected;
    };
    const TCase Cases[] = {
        {3, 0, 0, 100, 384, 0, 192},   // to the next beat
        {3, 1, 0, 100, 384, 0, 192},
        {3, 1, 0, 100, 384, 10, 96},   // 4 ticks late, within the tolerance
        {3, 1, 0, 110, 384, 10, 192},
        {3, 0, 0, 100, 384, 10, 192},  // no tolerance
        {3, 0, 0, 96, 384, 0, 96},
        {1, 0, 0, 30, 384, 0, 48},     // quarter beats
        {5, 0, 0, 1, 384, 0, 384},
        {0, 0, 0, 77, 384, 0, 77},     // off
        {LiveSnapAuto, 0, 0, 100, 96, 0, 192},
        {LiveSnapAuto, 0, 0, 100, 1000, 0, 384},
        {LiveSnapAuto, 0, 0, 100, 1, 0, 100}, // a unit of one tick
        {LiveSnapAuto, 0, 0, 100, 0, 0, 100},
        {3, 0, 1, 100, 384, 0, 120},   // the playlist's snap of 60 ticks
        {3, 0, 2, 100, 384, 0, 100},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "snap " << C.TrigSnap << " mode " << C.SnapMode << " at " << C.Time
                                          << " length " << C.Length);
        TPLTrackInfo T;
        T.Reset(2);
        T.LiveTrigSnap = C.TrigSnap;
        T.LiveTrigTol = C.Tol;
        EXPECT_EQ(T.SnapTime(C.SnapMode, C.Time, C.Length, C.TolTime, {96, 60}), C.Expected);
    }
}

TEST(LiveSnap, StartPositions)
{
    // The start position is the remainder of the time by the snap unit: 500 by beats of 96 leaves
    // 20, and by 384 leaves 116, which is then capped at a length of 50. Auto uses the length
    // itself as the unit, so 1234 in 1000 leaves 234; lengths of zero or less must give 0 and not
    // be divided by.
    struct TCase {
        int32_t PosSnap, Time, Length, Expected;
    };
    const TCase Cases[] = {
        {3, 500, 1000, 20}, {LiveSnapAuto, 500, 1000, 500}, {0, 500, 1000, 0}, {5, 500, 1000, 116},
        {5, 500, 50, 50},   // capped at the length
        {LiveSnapAuto, 1234, 1000, 234}, {LiveSnapAuto, 500, 0, 0}, {LiveSnapAuto, 500, -5, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "snap " << C.PosSnap << " at " << C.Time << " length " << C.Length);
        TPLTrackInfo T;
        T.Reset(2);
        T.LivePosSnap = C.PosSnap;
        EXPECT_EQ(T.SnapPos(C.Time, C.Length, 96), C.Expected);
    }
}

// Mode 0 stays on its block and mode 1 ends. Modes 2 to 4 move on to the next block of the same
// group, skipping other groups and empty blocks, so block 0 leads to block 3; after the last one,
// 2 wraps, 3 stays and 4 ends. A number without a clip comes back unchanged in the modes tried
// here.
TEST(LiveBlocks, NextBlockByLoopMode)
{
    struct TCase {
        int32_t LoopMode;
        int32_t From, Expected;
    };
    // Blocks: group 1, group 2, empty, group 1, group 1.
    const TCase Cases[] = {
        {0, BlockAt(1), BlockAt(1)},
        {1, BlockAt(1), -1},
        {2, BlockAt(0), BlockAt(3)},
        {2, BlockAt(4), BlockAt(0)},          // wraps to the first of the group
        {2, BlockAt(1), BlockAt(1)},          // alone in its group
        {3, BlockAt(4), BlockAt(4)},
        {3, BlockAt(0), BlockAt(3)},
        {4, BlockAt(4), -1},
        {4, BlockAt(3), BlockAt(4)},
        {2, BlockAt(2), BlockAt(2)},          // no clip there
        {4, BlockAt(0) | 1, BlockAt(0) | 1},  // no clip at that index
        {6, BlockAt(1), BlockAt(1)},          // the only one of its group
        {5, BlockAt(2), BlockAt(2)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << C.LoopMode << " from " << (C.From >> 16));
        EXPECT_EQ(TrackWithGroups({1, 2, 0, 1, 1}, C.LoopMode).NextBlockNum(C.From), C.Expected);
    }
}

TEST(LiveBlocks, RandomModesDrawFromTheSharedGenerator)
{
    for (int32_t Mode : {5, 6}) {
        SCOPED_TRACE(Mode);
        const TPLTrackInfo T = TrackWithGroups({1, 2, 1, 1, 2, 1}, Mode);
        const int32_t Group1[] = {0, 2, 3, 5};
        // Seeding has to come before the draws. The expected values come from a separate generator
        // with the same seed, so the sequences agree only if NextBlockNum draws exactly once per
        // call with the same range.
        GlobalRandom().init_genrand(1234);
        std::vector<int32_t> Draws;
        for (int32_t I = 0; I < 200; ++I)
            Draws.push_back(T.NextBlockNum(BlockAt(2) | 0));
        // The same seed gives the same sequence, picked from the blocks of group 1.
        Tmt19937 Reference(1234);
        // Mode 5 may repeat the current block 2, leaving four candidates; mode 6 excludes it,
        // leaving three.
        const int32_t Count = Mode == 5 ? 4 : 3;
        for (int32_t I = 0; I < 200; ++I) {
            int32_t R = Reference.Random(Count);
            int32_t Expected = -1;
            // Counts R down over the candidates. In mode 6 with R = 1, block 0 lowers it to 0,
            // block 2 is skipped without touching it, and block 3 is chosen. R then turns
            // negative, so no later block can match.
            for (int32_t B : Group1)
                if ((Mode == 5 || B != 2) && R-- == 0)
                    Expected = BlockAt(B);
            ASSERT_EQ(Draws[size_t(I)], Expected) << I;
        }
    }
}

TEST(LiveBlocks, EventsAndPlayingPosition)
{
    TPLTrackInfo T = TrackWithGroups({1, 0, 3}, 0);
    EXPECT_EQ(T.GetLiveEvent(BlockAt(2))->NoteNum, 2);
    EXPECT_EQ(T.GetLiveEvent(-1), nullptr);
    EXPECT_EQ(T.GetLiveEvent(BlockAt(3)), nullptr);
    EXPECT_EQ(T.GetLiveEvent(BlockAt(1)), nullptr);
    EXPECT_EQ(T.LiveGetPlayingBlockPos(), -1);
    T.LiveSetPlayingBlockNum(BlockAt(2), 768, 700);
    EXPECT_EQ(T.LivePlayingBlockTrigTime, 700);
    EXPECT_EQ(T.LivePlayingBlockStartTime, 768);
    // This is the Time of the clip in block 2, 1000 + 2, not the start time of 768 passed above.
    EXPECT_EQ(T.LiveGetPlayingBlockPos(), 1002);
    // A playing block does not count here: the rough number is taken from LiveBlockNum, still
    // unset, and drops the clip index.
    EXPECT_EQ(T.LiveRoughBlockNum(), -1);
    T.LiveBlockNum = BlockAt(2) | 1;
    EXPECT_EQ(T.LiveRoughBlockNum(), 2);
    EXPECT_TRUE(T.CanPlay());
    T.LiveClearLastTime = 10;
    EXPECT_FALSE(T.CanPlay());
}

TEST(LiveStatus, BlockAndTrackStates)
{
    // Status adds up bits: 1 for a clip, 2 for queued, 4 for playing, so a queued and playing clip
    // gives 7. In Simple, playing (2) wins over queued (3); Simplest gives 2 for either.
    struct TCase {
        int32_t Queued, Playing; // block numbers, -1 none
        int32_t Block;
        int32_t Status, Simple, Simplest;
    };
    // Block 0 has a clip, block 1 is empty.
    const TCase Blocks[] = {
        {-1, -1, 0, 1, 1, 1},          {-1, -1, 1, 0, 0, 0},          {BlockAt(1), -1, 1, 2, 3, 2},
        {BlockAt(0), -1, 0, 3, 3, 2},    {-1, BlockAt(0), 0, 5, 2, 2},    {BlockAt(0), BlockAt(0), 0, 7, 2, 2},
        {BlockAt(1), BlockAt(1), 1, 6, 2, 2}, {-1, -1, 9, 0, 0, 0}, // beyond the blocks
    };
    for (const TCase& C : Blocks) {
        SCOPED_TRACE(::testing::Message() << "queued " << C.Queued << " playing " << C.Playing << " block " << C.Block);
        TPLTrackInfo T = TrackWithGroups({1, 0}, 0);
        T.LiveBlockNum = C.Queued;
        T.LivePlayingBlockNum = C.Playing;
        EXPECT_EQ(T.LiveGetBlockStatus(C.Block), C.Status);
        EXPECT_EQ(T.LiveGetBlockStatus_Simple(C.Block), C.Simple);
        EXPECT_EQ(T.LiveGetBlockStatus_Simplest(C.Block), C.Simplest);
    }

    // The bits match those of a block, with 1 meaning that the track has blocks, but Simple is
    // numbered differently: 1 queued, 2 idle, 3 playing. Here queued wins over playing, and a
    // track without blocks gives 0 even when both numbers are set.
    struct TTrackCase {
        bool HasBlocks;
        int32_t Queued, Playing, Status, Simple;
    };
    const TTrackCase Tracks[] = {
        {false, -1, -1, 0, 0}, {false, 0, 0, 6, 0}, {true, -1, -1, 1, 2},
        {true, 0, -1, 3, 1},   {true, -1, 0, 5, 3}, {true, 0, 0, 7, 1},
    };
    for (const TTrackCase& C : Tracks) {
        SCOPED_TRACE(::testing::Message() << "status " << C.Status);
        TPLTrackInfo T = C.HasBlocks ? TrackWithGroups({1}, 0) : TrackWithGroups({}, 0);
        T.LiveBlockNum = C.Queued;
        T.LivePlayingBlockNum = C.Playing;
        EXPECT_EQ(T.LiveGetStatus(), C.Status);
        EXPECT_EQ(T.LiveGetStatus_Simple(), C.Simple);
    }
}

TEST(LiveStatus, BlockColorAndName)
{
    TRecordingPatternLinks Look;
    TPLTrackInfo T = TrackWithGroups({0, 1}, 0);
    T.Name = u"Drums";
    T.Color = 0x202020;
    EXPECT_EQ(T.LiveGetBlockColor(1, Look), 0x101);
    // Empty blocks and indexes out of range take the track's colour. Names differ: an empty block
    // has an empty name, and only an index out of range gives the track's.
    EXPECT_EQ(T.LiveGetBlockColor(0, Look), 0x202020);
    EXPECT_EQ(T.LiveGetBlockColor(5, Look), 0x202020);
    EXPECT_EQ(T.LiveGetBlockName(1, Look), u"clip 1");
    EXPECT_EQ(T.LiveGetBlockName(0, Look), u"");
    EXPECT_EQ(T.LiveGetBlockName(-1, Look), u"Drums");
}

TEST(LiveStatus, RectangleOfPads)
{
    TPLTrackTable Table;
    Table[3] = TrackWithGroups({1, 0, 1}, 0);
    Table[4] = TrackWithGroups({0, 0, 0, 1}, 0);
    Table[4].LivePlayingBlockNum = BlockAt(3);
    Table[199] = TrackWithGroups({1}, 0);
    struct TCase {
        // Left and Right are block indexes, Top and Bottom track indexes, all inclusive. The
        // result is the highest state found: 0 empty, 1 a clip, 2 playing.
        TLiveRect Rect;
        int32_t Expected;
    };
    const TCase Cases[] = {
        {{0, 3, 2, 3}, 1},
        {{1, 3, 1, 3}, 0},
        {{0, 3, 3, 4}, 2},
        {{-5, -5, 2, 3}, 1},            // left and top clamped
        {{3, 4, 100000, 4}, 2},
        {{4, 3, 100000, 300}, 0},       // beyond every block: empty, tracks beyond 199 ignored
        {{0, 150, 0, 100000}, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.Rect.Left << "," << C.Rect.Top << " - " << C.Rect.Right << ","
                                          << C.Rect.Bottom);
        EXPECT_EQ(GetLiveRectState(Table, C.Rect), C.Expected);
    }
}

TEST(PLTrackDefaults, FreshTracksAndReset)
{
    TPatternsFixture F;
    TPLTrackTable& Table = F.Song.PLTrackTable;
    // In a fresh song track 33 fails the full check but passes the live one, so the two are not
    // interchangeable.
    EXPECT_FALSE(IsPLTrackDefault(Table, 33));
    EXPECT_EQ(Table[33].ForcedHeight, -1);
    EXPECT_TRUE(IsPLTrackDefault(Table, 34));
    EXPECT_TRUE(IsPLTrackLiveDefault(Table, 33));
    EXPECT_TRUE(Table[0].Enabled);
    EXPECT_EQ(Table[0].Top, 0);

    // A reference into the table, so the checks after the reset read the track that was reset in
    // place.
    TPLTrackInfo& T = Table[50];
    T.Name = u"Keys";
    T.LiveTrigSnap = 2;
    T.LiveBlockT.resize(3);
    T.LivePlayingBlockNum = BlockAt(1);
    T.Top = 120;
    EXPECT_FALSE(IsPLTrackLiveDefault(Table, 50));
    F.Patterns.ResetPLTrack(50);
    EXPECT_TRUE(IsPLTrackDefault(Table, 50));
    EXPECT_TRUE(T.LiveBlockT.empty());
    EXPECT_EQ(T.LivePlayingBlockNum, -1);
    EXPECT_EQ(T.Top, 120) << "layout is the playlist's";
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"SetPLTrackNameAndColor 50  5656904"}));

    T.LiveBlockNum = T.LiveLPBlockNum = BlockAt(2);
    // 0 is a real number, the first clip of block 0, so the reset has to write -1 to mean none.
    Table[0].LivePlayingBlockNum = 0;
    ResetLiveBlockNums(Table);
    EXPECT_EQ(T.LiveBlockNum, -1);
    EXPECT_EQ(T.LiveLPBlockNum, -1);
    EXPECT_EQ(Table[0].LivePlayingBlockNum, -1);
}

} // namespace
