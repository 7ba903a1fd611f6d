#pragma once
// Queues that let real-time threads hand work or notifications to another thread without
// blocking the reader and without allocating once they are large enough.
//
// TLFFIFO is a ring of reusable items: writers fill only the free item after WriteItem, the
// reader only moves ReadItem forward, and a full ring grows by inserting an item between
// WriteItem and ReadItem, where the reader cannot be looking.
#include <atomic>
#include <cstddef>
#include <cstdint>

// The size of a cache line: the reader's and the writers' fields sit on lines of their own, so
// a post does not take the reader's line away and a pop does not take the writers'.
inline constexpr size_t CacheLineBytes = 64;

class TLFFIFOItem {
public:
    virtual ~TLFFIFOItem() = default;
    std::atomic<TLFFIFOItem*> NextItem{nullptr};
};

// The class of a ring's items: makes one zero-initialised item.
using TLFFIFOItemClass = TLFFIFOItem* (*)();
template <class TItem> TLFFIFOItem* NewLFFIFOItem() { return new TItem(); }

// A three-number message: its kind, usually the object it is about, and a parameter.
class TLFFIFOMsg : public TLFFIFOItem {
public:
    intptr_t ID = 0;
    intptr_t Index = 0;
    intptr_t Value = 0;
};

// Serialises writers for a few pointer moves. It spins instead of taking a mutex, because the
// audio thread posts and must never block on the kernel or be trapped by a lock.
class TWritersLock {
public:
    void Enter();
    void Leave() { FLocked.store(false, std::memory_order_release); }
private:
    std::atomic<bool> FLocked{false};
};

// One writer thread and one reader thread.
class TLFFIFO {
public:
    // A null item class builds no ring: Push and Pop then return nullptr.
    TLFFIFO(TLFFIFOItemClass SetItemClass, int32_t SetLength);
    virtual ~TLFFIFO();
    TLFFIFO(const TLFFIFO&) = delete;
    TLFFIFO& operator=(const TLFFIFO&) = delete;

    // Rebuilds the ring with SetLength items (at least one); not while others use it.
    void Reset(int32_t SetLength);

    // The free item to fill, growing a full ring; nullptr when growth is refused. Publish it
    // with PushNext before the next Push.
    virtual TLFFIFOItem* Push();
    virtual void PushNext();

    // The next unread item, or nullptr. It stays untouched by writers until the next pop.
    TLFFIFOItem* Pop();
    // A drain pass: PopFirst takes a snapshot of what is published, PopNext returns the items
    // of that snapshot, then nullptr.
    TLFFIFOItem* PopFirst();
    TLFFIFOItem* PopNext();

    // Unread items the ring holds without growing (its items less one).
    int32_t Capacity() const { return FCapacity.load(std::memory_order_relaxed); }
    int32_t MaxCapacity() const { return FMaxCapacity.load(std::memory_order_relaxed); }
    void SetMaxCapacity(int32_t Value) { FMaxCapacity.store(Value, std::memory_order_relaxed); }

protected:
    TLFFIFOItem* TakeFreeItem();
    bool HasRing() const { return FirstItem != nullptr; }
    // The free item, or nullptr when the ring is full; never grows.
    TLFFIFOItem* FreeItemWithoutGrowth();
    // A new item of the ring's class, or nullptr when memory runs out.
    TLFFIFOItem* MakeItem() const;
    // The growth step after WriteItem with an item made beforehand, which it owns from then on;
    // the new free item, or nullptr when growth is refused.
    TLFFIFOItem* GrowWith(TLFFIFOItem* Made);
    void Publish();
    // Unread items run from ReadItem's successor up to and including WriteItem.
    TLFFIFOItem* OldestUnreadBound() const { return ReadItem.load(std::memory_order_acquire); }
    TLFFIFOItem* NewestWritten() const { return WriteItem.load(std::memory_order_relaxed); }

private:
    bool GrowAfter(TLFFIFOItem* Item, TLFFIFOItem* Made);
    void FreeItems();
    TLFFIFOItem* Advance(TLFFIFOItem* Limit);

    TLFFIFOItem* FirstItem = nullptr;
    TLFFIFOItemClass ItemClass = nullptr;
    std::atomic<int32_t> FCapacity{0};
    std::atomic<int32_t> FMaxCapacity{2147483647};
    // The reader's line.
    alignas(CacheLineBytes) std::atomic<TLFFIFOItem*> ReadItem{nullptr};
    TLFFIFOItem* WriteItem_First = nullptr;
    // The writer's line. ReadSeen is a ReadItem the writer loaded earlier: the reader only moves
    // forward, so an item short of it is free without reading the reader's line again.
    alignas(CacheLineBytes) std::atomic<TLFFIFOItem*> WriteItem{nullptr};
    TLFFIFOItem* ReadSeen = nullptr;

protected:
    // The multi-writer queue's lock, on the line its holder works on anyway.
    TWritersLock ThreadSafeCS;
};

// Any number of writers, one reader that takes no lock.
class TLFFIFO_MW : public TLFFIFO {
public:
    using TLFFIFO::TLFFIFO;
    // Holds the writers' lock when it returns an item (until PushNext); leaves it on nullptr.
    TLFFIFOItem* Push() override;
    void PushNext() override;

private:
    TLFFIFOItem* GrowOutsideTheLock();
};

// The process-wide message handler: any thread posts, the GUI thread's message pass drains.
class TLFMsgHandler_MW : public TLFFIFO_MW {
public:
    explicit TLFMsgHandler_MW(int32_t SetLength);
    // Dropped without a report when the ring is full and may not grow.
    void PushMsg(intptr_t SetID, intptr_t SetIndex, intptr_t SetValue);
    // False when an unread message has the same ID and Index (Value is not compared), or when
    // the ring is full and may not grow; posts (ID, Index, 0) otherwise.
    bool PushUniqueMsg(intptr_t SetID, intptr_t SetIndex);
    TLFFIFOMsg* PopFirst() { return static_cast<TLFFIFOMsg*>(TLFFIFO::PopFirst()); }
    TLFFIFOMsg* PopNext() { return static_cast<TLFFIFOMsg*>(TLFFIFO::PopNext()); }
};

// A lock-free LIFO stack of caller-owned entries, safe for any number of threads. An entry is
// 16-byte aligned and begins with a pointer-sized link word that the stack owns while the entry
// is on it.
class TLFStack {
public:
    TLFStack() = default;
    ~TLFStack() { Clear(); }
    TLFStack(const TLFStack&) = delete;
    TLFStack& operator=(const TLFStack&) = delete;

    void Push(void* Item);
    void* Pop(); // nullptr when empty
    bool IsEmpty() const;
    // Detaches every entry at once; the entries are not freed.
    void Clear();
    // The depth as a 16-bit value.
    int32_t Count() const;
    // A pop reads the link of the entry it found on top, which another thread may have taken
    // meanwhile. Returns once every pop that began before the call has ended, so that entries
    // popped before it may be freed.
    void WaitForPoppers() const;

private:
    std::atomic<int32_t> FPoppers{0};
    // Top entry and a change counter in one word, so that a pop that raced with pops and
    // pushes of the same entry fails its exchange (the ABA problem).
    std::atomic<uint64_t> FHeader{0};
    std::atomic<int32_t> FDepth{0};
};
