/*
 * Deleting timers and ending the process are tested while callbacks run on another thread. The
 * first tests drive the headless clock: one deletes a timer from outside its running callback, the
 * other from inside it. The last test forks a child with a real clock, because a process exit can
 * be observed from outside alone. Atomic flags and a pipe fix the order of events between the
 * threads and the two processes.
 */
#include "platform/win/TimerQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/win/WindowBackend.h"

namespace {

struct TRun {
    std::atomic<bool> Started{false};
    std::atomic<bool> DeleteCalled{false};
    bool Finished = false; // plain: only a delete that waits orders it before the check
};

// It holds the callback open until the deleting thread announces itself, then yields many more
// times so that the delete is likely to be waiting. A delete that returned early would find
// Finished still false.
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
    // The clock is advanced on a second thread because the callback spins until this one sets
    // DeleteCalled.
    std::thread Clock([] { HeadlessBackend()->AdvanceClock(10); });
    while (!Run.Started)
        std::this_thread::yield();
    // This must come before the delete: the delete waits for the callback, and the callback waits
    // for this flag.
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
        // With a period of 1, five ticks would bring more runs if this delete had failed to stop
        // the timer.
        EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, S.Timer, INVALID_HANDLE_VALUE)); // does not wait for itself
    }, &Self, 1, 1, 0));
    HeadlessBackend()->AdvanceClock(5);
    EXPECT_EQ(Self.Runs, 1);
}

namespace {

// The desktop's clock as a real backend has it, so the timer queues run on their own thread.
class TRealClockBackend : public TWindowBackend {
public:
    // The counter is in units of 100 nanoseconds, so 10000 of them make a millisecond: 25000000
    // becomes tick 2500.
    uint32_t TickCount() override { return uint32_t(PerformanceCounter() / 10000); }
    // The requested timeout is ignored. The wait ends after about a millisecond at most, so a
    // caller has to check its condition again, with Held locked once more.
    void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held, std::optional<uint32_t>) override
    {
        Wait.Signal.wait_for(Held, std::chrono::milliseconds(1));
    }
    void Wake(TMessageWait& Wait) override { Wait.Signal.notify_all(); }
    bool DisplayFrequency(uint32_t&) override { return false; }
    bool CursorPos(TPoint&) override { return false; }
    void MoveCursor(TPoint) override {}
    std::vector<TMonitorDesc> Monitors() override { return {{{0, 0, 800, 600}, {0, 0, 800, 600}}}; }
    uint32_t DigitizerFlags() override { return 0; }
    uint32_t MaximumTouches() override { return 0; }
    bool CursorShadow() override { return false; }
    uint64_t PerformanceCounter() override
    {
        using namespace std::chrono;
        return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100);
    }
};

std::atomic<bool> ChildTimerRan{false};
bool ChildCallbackIsSlow = false;

// The flag is set before the sleep, so in the slow case the main thread can call exit while this
// callback is still running.
void ChildCallback(void*, bool)
{
    ChildTimerRan = true;
    if (ChildCallbackIsSlow)
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

} // namespace

// A program whose timer thread has started ends when it exits, the thread waiting for the next
// timer or in the middle of a callback.
TEST(TimerQueueThreads, TheProcessExitsWhileTheTimerThreadWaitsOrRuns)
{
    for (const bool Slow : {false, true}) {
        SCOPED_TRACE(Slow ? "in a callback" : "waiting");
        // The child writes one byte just before it exits, so the one-second limit does not count
        // its start-up time.
        int Told[2];
        ASSERT_EQ(pipe(Told), 0);
        const pid_t Child = fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            close(Told[0]);
            // The flag is a plain bool, so it is written before the timer that reads it exists.
            ChildCallbackIsSlow = Slow;
            SetWindowBackend(std::make_unique<TRealClockBackend>());
            HANDLE Timer, Later;
            CreateTimerQueueTimer(Timer, nullptr, ChildCallback, nullptr, 1, 0, 0);
            // Ten minutes away, this timer leaves the timer thread something to wait for when the
            // process exits.
            CreateTimerQueueTimer(Later, nullptr, ChildCallback, nullptr, 600000, 0, 0);
            while (!ChildTimerRan)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            (void)!write(Told[1], "x", 1);
            // std::exit runs static destructors and exit handlers, which is the path under test,
            // and keeps the child from returning into the test runner.
            std::exit(0);
        }
        // With the parent's write end closed, a child that dies early ends the poll with a hang-up
        // instead of leaving it to time out.
        close(Told[1]);
        pollfd Exiting{Told[0], POLLIN, 0};
        EXPECT_EQ(poll(&Exiting, 1, 10000), 1);
        close(Told[0]);
        int Status = 0;
        pid_t Done = 0;
        const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // WNOHANG makes waitpid return 0 while the child lives. The one-second limit leaves room
        // for the 300 ms callback.
        while ((Done = waitpid(Child, &Status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < Give)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (Done == 0) {
            // A child that hangs is killed and reaped, so it does not outlive the test.
            kill(Child, SIGKILL);
            waitpid(Child, &Status, 0);
        }
        EXPECT_EQ(Done, Child) << "still running a second after exit";
    }
}
