/*
 * Runs one thread that sleeps in poll on an eventfd and the program's pidfd, and calls back on the
 * program's end, on a new stall and on a long silence. NoteLate and NoteAnswered pass it state
 * through atomics, and NoteLate also writes the eventfd so that it looks again. Stop sets a flag,
 * wakes the thread and joins it.
 */
#include "Units/host/BridgeProcessWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/vcl/Synchronize.h"

TBridgeProcessWatch::TBridgeProcessWatch(int PidFd, TBridgeClock Clock, TEvents Events)
    : FPidFd(PidFd), FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), FClock(std::move(Clock)),
      FEvents(std::move(Events))
{
    FThread = std::thread([this] { Execute(); });
}

TBridgeProcessWatch::~TBridgeProcessWatch()
{
    Stop();
    if (FWakeFd >= 0)
        close(FWakeFd);
}

void TBridgeProcessWatch::Wake()
{
    const uint64_t One = 1;
    [[maybe_unused]] const ssize_t Written = write(FWakeFd, &One, sizeof One);
}

void TBridgeProcessWatch::NoteLate(uint32_t Since)
{
    // The counter goes up last, with release order, so a thread that acquires the new count also
    // sees the late flag and its start time.
    FLateSince.store(Since, std::memory_order_relaxed);
    FLate.store(true, std::memory_order_relaxed);
    FStalls.fetch_add(1, std::memory_order_release);
    Wake();
}

void TBridgeProcessWatch::NoteAnswered() { FLate.store(false, std::memory_order_release); }

void TBridgeProcessWatch::Stop()
{
    if (!FThread.joinable())
        return;
    FStopping = true;
    Wake();
    // The thread may be handing a disconnect to the main thread, which must not just wait.
    if (IsMainThread())
        WaitRunningSynchronize([this] { return FFinished.load(); });
    FThread.join();
}

void TBridgeProcessWatch::Execute()
{
    bool Died = FPidFd < 0;
    uint32_t Told = 0, SilentStall = 0;
    while (!FStopping) {
        int Timeout = -1;
        const uint32_t Stall = FStalls.load(std::memory_order_acquire);
        if (Stall != Told) {
            Told = Stall;
            if (FEvents.OnStalled)
                FEvents.OnStalled();
        }
        const bool Late = FLate.load(std::memory_order_relaxed);
        if (Late && SilentStall != Stall) {
            // Unsigned subtraction stays right when the clock wraps. With 1200 ms passed, poll
            // gets 3000 - 1200 + 1 = 1801 ms, just beyond the limit that the strict comparison
            // needs.
            const uint32_t Passed = FClock() - FLateSince.load(std::memory_order_relaxed);
            if (Passed > BridgeSilenceLimit) {
                SilentStall = Stall;
                if (FEvents.OnSilent)
                    FEvents.OnSilent();
                continue;
            }
            Timeout = int(BridgeSilenceLimit - Passed) + 1;
        }
        // poll skips a negative descriptor. An ended program's pidfd stays readable and would
        // otherwise keep this loop spinning.
        pollfd Fds[2] = {{FWakeFd, POLLIN, 0}, {Died ? -1 : FPidFd, POLLIN, 0}};
        if (poll(Fds, 2, Timeout) < 0 && errno != EINTR)
            break;
        if (Fds[0].revents & POLLIN) {
            uint64_t Count;
            [[maybe_unused]] const ssize_t Got = read(FWakeFd, &Count, sizeof Count);
        }
        if (!Died && (Fds[1].revents & (POLLIN | POLLHUP))) {
            Died = true;
            if (FEvents.OnDied)
                FEvents.OnDied();
        }
    }
    // Set before the signal, so a main thread waiting in Stop finds its condition true when it
    // wakes.
    FFinished = true;
    SignalSynchronizeWaiters();
}
