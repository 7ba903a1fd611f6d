/*
 * Keeps a named event's state in one shared futex word and lets a thread sleep on that word for
 * local events as well. Waiters mark the word before sleeping, and setters make the wake call only
 * when they find that mark. Since a wake only means look again, the wait loop retries its events
 * after each one.
 */
#include "platform/win/NamedEvents.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>

namespace {

// WordSleepers means not signalled, with waiters that may be asleep. A new shared object is filled
// with zeros, so it starts as WordClear.
enum : int32_t { WordClear = 0, WordSignalled = 1, WordSleepers = 2 };

std::atomic<uint64_t> GEventFutexCalls{0};

// Shared futex calls: the word lies in memory other processes map.
void SharedFutexWait(int32_t* Word, int32_t Expected, const timespec* Timeout)
{
    GEventFutexCalls.fetch_add(1, std::memory_order_relaxed);
    // The kernel sleeps only if the word still equals Expected, so a change just before the call
    // is not missed. The result is ignored because Wait checks everything again.
    syscall(SYS_futex, Word, FUTEX_WAIT, Expected, Timeout, nullptr, 0);
}

void SharedFutexWakeAll(int32_t* Word)
{
    GEventFutexCalls.fetch_add(1, std::memory_order_relaxed);
    syscall(SYS_futex, Word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Wakes every sleeper on Word without signalling it: they look at their sets again. The ones
// that find nothing mark the word again before they sleep.
void WakeSleepers(int32_t* Word)
{
    // A signalled word is left alone, or the named event's signal would be lost.
    int32_t Expected = WordSleepers;
    if (std::atomic_ref<int32_t>(*Word).compare_exchange_strong(Expected, WordClear, std::memory_order_seq_cst))
        SharedFutexWakeAll(Word);
}

} // namespace

uint64_t EventFutexCalls()
{
    return GEventFutexCalls.load(std::memory_order_relaxed);
}

std::unique_ptr<TNamedEvent> TNamedEvent::OpenOrCreate(const std::string& Name)
{
    auto Mapping = TNamedMapping::OpenOrCreate(Name, sizeof(int32_t));
    if (!Mapping)
        return nullptr;
    return std::unique_ptr<TNamedEvent>(new TNamedEvent(std::move(Mapping)));
}

TNamedEvent::TNamedEvent(std::unique_ptr<TNamedMapping> Mapping) : FMapping(std::move(Mapping)) {}

std::atomic_ref<int32_t> TNamedEvent::Word() const
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(FMapping->Memory()));
}

void TNamedEvent::Set()
{
    // The exchange erases the sleepers mark, so everyone must be woken: a thread left asleep would
    // be invisible to the next Set.
    if (Word().exchange(WordSignalled, std::memory_order_seq_cst) == WordSleepers)
        SharedFutexWakeAll(reinterpret_cast<int32_t*>(FMapping->Memory()));
}

void TNamedEvent::Reset()
{
    // Clearing a WordSleepers mark here would make the next Set skip its wake.
    int32_t Expected = WordSignalled;
    Word().compare_exchange_strong(Expected, WordClear, std::memory_order_seq_cst);
}

bool TLocalEvent::TryTake()
{
    if (FManualReset)
        return IsSet();
    int32_t Expected = 1;
    return FState.compare_exchange_strong(Expected, 0, std::memory_order_seq_cst);
}

// The state is marked before the waker word is read, and a waiter marks the word before it
// looks at the state: one of the two sees the other.
void TLocalEvent::Set()
{
    FState.store(1, std::memory_order_seq_cst);
    if (int32_t* Word = FWakeWord.load(std::memory_order_seq_cst))
        WakeSleepers(Word);
}

TEventSet::TEventSet(TNamedEvent& Named, std::initializer_list<TLocalEvent*> Locals)
    : FNamed(Named), FLocals(Locals)
{
    int32_t* Word = reinterpret_cast<int32_t*>(Named.FMapping->Memory());
    for (TLocalEvent* Local : FLocals)
        Local->FWakeWord.store(Word, std::memory_order_seq_cst);
}

TEventSet::~TEventSet()
{
    for (TLocalEvent* Local : FLocals)
        Local->FWakeWord.store(nullptr, std::memory_order_seq_cst);
}

uint32_t TEventSet::Wait(uint32_t TimeoutMs)
{
    auto Word = FNamed.Word();
    int32_t* Raw = reinterpret_cast<int32_t*>(FNamed.FMapping->Memory());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        int32_t Expected = WordSignalled;
        if (Word.compare_exchange_strong(Expected, WordClear, std::memory_order_seq_cst))
            return WAIT_OBJECT_0;
        // Index 0 is the named event, so the second local event returns WAIT_OBJECT_0 + 2.
        for (size_t I = 0; I < FLocals.size(); ++I)
            if (FLocals[I]->TryTake())
                return WAIT_OBJECT_0 + 1 + uint32_t(I);
        if (TimeoutMs == 0)
            return WAIT_TIMEOUT;
        // On failure Expected holds the value found: a signal restarts the loop, an existing
        // WordSleepers mark is good enough to sleep on.
        Expected = WordClear;
        if (!Word.compare_exchange_strong(Expected, WordSleepers, std::memory_order_seq_cst) &&
            Expected == WordSignalled)
            continue;
        // A local Set before the mark may have found no sleepers and woken nobody, so the states
        // are read once more, without taking them.
        bool LocalSet = false;
        for (TLocalEvent* Local : FLocals)
            LocalSet = LocalSet || Local->IsSet();
        if (LocalSet)
            continue;
        if (TimeoutMs == INFINITE) {
            SharedFutexWait(Raw, WordSleepers, nullptr);
            continue;
        }
        // Computed anew each round, so early wakes do not lengthen the wait.
        const auto Left = Deadline - std::chrono::steady_clock::now();
        if (Left <= std::chrono::nanoseconds::zero())
            return WAIT_TIMEOUT;
        const auto Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Left).count();
        const timespec Timeout{time_t(Ns / 1000000000), long(Ns % 1000000000)};
        // Relative, on CLOCK_MONOTONIC.
        SharedFutexWait(Raw, WordSleepers, &Timeout);
    }
}
