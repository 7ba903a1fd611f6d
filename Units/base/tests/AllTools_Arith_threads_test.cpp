/*
 * Hammers two shared counters from four threads, so that an update lost by a helper that is not
 * atomic shows up in the totals.
 */
#include "Units/base/AllTools_Arith.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(InterlockedThreads, CountersLoseNoUpdate)
{
    int32_t Counter = 0, Sum = 0;
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            for (int I = 0; I < 20000; ++I) {
                InterlockedIncrementInt(Counter);
                InterlockedExchangeAddInt(Sum, 3);
                InterlockedDecrementInt(Counter);
                InterlockedIncrementInt(Counter);
            }
        });
    for (std::thread& T : Threads)
        T.join();
    // Each round nets +1 and +3, over 4 x 20000 rounds.
    EXPECT_EQ(Counter, 80000);
    EXPECT_EQ(Sum, 240000);
}
