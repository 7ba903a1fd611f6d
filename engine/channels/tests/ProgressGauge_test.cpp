/*
 * Feeds progress positions to a TProgressGauge and checks that a hint is sent only when its step
 * letter or text changes.
 */
#include "engine/channels/ProgressGauge.h"

#include "Units/base/AllTools_Progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProgressGauge, ShowsEachNewStepOnce)
{
    std::vector<std::u16string> Hints;
    TProgressGauge Gauge([&](const std::u16string& Hint) { Hints.push_back(Hint); });
    ThreadProgressText = "Loading: kick.wav";
    // Letters a to u stand for 0 to 20, the rounded twentieths of the total. 4 of 100 is 0.8 and
    // gives b, so 5 repeats it; 99 is 19.8 and already gives u, so 100 and 250 add nothing.
    for (const int64_t Pos : {0, 1, 4, 5, 50, 99, 100, 250})
        Gauge.ShowProgressGauge(nullptr, Pos, 100);
    Gauge.ShowProgressGauge(nullptr, 10, 0);  // no total: nothing
    EXPECT_EQ(Hints, (std::vector<std::u16string>{u"^.aLoading: kick.wav", u"^.bLoading: kick.wav",
                                                  u"^.kLoading: kick.wav", u"^.uLoading: kick.wav"}));
    // Another progress starts from the bottom again.
    ThreadProgressText = "Rendering: bass";
    Gauge.ShowProgressGauge(nullptr, 1, 100);
    EXPECT_EQ(Hints.back(), u"^.aRendering: bass");
    // The text is shared outside this test and must not leak into others.
    ThreadProgressText.clear();
}

} // namespace
