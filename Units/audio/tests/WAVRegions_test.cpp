/*
 * Exercises the list of regions in a sample: finding and naming them, their keys, checking,
 * sorting, deleting, scaling and the first downbeat. Most tests assign S.Regions directly on a
 * 5000-frame sample, call one operation and look at the resulting list and the separate loop
 * region. Ends are inclusive, and an end of MaxInt is open, running up to the next later start or
 * the last frame. The order after a check matters as well as the content, so CheckRegions is also
 * compared with a slow reference, using IDs to tell identical regions apart. The key sort is
 * compared with std::stable_sort.
 */
#include <gtest/gtest.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVRegionOrder.h"

#include <algorithm>
#include <random>

namespace {

// Leaves the key, ID, note and time as the default constructor sets them. Pass MaxInt as End for
// an open region.
TWAVRegion Region(int32_t Start, int32_t End, TWAVRegionPurpose Purpose = RP_Beat,
                  const char* Name = "") {
    TWAVRegion R;
    R.SampleStart = Start;
    R.SampleEnd = End;
    R.Purpose = Purpose;
    R.Name = Name;
    return R;
}

struct RegionsTest : ::testing::Test {
    TWAVSample S{1, WF_16I, 5000, true};
};

} // namespace

TEST_F(RegionsTest, OpenEndsRunToTheNextLaterStart) {
    S.Regions = {Region(0, MaxInt), Region(1000, MaxInt), Region(1000, MaxInt)};
    EXPECT_EQ(S.GetRegionEnd(0), 999);
    // Region 2 starts at the same frame, not later, so it does not end region 1; both run to the
    // last frame, 4999.
    EXPECT_EQ(S.GetRegionEnd(1), 4999);
    EXPECT_EQ(S.GetRegionEnd(2), 4999);
    std::string Name;
    // Matches the start together with the resolved end, not the stored MaxInt. Regions 1 and 2
    // both fit and the first wins; its made-up name counts from one.
    EXPECT_EQ(S.GetRegionAt(1000, 4999, RM_All, Name), 1);
    EXPECT_EQ(Name, "Marker #2");
    // No region has this end: MaxInt as an index means none found, and the name is emptied.
    EXPECT_EQ(S.GetRegionAt(1000, 4998, RM_All, Name), MaxInt);
    EXPECT_EQ(Name, "");
    EXPECT_EQ(S.GetRegionBefore(999, RM_All), 0);
    // Of two equal starts the later in the list is taken, so this gives 2 and not 1.
    EXPECT_EQ(S.GetRegionBefore(1500, RM_All), 2);
    EXPECT_EQ(S.GetRegionBefore(1500, RegionMaskOf(RP_Region)), MaxInt);
}

TEST_F(RegionsTest, Names) {
    S.Regions = {Region(0, 10), Region(20, 30, RP_Region, "Verse"), Region(40, MaxInt)};
    // Index -1 stands for the loop region, which has a name only once loop points are set.
    EXPECT_EQ(S.GetRegionName(-1), ""); // no loop
    S.SetLoopPoints(0, 100);
    EXPECT_EQ(S.GetRegionName(-1), "Loop");
    EXPECT_EQ(S.GetRegionName(0), "Region #1");
    EXPECT_EQ(S.GetRegionName(1), "Verse");
    EXPECT_EQ(S.GetRegionName(2), "Marker #3");
    EXPECT_EQ(S.GetRegionName(3), "");
}

TEST_F(RegionsTest, KeysFromIndexAndCount) {
    struct Case { int Count; int32_t BaseKey; };
    // The base starts at 60 and drops by 12 while the last region would pass key 124, but not
    // below 0. 65 regions reach 60 + 64 = 124; a 66th would need 125, so the base becomes 48,
    // which lasts up to 77 regions.
    for (Case c : {Case{65, 60}, Case{66, 48}, Case{70, 48}, Case{77, 48}, Case{78, 36}, Case{200, 0}}) {
        S.Regions.assign(size_t(c.Count), Region(1, 2));
        EXPECT_EQ(S.GetRegionsBaseKey(), c.BaseKey) << c.Count;
    }
    S.Regions.assign(70, Region(1, 2));
    // With 70 regions the base is 48, so index 5 gets 48 + 5 = 53. A key set on the region itself
    // takes precedence.
    EXPECT_EQ(S.GetRegionKey(5), 53);
    S.Regions[5].KeyNum = 7;
    EXPECT_EQ(S.GetRegionKey(5), 7);
    EXPECT_EQ(S.GetRegionKey(70), -1);
    EXPECT_EQ(S.GetRegionKey(-1), -1);
}

TEST_F(RegionsTest, CheckRemovesEmptyAndClampsEnds) {
    // A start after its end is pulled down to the end. The region is then empty, and the check
    // below removes it.
    const int32_t Added = S.AddRegion("A", 100, 50);
    EXPECT_EQ(S.Regions[size_t(Added)].SampleStart, 50);
    EXPECT_EQ(S.Regions[size_t(Added)].SampleEnd, 50);
    S.Regions.push_back(Region(300, 9000));      // closed end beyond the data
    S.Regions.push_back(Region(6000, MaxInt));   // starts beyond the data
    S.Regions.push_back(Region(200, MaxInt));
    S.Regions.push_back(Region(-1, 10));
    S.SetLoopPoints(4000, 7000);
    // Of the five regions, the empty one, the one starting at 6000 and the one starting at -1 go.
    // The two left are sorted by start, and the closed end 9000 is clamped to 4999, as is the
    // loop's end.
    S.CheckRegions(false, false, RM_All);
    ASSERT_EQ(S.RegionCount(), 2);
    EXPECT_EQ(S.Regions[0].SampleStart, 200);
    EXPECT_EQ(S.Regions[0].SampleEnd, MaxInt);
    EXPECT_EQ(S.Regions[1].SampleStart, 300);
    EXPECT_EQ(S.Regions[1].SampleEnd, 4999);
    EXPECT_EQ(S.LoopRegion.SampleEnd, 4999);
    S.CheckRegions(true, false, RM_All); // open ends become closed ones
    // One frame before the next start, 300.
    EXPECT_EQ(S.Regions[0].SampleEnd, 299);
}

TEST_F(RegionsTest, DuplicatesKeepTheLast) {
    S.Regions = {Region(10, 20, RP_Beat, "a"), Region(10, 20, RP_Beat, "b"), Region(10, 20, RP_Beat, "a")};
    // The ID takes no part in the comparison, so this region still counts as identical to the
    // first and can be recognised afterwards.
    S.Regions[2].ID = 5;
    S.CheckRegions(false, true, RM_All);
    ASSERT_EQ(S.RegionCount(), 2);
    EXPECT_EQ(S.Regions[0].ID, 5); // the last moved into the place of the first
    EXPECT_EQ(S.Regions[1].Name, "b");
    // A region of the same span earlier in the list is enough here, although the names differ; the
    // first of them does not count as a duplicate.
    EXPECT_TRUE(S.RegionIsDuplicate(1));
    EXPECT_FALSE(S.RegionIsDuplicate(0));
}

namespace {

// The check written out as its rules read: a scan for a later identical region for each one,
// the last region moved over each removed one, then swaps of neighbours until none is needed.
void CheckRegionsByTheRules(TWAVSample& S) {
    TWAVRegions& Rs = S.Regions;
    size_t i = 0;
    while (i < Rs.size()) {
        TWAVRegion& R = Rs[i];
        for (size_t j = i + 1; j < Rs.size(); ++j) {
            const TWAVRegion& Q = Rs[j];
            if (Q.SampleStart == R.SampleStart && Q.SampleEnd == R.SampleEnd && Q.KeyNum == R.KeyNum &&
                Q.Purpose == R.Purpose && Q.Name == R.Name && Q.Info() == R.Info()) {
                // Marking it with a negative start makes it fail the test below, so duplicates and
                // invalid regions share one way of removal.
                R.SampleStart = -1;
                break;
            }
        }
        if (R.SampleStart >= 0 && R.SampleStart < R.SampleEnd && R.SampleStart < S.Length) {
            ++i;
        } else {
            // The last region takes the freed slot and i stays put, so that region is checked in
            // its turn. If the removed one is itself the last, there is nothing to move.
            if (i + 1 < Rs.size())
                R = Rs.back();
            Rs.pop_back();
        }
    }
    for (bool Swapped = true; Swapped;) {
        Swapped = false;
        // The strict comparison leaves equal starts in the order the removals gave them. The tests
        // compare IDs, so swapping ties would show up as a difference.
        for (size_t k = 0; k + 1 < Rs.size(); ++k)
            if (Rs[k + 1].SampleStart < Rs[k].SampleStart) {
                std::swap(Rs[k], Rs[k + 1]);
                Swapped = true;
            }
    }
}

} // namespace

TEST_F(RegionsTest, CheckWithDuplicatesGivesTheOrderOfItsRules) {
    // Few distinct values, so that duplicates, equal starts and invalid regions abound.
    std::mt19937 Random(7);
    for (int Round = 0; Round < 200; ++Round) {
        TWAVRegions Rs(Random() % 60);
        for (size_t i = 0; i < Rs.size(); ++i) {
            // Starts run from -700 to 4200 in steps of 700, and about three in four ends are open.
            // A closed end may fall at or before its start, which makes the region invalid.
            Rs[i] = Region(int32_t(Random() % 8) * 700 - 700, Random() % 4 ? MaxInt : int32_t(Random() % 8) * 700,
                           Random() % 2 ? RP_Beat : RP_Region, Random() % 3 ? "" : "n");
            Rs[i].KeyNum = int32_t(Random() % 2) - 1;
            if (Random() % 4 == 0)
                Rs[i].SetInfo("note");
            Rs[i].ID = int32_t(i); // tells the regions apart in the result
        }
        // Needs the same length as S, because the reference drops regions that start at or beyond
        // it.
        TWAVSample Want{1, WF_16I, 5000, true};
        Want.Regions = Rs;
        CheckRegionsByTheRules(Want);
        S.Regions = Rs;
        S.CheckRegions(false, true, RM_All);
        ASSERT_EQ(S.RegionCount(), Want.RegionCount()) << "round " << Round;
        for (int32_t n = 0; n < S.RegionCount(); ++n)
            ASSERT_EQ(S.Regions[size_t(n)].ID, Want.Regions[size_t(n)].ID) << "round " << Round << ", region " << n;
    }
}

// Lists the check leaves as they are are seen as such, and the check gives what its rules give
// either way.
TEST_F(RegionsTest, ListsThatPassTheCheckAreLeftAsTheyAre) {
    const auto Named = [](int32_t Start, const char* Name) { return Region(Start, MaxInt, RP_Beat, Name); };
    // Twelve regions with one start, where the only identical pair is the first and the last, so
    // comparing neighbours would miss it.
    TWAVRegions LongRun;
    for (const char* Name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "a"})
        LongRun.push_back(Named(700, Name));
    const struct {
        const char* What;
        TWAVRegions Rs;
        // The expected answers of RegionsPassCheck(true) and RegionsPassCheck(false): an identical
        // pair fails only the first, while wrong order, a start past the data or an empty span
        // fails both.
        bool Passes, PassesKeepingDuplicates;
    } Cases[] = {
        {"in order, ties", {Named(0, "a"), Named(100, "b"), Named(100, "a"), Region(300, 400)}, true, true},
        {"an identical pair in a tie", {Named(100, "a"), Named(100, "b"), Named(100, "a")}, false, true},
        {"out of order", {Named(100, "a"), Named(0, "b")}, false, false},
        {"past the end", {Named(0, "a"), Named(5000, "b")}, false, false},
        {"empty span", {Region(100, 100)}, false, false},
        {"a long tie with a pair", LongRun, false, true},
    };
    for (const auto& C : Cases) {
        TWAVRegions Rs = C.Rs;
        for (size_t i = 0; i < Rs.size(); ++i)
            Rs[i].ID = int32_t(i);
        S.Regions = Rs;
        EXPECT_EQ(S.RegionsPassCheck(true), C.Passes) << C.What;
        EXPECT_EQ(S.RegionsPassCheck(false), C.PassesKeepingDuplicates) << C.What;
        TWAVSample Want{1, WF_16I, 5000, true};
        Want.Regions = Rs;
        CheckRegionsByTheRules(Want);
        S.CheckRegions(false, true, RM_All);
        ASSERT_EQ(S.RegionCount(), Want.RegionCount()) << C.What;
        for (int32_t n = 0; n < S.RegionCount(); ++n)
            EXPECT_EQ(S.Regions[size_t(n)].ID, Want.Regions[size_t(n)].ID) << C.What << ", region " << n;
    }
}

TEST_F(RegionsTest, DeleteFromToByEitherEnd) {
    // A region goes if its start or its end lies within 100 to 200: the first by its end 150, the
    // third by its start 180. The second spans the whole range with both ends outside, and stays.
    S.Regions = {Region(50, 150), Region(50, 300), Region(180, MaxInt), Region(250, 260)};
    S.SetLoopPoints(120, 900);
    S.DeleteRegionsFromTo(100, 200, RM_All);
    ASSERT_EQ(S.RegionCount(), 2);
    EXPECT_EQ(S.Regions[0].SampleEnd, 300);
    EXPECT_EQ(S.Regions[1].SampleStart, 250);
    // The loop starts at 120, so it is cleared too, by a negative start, but keeps its purpose.
    EXPECT_LT(S.LoopRegion.SampleStart, 0);
    EXPECT_EQ(S.LoopRegion.Purpose, RP_Loop);
    S.DeleteRegion(0);
    ASSERT_EQ(S.RegionCount(), 1);
    EXPECT_EQ(S.Regions[0].SampleStart, 250);
}

// Notes and times are held apart from the record: each copy has its own.
TEST_F(RegionsTest, NotesAndTimesTravelWithCopies) {
    TWAVRegion A = Region(0, 10);
    EXPECT_EQ(A.Info(), "");
    EXPECT_EQ(A.Time(), -1.0);
    A.SetInfo("note");
    A.SetTime(2.5);
    TWAVRegion B = A;
    B.SetInfo("other");
    TWAVRegion C;
    // Assignment to an existing region, where B above was copy-constructed; both ways must give
    // the target its own note and time.
    C = B;
    C.SetTime(4);
    EXPECT_EQ(A.Info(), "note");
    EXPECT_EQ(A.Time(), 2.5);
    EXPECT_EQ(B.Info(), "other");
    EXPECT_EQ(B.Time(), 2.5);
    EXPECT_EQ(C.Info(), "other");
    EXPECT_EQ(C.Time(), 4);
    InitWAVRegion(C);
    EXPECT_EQ(C.Info(), "");
    EXPECT_EQ(C.Time(), -1.0);
}

TEST_F(RegionsTest, SortIsStableAndTracksAnIndex) {
    S.Regions = {Region(30, 40, RP_Beat, "x"), Region(10, 40, RP_Beat, "y"), Region(10, 50, RP_Beat, "z")};
    // Goes in as the index of a region, here "x" at 0, and comes back as the index of that same
    // region after sorting.
    int32_t Num = 0;
    S.SortRegions(Num);
    EXPECT_EQ(Num, 2);
    EXPECT_EQ(S.Regions[0].Name, "y");
    EXPECT_EQ(S.Regions[1].Name, "z");
}

TEST(RegionOrderKeys, SortByStartWithTiesInTheirOrder) {
    // Starts spread over one digit, two and all of them (negative and the largest too), with
    // runs of equal starts and digits next to each other; odd counts leave a key after the pairs.
    struct TCase { const char* Name; uint32_t Count; int64_t Lowest, Span; uint32_t Run; };
    // Starts are drawn from Lowest up to Lowest + Span - 1, and Run is how many keys in a row
    // share one. A span of 2^32 from INT32_MIN covers every int32_t.
    for (const TCase C : {TCase{"one key", 1, 0, 1, 1}, TCase{"one digit", 4097, 0, 2000, 1},
                          TCase{"two digits in pairs", 20001, 0, 3000000, 2},
                          TCase{"all digits", 30001, int64_t(INT32_MIN), int64_t(1) << 32, 3},
                          TCase{"one start", 999, 77, 1, 1}}) {
        std::mt19937 Random(11);
        std::vector<uint64_t> Keys;
        int32_t Start = 0;
        for (uint32_t i = 0; i < C.Count; ++i) {
            if (i % C.Run == 0)
                Start = int32_t(C.Lowest + int64_t(Random() % uint64_t(C.Span)));
            Keys.push_back(RegionOrderKey(Start, i));
        }
        std::vector<uint64_t> Want = Keys;
        // Compares starts only, so ties stay in the order they were pushed. Each key also carries
        // its i, so comparing whole keys afterwards proves the order of ties too.
        std::stable_sort(Want.begin(), Want.end(),
                         [](uint64_t A, uint64_t B) { return StartOfOrderKey(A) < StartOfOrderKey(B); });
        SortRegionOrderKeys(Keys);
        EXPECT_EQ(Keys, Want) << C.Name;
    }
}

TEST_F(RegionsTest, ScaleMovesStartsAndEnds) {
    S.SetLoopPoints(0, 99);
    S.Regions = {Region(3, MaxInt), Region(10, 19)};
    S.ScaleRegions(2);
    // Ends are inclusive, so the frame after the end is what scales: (99 + 1) * 2 - 1 = 199, and
    // likewise 19 becomes 39. An open end stays MaxInt.
    EXPECT_EQ(S.LoopRegion.SampleEnd, 199);
    EXPECT_EQ(S.Regions[0].SampleStart, 6);
    EXPECT_EQ(S.Regions[0].SampleEnd, MaxInt);
    EXPECT_EQ(S.Regions[1].SampleStart, 20);
    EXPECT_EQ(S.Regions[1].SampleEnd, 39);
    EXPECT_EQ(S.ScaleMul, 2.0f);
    S.ScaleRegions(0.25); // 2.5 and 5.5 round to even
    // The start 6 scales to 1.5 and comes out as 2, while 20 gives exactly 5 and the end 39 gives
    // 40 * 0.25 - 1 = 9.
    EXPECT_EQ(S.Regions[0].SampleStart, 2);
    EXPECT_EQ(S.Regions[1].SampleStart, 5);
    EXPECT_EQ(S.Regions[1].SampleEnd, 9);
}

TEST_F(RegionsTest, FirstDownbeat) {
    // Without any downbeat region the position is 0.
    EXPECT_EQ(S.GetFirstDownbeatPosition(), 0);
    S.Regions = {Region(500, MaxInt)};
    S.SetFirstDownbeatPosition(100);
    ASSERT_EQ(S.RegionCount(), 2);
    // The new region at 100 is placed before the one at 500, so the list stays in order of start.
    EXPECT_EQ(S.GetFirstDownbeatRegion(), 0);
    EXPECT_EQ(S.Regions[0].Purpose, RP_Downbeat);
    EXPECT_EQ(S.Regions[0].Name, "Downbeat");
    S.SetFirstDownbeatPosition(900);
    // The second call moves the existing downbeat rather than adding another, as one left at 100
    // would still be first. At 900 it now follows the region at 500.
    EXPECT_EQ(S.GetFirstDownbeatRegion(), 1);
    EXPECT_EQ(S.GetFirstDownbeatPosition(), 900);
}
