#pragma once
// A reentrant critical section for locks that real-time threads take: a priority-inheriting
// futex, so a normal-priority holder is boosted while an audio thread waits for it. The
// uncontended enter and leave are one compare-and-swap each; only a contended one enters the
// kernel, which hands ownership straight to a waiter. Nothing allocates.
#include <atomic>
#include <cstdint>

class TPICriticalSection {
public:
    TPICriticalSection() = default;
    TPICriticalSection(const TPICriticalSection&) = delete;
    TPICriticalSection& operator=(const TPICriticalSection&) = delete;

    // A thread that holds the section may enter it again; each Enter needs its Leave.
    void Enter();
    bool TryEnter();
    void Leave();

    bool IsHeldByCurrentThread() const;
    // Nesting depth of the holder; meaningful only to the holder.
    int32_t Depth() const { return FDepth; }

private:
    void TakeOwnership();
    // The owner's thread id, with the kernel's waiters bit while others sleep on it.
    std::atomic<uint32_t> FWord{0};
    int32_t FDepth = 0;
};

// Holds the section for the lifetime of the object.
class TPICriticalSectionLock {
public:
    explicit TPICriticalSectionLock(TPICriticalSection& Section) : FSection(Section) { FSection.Enter(); }
    ~TPICriticalSectionLock() { FSection.Leave(); }
    TPICriticalSectionLock(const TPICriticalSectionLock&) = delete;
    TPICriticalSectionLock& operator=(const TPICriticalSectionLock&) = delete;
private:
    TPICriticalSection& FSection;
};
