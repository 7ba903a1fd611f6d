/*
 * Checks that an event opened by name can be waited on together with local events through one
 * TEventSet, within a process and across a fork. The named event has index 0 and the local ones
 * follow in the order given. Wait(0) only polls, while a larger value sleeps for up to that many
 * milliseconds.
 */
#include "platform/win/NamedEvents.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "testing/NamedObjects.h"

namespace {

using NamedEvents = vntest::TNamedObjectsTest;

TEST_F(NamedEvents, LowestSignalledIndexWinsAndOnlyItsStateIsConsumed)
{
    auto Named = TNamedEvent::OpenOrCreate(Name("evt"));
    ASSERT_TRUE(Named);
    // The flag makes the first event manual reset and the second automatic.
    TLocalEvent Manual(true), Auto(false);
    TEventSet Set(*Named, {&Manual, &Auto});
    Named->Set();
    Manual.Set();
    Auto.Set();
    EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0 + 1); // manual reset: stays signalled
    EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0 + 1);
    // The manual event hid the automatic one behind its lower index. That one was never consumed,
    // so it is still signalled now.
    Manual.Reset();
    EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(Set.Wait(0), WAIT_TIMEOUT);
    Named->Set();
    Named->Reset();
    EXPECT_EQ(Set.Wait(0), WAIT_TIMEOUT);
}

TEST_F(NamedEvents, WaitEndsAtItsTimeout)
{
    auto Named = TNamedEvent::OpenOrCreate(Name("evt"));
    ASSERT_TRUE(Named);
    TEventSet Set(*Named, {});
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(Set.Wait(30), WAIT_TIMEOUT);
    // Only the lower bound is checked, as a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(30));
}

TEST_F(NamedEvents, SettingWithNobodyWaitingMakesNoSystemCall)
{
    auto Named = TNamedEvent::OpenOrCreate(Name("evt"));
    ASSERT_TRUE(Named);
    TLocalEvent Local(false);
    TEventSet Set(*Named, {&Local});
    // The count is compared with its value before the loop, so earlier calls don't matter.
    const uint64_t Before = EventFutexCalls();
    for (int I = 0; I < 100; ++I) {
        Named->Set();
        Local.Set();
        EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0);
        EXPECT_EQ(Set.Wait(0), WAIT_OBJECT_0 + 1);
    }
    EXPECT_EQ(EventFutexCalls(), Before);
}

// The child sleeps on one event and answers on another: the events cross the process boundary
// whichever side made them.
TEST_F(NamedEvents, WakeOtherProcess)
{
    auto Ping = TNamedEvent::OpenOrCreate(Name("ping"));
    ASSERT_TRUE(Ping);
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // The child opens the event by name instead of using the object it inherited, so the name
        // itself is tested.
        auto MyPing = TNamedEvent::OpenOrCreate(Name("ping"));
        auto Pong = TNamedEvent::OpenOrCreate(Name("pong"));
        // The child leaves through _exit, so it never runs on into the parent's tests; the codes
        // tell which step failed.
        if (!MyPing || !Pong)
            _exit(1);
        TEventSet Set(*MyPing, {});
        for (int I = 0; I < 50; ++I) {
            if (Set.Wait(10000) != WAIT_OBJECT_0)
                _exit(2);
            Pong->Set();
        }
        _exit(0);
    }
    auto Pong = TNamedEvent::OpenOrCreate(Name("pong"));
    ASSERT_TRUE(Pong);
    TEventSet Set(*Pong, {});
    for (int I = 0; I < 50; ++I) {
        // Each side waits for the other's answer before setting again, so no two sets fall
        // together into one wake-up.
        Ping->Set();
        ASSERT_EQ(Set.Wait(10000), WAIT_OBJECT_0) << I;
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
}

} // namespace
