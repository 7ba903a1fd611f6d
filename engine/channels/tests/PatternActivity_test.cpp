/*
 * Checks the activity counts of patterns and playlist tracks and the messages posted about them.
 * RefPatternActivity finds the pattern or track in an item ID, moves its Ref by one and, for a
 * start, posts a message of kind 7 for a pattern or 8 for a track. PostItemActivity posts without
 * counting, and ResetActivity zeroes the counts and rebuilds the display lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/channels/tests/PatternsFixture.h"
#include "testing/RealtimeTrap.h"

namespace {

using TMessages = std::vector<std::pair<intptr_t, intptr_t>>;

TEST(PatternActivity, CountsAndPostsByItemID)
{
    struct TCase {
        const char* What;
        int32_t ItemID, Delta;
        int32_t PatRef, TrackRef; // of pattern 3 and track 5
        TMessages Posted;
    };
    // Only the sign of Delta matters: 2 counts as one start, and 0 ends one just as -1 does. The
    // index sits above the low 16 bits, so 0x50034001 less 0x50000000 is 0x34001, which gives
    // pattern 3. Index 0 and tracks above 199 are ignored.
    const TCase Cases[] = {
        {"pattern 3 starts", 0x50030000, 1, 1, 0, {{7, 3}}},
        {"pattern 3 clip item", 0x50034001, 2, 1, 0, {{7, 3}}},
        {"pattern 3 ends", 0x50030000, 0, -1, 0, {}},
        {"track 5 starts", 0x60050000, 1, 0, 1, {{8, 5}}},
        {"track 5 ends", 0x60050000, -1, 0, -1, {}},
        {"negative", -5, 1, 0, 0, {}},
        {"below the pattern items", 0x10000000, 1, 0, 0, {}},
        {"pattern 0", 0x50000000, 1, 0, 0, {}},
        {"track beyond 199", 0x6FFF0000, 1, 0, 0, {}},
        {"track 0", 0x60000000, 1, 0, 0, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TPatternsFixture F;
        {
            // The scope closes before the checks, since TakeMessages allocates its result.
            vntest::AudioThreadScope Audio;
            F.Patterns.RefPatternActivity(C.ItemID, C.Delta);
        }
        EXPECT_EQ(F.Song.PatternTable[3].Activity.Ref, C.PatRef);
        EXPECT_EQ(F.Song.PLTrackTable[5].Activity.Ref, C.TrackRef);
        EXPECT_EQ(F.TakeMessages(), C.Posted);
    }
}

TEST(PatternActivity, MessagesCoalesceUntilRead)
{
    TPatternsFixture F;
    {
        vntest::AudioThreadScope Audio;
        for (int32_t I = 0; I < 3; ++I)
            F.Patterns.RefPatternActivity(0x50030000, 1);
        F.Patterns.PostItemActivity(0x60020000);
        F.Patterns.PostItemActivity(-1);
    }
    EXPECT_EQ(F.Song.PatternTable[3].Activity.Ref, 3);
    EXPECT_EQ(F.Song.PLTrackTable[2].Activity.Ref, 0);
    EXPECT_EQ(F.TakeMessages(), (TMessages{{7, 3}, {8, 2}}));
    // Reading the queue ends the coalescing, so the same pattern can post again.
    F.Patterns.PostItemActivity(0x50030000);
    EXPECT_EQ(F.TakeMessages(), (TMessages{{7, 3}}));
}

TEST(PatternActivity, ResetKeepsTheFadingDisplays)
{
    TPatternsFixture F;
    F.Song.PatternTable[0].Activity.Ref = 1;
    F.Song.PatternTable[4].Activity.Ref = 2;
    F.Song.PatternTable[4].Activity.Level_Vis = 0.5f;
    F.Song.PatternTable[9].Activity.Level_Vis = 0.1f;
    F.Song.PLTrackTable[7].Activity.Ref = 3;
    F.Song.PLTrackTable[7].Activity.Level_Vis = 0.2f;
    F.Patterns.PatActivityList = {1, 2};
    F.Patterns.TrackActivityList = {3};
    // The lists are built anew from Level_Vis, not from Ref or their old contents: pattern 0 was
    // counted but has no level set and is left out, while pattern 9 was never counted and is
    // listed.
    F.Patterns.ResetActivity();
    EXPECT_EQ(F.Song.PatternTable[0].Activity.Ref, 0);
    EXPECT_EQ(F.Song.PatternTable[4].Activity.Ref, 0);
    EXPECT_EQ(F.Song.PLTrackTable[7].Activity.Ref, 0);
    EXPECT_EQ(F.Patterns.PatActivityList, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(F.Patterns.TrackActivityList, (std::vector<int32_t>{7}));
    EXPECT_EQ(F.PatLinks.Calls, (std::vector<std::string>{"ForgetVoiceSourcePatterns"}));
}

} // namespace
