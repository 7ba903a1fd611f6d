#pragma once
// Auto-reset events that processes share by name, and the unnamed events of one process that a
// thread waits on together with one of them, in the manner of waiting for several objects.
// A named event is a 4-byte shared object holding a futex word (shared, not process-private,
// futex calls); setting an event nobody waits on makes no system call.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/NamedSharedMemory.h"

constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t INFINITE = 0xFFFFFFFF;

class TNamedEvent {
public:
    // Opens the event of that name, creating it non-signalled when missing; null when the
    // object cannot be had (see TNamedMapping).
    static std::unique_ptr<TNamedEvent> OpenOrCreate(const std::string& Name);
    TNamedEvent(const TNamedEvent&) = delete;
    TNamedEvent& operator=(const TNamedEvent&) = delete;

    void Set();
    void Reset();

private:
    friend class TEventSet;
    friend class TLocalEvent;
    explicit TNamedEvent(std::unique_ptr<TNamedMapping> Mapping);
    std::atomic_ref<int32_t> Word() const;
    std::unique_ptr<TNamedMapping> FMapping;
};

// An event of this process only. It wakes the waiters of the one event set it belongs to.
class TLocalEvent {
public:
    explicit TLocalEvent(bool ManualReset) : FManualReset(ManualReset) {}
    TLocalEvent(const TLocalEvent&) = delete;
    TLocalEvent& operator=(const TLocalEvent&) = delete;

    void Set();
    void Reset() { FState.store(0, std::memory_order_seq_cst); }

private:
    friend class TEventSet;
    bool TryTake();
    bool IsSet() const { return FState.load(std::memory_order_seq_cst) != 0; }
    const bool FManualReset;
    std::atomic<int32_t> FState{0};
    std::atomic<int32_t*> FWakeWord{nullptr}; // the named word its set's waiters sleep on
};

// A named event first, then local events: waiters sleep on the named event's word, and setting
// a local event of the set wakes them through it. The set must go before its events do.
class TEventSet {
public:
    TEventSet(TNamedEvent& Named, std::initializer_list<TLocalEvent*> Locals);
    ~TEventSet();
    TEventSet(const TEventSet&) = delete;
    TEventSet& operator=(const TEventSet&) = delete;

    // WAIT_OBJECT_0 + the index of the event that ended the wait (the lowest signalled one; only
    // its auto-reset state is consumed), or WAIT_TIMEOUT. INFINITE waits without limit.
    uint32_t Wait(uint32_t TimeoutMs);

private:
    TNamedEvent& FNamed;
    std::vector<TLocalEvent*> FLocals;
};

// Futex system calls the events have made in this process, for measurements.
uint64_t EventFutexCalls();
