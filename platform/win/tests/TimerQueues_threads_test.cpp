#include "platform/win/TimerQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/WindowBackend.h"

namespace {

struct TRun {
    std::atomic<bool> Started{false};
    std::atomic<bool> DeleteCalled{false};
    bool Finished = false; // plain: only a delete that waits orders it before the check
};

void SlowCallback(void* Parameter, bool)
{
    auto& Run = *static_cast<TRun*>(Parameter);
    Run.Started = true;
    while (!Run.DeleteCalled)
        std::this_thread::yield();
    for (int I = 0; I < 10000; ++I)
        std::this_thread::yield();
    Run.Finished = true;
}

} // namespace

TEST(TimerQueueThreads, ADeleteWaitsForTheRunningCallback)
{
    TRun Run;
    HANDLE Queue = CreateTimerQueue();
    HANDLE Timer;
    ASSERT_TRUE(CreateTimerQueueTimer(Timer, Queue, SlowCallback, &Run, 5, 0, 0));
    std::thread Clock([] { HeadlessBackend()->AdvanceClock(10); });
    while (!Run.Started)
        std::this_thread::yield();
    Run.DeleteCalled = true;
    EXPECT_TRUE(DeleteTimerQueueTimer(Queue, Timer, INVALID_HANDLE_VALUE));
    EXPECT_TRUE(Run.Finished);
    Clock.join();
    EXPECT_TRUE(DeleteTimerQueueEx(Queue, INVALID_HANDLE_VALUE));
}

TEST(TimerQueueThreads, ACallbackMayDeleteItsOwnTimer)
{
    struct TSelf {
        HANDLE Timer = nullptr;
        int Runs = 0;
    } Self;
    ASSERT_TRUE(CreateTimerQueueTimer(Self.Timer, nullptr, [](void* P, bool) {
        auto& S = *static_cast<TSelf*>(P);
        ++S.Runs;
        EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, S.Timer, INVALID_HANDLE_VALUE)); // does not wait for itself
    }, &Self, 1, 1, 0));
    HeadlessBackend()->AdvanceClock(5);
    EXPECT_EQ(Self.Runs, 1);
}
