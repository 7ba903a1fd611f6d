/*
 * Builds a counting semaphore and an auto-reset event on atomics, with the futex used only to
 * sleep and to wake. A semaphore waiter tries to take a unit, spins for a while, then enters
 * itself in FSleepers and sleeps on FCount. An event waiter marks FState before sleeping, which
 * tells Set that a wake call is needed. Both check their word again after each wake-up, since
 * waking does not mean the unit or signal is theirs.
 */
#include "platform/win/LightSync.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

namespace {

// Sleeps while Word holds Expected (or until Timeout passes).
void FutexWait(std::atomic<int32_t>& Word, int32_t Expected, const timespec* Timeout = nullptr)
{
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&Word), FUTEX_WAIT_PRIVATE, Expected, Timeout,
            nullptr, 0);
}

void FutexWake(std::atomic<int32_t>& Word, int32_t Count)
{
    syscall(SYS_futex, reinterpret_cast<int32_t*>(&Word), FUTEX_WAKE_PRIVATE, Count, nullptr,
            nullptr, 0);
}

} // namespace

bool TLightSemaphore::TryTake()
{
    int32_t Count = FCount.load(std::memory_order_relaxed);
    // A failed exchange reloads Count, so the loop ends once others have taken the last unit, and
    // the count never goes below 0.
    while (Count > 0)
        if (FCount.compare_exchange_weak(Count, Count - 1, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return true;
    return false;
}

void TLightSemaphore::WakeSleepers(int32_t Most)
{
    if (FSleepers.load(std::memory_order_seq_cst) > 0)
        FutexWake(FCount, Most);
}

void TLightSemaphore::Release(int32_t Count)
{
    if (Count <= 0)
        return;
    // Spinning waiters watch this number to learn of releases whose units others took before they
    // could.
    FReleases.fetch_add(1, std::memory_order_relaxed);
    // The count rises before FSleepers is read, while a waiter enters FSleepers before it tries
    // the count. Swapping either pair could leave a waiter asleep beside a free unit.
    FCount.fetch_add(Count, std::memory_order_seq_cst);
    // Release(7) with seven sleepers wakes one; it takes a unit, sees 6 left and wakes two, and
    // those wake two each: 1 + 2 + 4.
    WakeSleepers(1);
}

void TLightSemaphore::Wait()
{
    if (TryTake())
        return;
    if (FSpinMicroseconds > 0) {
        const auto Window = std::chrono::microseconds(FSpinMicroseconds);
        auto Until = std::chrono::steady_clock::now() + Window;
        uint32_t Releases = FReleases.load(std::memory_order_relaxed);
        for (;;) {
            for (int I = 0; I < 32; ++I) {
                if (FCount.load(std::memory_order_relaxed) > 0 && TryTake())
                    return;
                _mm_pause();
            }
            const auto Now = std::chrono::steady_clock::now();
            // Units others took still mean work is coming: keep spinning.
            if (const uint32_t Seen = FReleases.load(std::memory_order_relaxed); Seen != Releases) {
                Releases = Seen;
                Until = Now + Window;
            } else if (Now >= Until)
                break;
        }
    }
    FSleepers.fetch_add(1, std::memory_order_seq_cst);
    // The kernel sleeps only if FCount is still 0, so a release between the failed try and the
    // call is not missed.
    while (!TryTake())
        FutexWait(FCount, 0);
    FSleepers.fetch_sub(1, std::memory_order_seq_cst);
    // Two more per hop: the wake-ups spread as a tree instead of queuing on one thread.
    if (FCount.load(std::memory_order_seq_cst) > 0)
        WakeSleepers(2);
}

void TLightEvent::Set()
{
    if (FState.exchange(Signalled, std::memory_order_release) == ClearWithSleepers)
        FutexWake(FState, INT_MAX);
}

bool TLightEvent::TryConsume()
{
    int32_t Expected = Signalled;
    return FState.compare_exchange_strong(Expected, Clear, std::memory_order_acquire,
                                          std::memory_order_relaxed);
}

void TLightEvent::Wait()
{
    WaitFor(UINT32_MAX);
}

// Sleepers mark the state so that Set knows to wake them; every sleeper wakes on a Set and
// the ones that lose the signal mark the state again.
bool TLightEvent::WaitFor(uint32_t TimeoutMs)
{
    if (TryConsume())
        return true;
    if (TimeoutMs == 0)
        return false;
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        if (TryConsume())
            return true;
        int32_t Expected = Clear;
        // Failing with ClearWithSleepers means another waiter has already marked the state, so
        // this one may sleep too; Signalled means a Set came in between, and the signal is tried
        // for again.
        if (!FState.compare_exchange_strong(Expected, ClearWithSleepers, std::memory_order_relaxed) &&
            Expected == Signalled)
            continue;
        if (TimeoutMs == UINT32_MAX) {
            FutexWait(FState, ClearWithSleepers);
            continue;
        }
        // FUTEX_WAIT takes a length of time, not an end point, so what is left is worked out anew
        // after each wake-up.
        auto Left = Deadline - std::chrono::steady_clock::now();
        if (Left <= std::chrono::nanoseconds::zero())
            return false;
        auto Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Left).count();
        // tv_nsec must stay below one second: 2500000000 ns becomes 2 s and 500000000 ns.
        timespec Timeout{time_t(Ns / 1000000000), long(Ns % 1000000000)};
        FutexWait(FState, ClearWithSleepers, &Timeout);
    }
}
