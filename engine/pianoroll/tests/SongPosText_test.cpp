/*
 * Runs a table of times through the formatter on one song fixture and compares the exact text.
 */
#include "engine/pianoroll/SongPosText.h"

#include <gtest/gtest.h>

#include "engine/channels/tests/SongStateFixture.h"

namespace {

TEST(SongPosText, BarStepAndTickArePaddedAndCountFromOneUnlessRaw)
{
    TSongFixture F;
    // Time 1596 is 4 bars of 384, 2 steps of 24 and 12 ticks, hence 5:03:12 counted from one.
    const struct {
        int32_t Time, BarLength;
        bool Raw, Beats;
        const char16_t* Text;
    } Cases[] = {
        {0, 384, false, false, u"1:01:00"},
        {0, 384, true, false, u"0:00:00"},
        {4 * 384 + 2 * 24 + 12, 384, false, false, u"5:03:12"},
        {-1, 384, true, false, u"-1:15:23"},
        {-1, 384, false, false, u"0:16:23"},
        {384 + 96 + 5, 384, false, true, u"2:2:05"},  // beats: four a bar, 96 ticks each
        {100 * 384, 384, false, false, u"101:01:00"},
    };
    for (const auto& C : Cases) {
        // Set before each call, so a beats case can't carry over into the next.
        F.Links.CountingBeats = C.Beats;
        EXPECT_EQ(FormatSongPosBST(F.Song, C.Time, C.BarLength, C.Raw), C.Text) << C.Time;
    }
}

} // namespace
