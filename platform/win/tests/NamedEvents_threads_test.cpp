#include "platform/win/NamedEvents.h"

#include <atomic>
#include <thread>
#include <vector>

#include "testing/NamedObjects.h"

namespace {

using NamedEventsThreads = vntest::TNamedObjectsTest;

// Setting a local event wakes every sleeper of the set; the ones that lose it consume nothing
// and sleep on until the named event comes.
TEST_F(NamedEventsThreads, WakeThatFindsNothingConsumesNothing)
{
    auto Named = TNamedEvent::OpenOrCreate(Name("evt"));
    ASSERT_TRUE(Named);
    TLocalEvent Local(false);
    TEventSet Set(*Named, {&Local});
    std::atomic<int> Results[2] = {-1, -1};
    std::vector<std::thread> Waiters;
    for (auto& R : Results)
        Waiters.emplace_back([&] { R = int(Set.Wait(INFINITE)); });
    Local.Set();
    // One waiter has the local event; the other is still asleep.
    while (Results[0] < 0 && Results[1] < 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(Results[0] < 0 || Results[1] < 0);
    Named->Set();
    for (auto& W : Waiters)
        W.join();
    EXPECT_EQ(Results[0] + Results[1], int(WAIT_OBJECT_0 + WAIT_OBJECT_0 + 1));
    EXPECT_EQ(Set.Wait(0), WAIT_TIMEOUT);
}

// Many wake-ups from both sides: every set is seen by one wait, none is lost.
TEST_F(NamedEventsThreads, NoSetIsLost)
{
    auto Named = TNamedEvent::OpenOrCreate(Name("evt"));
    auto Back = TNamedEvent::OpenOrCreate(Name("back"));
    ASSERT_TRUE(Named && Back);
    TLocalEvent Local(false);
    TEventSet Set(*Named, {&Local});
    TEventSet BackSet(*Back, {});
    constexpr int Rounds = 20000;
    std::thread Waiter([&] {
        for (int I = 0; I < Rounds; ++I) {
            if (Set.Wait(10000) == WAIT_TIMEOUT)
                break;
            Back->Set();
        }
    });
    int Answered = 0;
    for (int I = 0; I < Rounds; ++I) {
        if (I % 2)
            Named->Set();
        else
            Local.Set();
        if (BackSet.Wait(10000) != WAIT_OBJECT_0)
            break;
        ++Answered;
    }
    Waiter.join();
    EXPECT_EQ(Answered, Rounds);
}

} // namespace
