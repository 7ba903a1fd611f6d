#include "engine/channels/EventRangeCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Two threads missing the same IDs at once insert each only once, in ID order.
TEST(EventRangeCacheThreads, RacingInsertionsAreNotDuplicated)
{
    TEventRangeCache Cache(64);
    constexpr int32_t IDs = 200;
    auto Fill = [&](int32_t Max) {
        for (int32_t Round = 0; Round < 20; ++Round)
            for (int32_t ID = 0; ID < IDs; ++ID) {
                TEventRange R;
                if (!Cache.Find(ID * 3, R))
                    R = Cache.Insert({ID * 3, 0, Max, 0});
                EXPECT_EQ(R.ID, ID * 3);
            }
    };
    std::thread A(Fill, 1), B(Fill, 2);
    A.join();
    B.join();
    EXPECT_EQ(Cache.Count(), IDs);
    std::vector<int32_t> Seen;
    Cache.MapIDs([&](int32_t ID) {
        Seen.push_back(ID);
        return ID;
    });
    for (size_t I = 1; I < Seen.size(); ++I)
        EXPECT_GT(Seen[I - 1], Seen[I]);  // visited last first
}

} // namespace
