/*
 * Puts the section under contention: one test counts inside nested entries from several threads,
 * the other makes a thread wait for a holder. The shared values are plain on purpose, so both
 * exclusion and the visibility of writes rest on the section alone.
 */
#include "platform/win/PICriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Plain counters changed only inside the section: ThreadSanitizer reports a race if the
// kernel's hand-over between contending threads were not seen as a synchronisation.
TEST(PICriticalSectionThreads, ExcludesOtherThreadsThroughNestedEntries)
{
    constexpr int Threads = 4, Rounds = 20000;
    TPICriticalSection Section;
    int64_t Counter = 0;
    int Inside = 0;
    std::atomic<bool> Overlap{false};
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&] {
            for (int I = 0; I < Rounds; ++I) {
                TPICriticalSectionLock Outer(Section);
                // Counted at the outer entry only, so with exclusion it goes from 0 to 1 each
                // time; another value means two threads are inside.
                if (++Inside != 1)
                    Overlap = true;
                {
                    TPICriticalSectionLock Inner(Section);
                    ++Counter;
                }
                if (I % 64 == 0)
                    std::this_thread::yield();  // let others queue in the kernel
                --Inside;
            }
        });
    for (std::thread& W : Workers)
        W.join();
    EXPECT_FALSE(Overlap);
    // 4 threads of 20000 rounds give 80000; a lost increment would leave less.
    EXPECT_EQ(Counter, int64_t(Threads) * Rounds);
}

TEST(PICriticalSectionThreads, AWaiterGetsTheSectionWhenTheHolderLeaves)
{
    TPICriticalSection Section;
    std::atomic<bool> WaiterStarted{false}, WaiterIn{false};
    int Shared = 0;
    Section.Enter();
    std::thread Waiter([&] {
        WaiterStarted = true;
        Section.Enter();
        WaiterIn = true;
        EXPECT_EQ(Shared, 1);
        Shared = 2;
        Section.Leave();
    });
    while (!WaiterStarted)
        std::this_thread::yield();
    // WaiterStarted is set before Enter, so the pause gives the waiter time to reach the section.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(WaiterIn);
    Shared = 1;
    Section.Leave();
    Waiter.join();
    Section.Enter();
    EXPECT_EQ(Shared, 2);
    Section.Leave();
}
