#include "Units/base/QuickLFLists.h"

#include <cassert>
#include <ctime>
#include <new>
#include <sched.h>
#include <xmmintrin.h>

TLFFIFO::TLFFIFO(TLFFIFOItemClass SetItemClass, int32_t SetLength) : ItemClass(SetItemClass)
{
    if (ItemClass)
        Reset(SetLength);
}

TLFFIFO::~TLFFIFO()
{
    FreeItems();
}

void TLFFIFO::FreeItems()
{
    if (FirstItem) {
        TLFFIFOItem* Item = FirstItem->NextItem.load(std::memory_order_relaxed);
        while (Item != FirstItem) {
            TLFFIFOItem* Next = Item->NextItem.load(std::memory_order_relaxed);
            delete Item;
            Item = Next;
        }
        delete FirstItem;
        FirstItem = nullptr;
    }
    FCapacity.store(0, std::memory_order_relaxed);
}

void TLFFIFO::Reset(int32_t SetLength)
{
    FreeItems();
    if (!ItemClass)
        return;
    FirstItem = ItemClass();
    FirstItem->NextItem.store(FirstItem, std::memory_order_relaxed);
    for (int32_t I = 1; I < SetLength; ++I)
        if (!GrowAfter(FirstItem, MakeItem()))
            break;
    ReadItem.store(FirstItem, std::memory_order_release);
    WriteItem.store(FirstItem, std::memory_order_release);
    ReadSeen = FirstItem;
}

TLFFIFOItem* TLFFIFO::MakeItem() const
{
    try {
        return ItemClass();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The new item is linked fully before it becomes reachable, and it becomes readable only when
// WriteItem moves onto it with a release store. A refused or missing item is not linked.
bool TLFFIFO::GrowAfter(TLFFIFOItem* Item, TLFFIFOItem* Made)
{
    int32_t Capacity = FCapacity.load(std::memory_order_relaxed);
    if (!Made || Capacity >= MaxCapacity()) {
        delete Made;
        return false;
    }
    Made->NextItem.store(Item->NextItem.load(std::memory_order_relaxed), std::memory_order_relaxed);
    Item->NextItem.store(Made, std::memory_order_release);
    FCapacity.store(Capacity + 1, std::memory_order_relaxed);
    return true;
}

TLFFIFOItem* TLFFIFO::FreeItemWithoutGrowth()
{
    if (!FirstItem)
        return nullptr;
    TLFFIFOItem* Written = WriteItem.load(std::memory_order_relaxed);
    TLFFIFOItem* Free = Written->NextItem.load(std::memory_order_relaxed);
    if (Free != ReadSeen)
        return Free;
    // The acquire pairs with the reader's release of ReadItem: it has finished with the item.
    ReadSeen = ReadItem.load(std::memory_order_acquire);
    return Free != ReadSeen ? Free : nullptr;
}

TLFFIFOItem* TLFFIFO::GrowWith(TLFFIFOItem* Made)
{
    TLFFIFOItem* Written = WriteItem.load(std::memory_order_relaxed);
    return GrowAfter(Written, Made) ? Written->NextItem.load(std::memory_order_relaxed) : nullptr;
}

TLFFIFOItem* TLFFIFO::TakeFreeItem()
{
    if (TLFFIFOItem* Free = FreeItemWithoutGrowth())
        return Free;
    return FirstItem && Capacity() < MaxCapacity() ? GrowWith(MakeItem()) : nullptr;
}

void TLFFIFO::Publish()
{
    TLFFIFOItem* Written = WriteItem.load(std::memory_order_relaxed);
    WriteItem.store(Written->NextItem.load(std::memory_order_relaxed), std::memory_order_release);
}

TLFFIFOItem* TLFFIFO::Push()
{
    return TakeFreeItem();
}

void TLFFIFO::PushNext()
{
    Publish();
}

TLFFIFOItem* TLFFIFO::Advance(TLFFIFOItem* Limit)
{
    TLFFIFOItem* Read = ReadItem.load(std::memory_order_relaxed);
    if (Read == Limit)
        return nullptr;
    TLFFIFOItem* Next = Read->NextItem.load(std::memory_order_acquire);
    ReadItem.store(Next, std::memory_order_release);
    // The item after it is fetched while the caller handles this one: a drain pass walks a
    // chain of items that writers on other processors have just filled.
    __builtin_prefetch(Next->NextItem.load(std::memory_order_relaxed));
    return Next;
}

TLFFIFOItem* TLFFIFO::Pop()
{
    if (!FirstItem)
        return nullptr;
    return Advance(WriteItem.load(std::memory_order_acquire));
}

TLFFIFOItem* TLFFIFO::PopFirst()
{
    if (!FirstItem)
        return nullptr;
    WriteItem_First = WriteItem.load(std::memory_order_acquire);
    return PopNext();
}

TLFFIFOItem* TLFFIFO::PopNext()
{
    if (!FirstItem)
        return nullptr;
    return Advance(WriteItem_First);
}

namespace {

// Waiters spin a little longer each round, so that several of them do not keep taking the
// lock's line from the holder. A holder that was preempted needs the processor: after the
// spinning, yield, then sleep a moment so that a holder of lower priority gets to run.
void BackOff(int Round)
{
    if (Round < 10) {
        for (int Pause = 1 << Round; Pause > 0; --Pause)
            _mm_pause();
    } else if (Round < 74) {
        sched_yield();
    } else {
        timespec Nap{0, 20000};
        nanosleep(&Nap, nullptr);
    }
}

} // namespace

void TWritersLock::Enter()
{
    int Round = 0;
    while (FLocked.load(std::memory_order_relaxed) || FLocked.exchange(true, std::memory_order_acquire))
        BackOff(Round++);
}

TLFFIFOItem* TLFFIFO_MW::Push()
{
    ThreadSafeCS.Enter();
    TLFFIFOItem* Item = FreeItemWithoutGrowth();
    if (!Item)
        Item = GrowOutsideTheLock();
    if (!Item)
        ThreadSafeCS.Leave();
    return Item;
}

// Entered and left holding the lock, with the ring full. The new item is made with the lock
// left, so that an allocation (and the page faults of fresh memory) does not hold up the other
// writers; the ring grows by it only if it is still full then.
TLFFIFOItem* TLFFIFO_MW::GrowOutsideTheLock()
{
    if (!HasRing() || Capacity() >= MaxCapacity())
        return nullptr;
    ThreadSafeCS.Leave();
    TLFFIFOItem* Made = MakeItem();
    ThreadSafeCS.Enter();
    if (TLFFIFOItem* Free = FreeItemWithoutGrowth()) {
        delete Made;
        return Free;
    }
    return GrowWith(Made);
}

void TLFFIFO_MW::PushNext()
{
    Publish();
    ThreadSafeCS.Leave();
}

TLFMsgHandler_MW::TLFMsgHandler_MW(int32_t SetLength)
    : TLFFIFO_MW(NewLFFIFOItem<TLFFIFOMsg>, SetLength)
{
}

void TLFMsgHandler_MW::PushMsg(intptr_t SetID, intptr_t SetIndex, intptr_t SetValue)
{
    auto* Msg = static_cast<TLFFIFOMsg*>(Push());
    if (!Msg)
        return;
    Msg->ID = SetID;
    Msg->Index = SetIndex;
    Msg->Value = SetValue;
    PushNext();
}

bool TLFMsgHandler_MW::PushUniqueMsg(intptr_t SetID, intptr_t SetIndex)
{
    ThreadSafeCS.Enter();
    // Only writers change payloads and we hold their lock, so the walk reads stable items; a
    // message the reader takes meanwhile may still count as queued.
    TLFFIFOItem* Item = OldestUnreadBound();
    TLFFIFOItem* Newest = NewestWritten();
    if (Item) {
        while (Item != Newest) {
            Item = Item->NextItem.load(std::memory_order_relaxed);
            auto* Msg = static_cast<TLFFIFOMsg*>(Item);
            if (Msg->ID == SetID && Msg->Index == SetIndex) {
                ThreadSafeCS.Leave();
                return false;
            }
        }
    }
    auto* Msg = static_cast<TLFFIFOMsg*>(TakeFreeItem());
    if (!Msg) {
        ThreadSafeCS.Leave();
        return false;
    }
    Msg->ID = SetID;
    Msg->Index = SetIndex;
    Msg->Value = 0;
    PushNext();
    return true;
}

namespace {

// Entries are 16-byte aligned user-space addresses below 2^47, so the address shifted right by
// 4 fits in 43 bits and leaves 21 bits for the change counter.
constexpr int AddressBits = 43;
constexpr uint64_t AddressMask = (uint64_t(1) << AddressBits) - 1;

uint64_t PackHeader(void* Top, uint64_t Counter)
{
    return (uint64_t(reinterpret_cast<uintptr_t>(Top)) >> 4) | (Counter << AddressBits);
}

void* HeaderTop(uint64_t Header)
{
    return reinterpret_cast<void*>(uintptr_t((Header & AddressMask) << 4));
}

uint64_t HeaderCounter(uint64_t Header)
{
    return Header >> AddressBits;
}

std::atomic_ref<uintptr_t> LinkOf(void* Item)
{
    return std::atomic_ref<uintptr_t>(*static_cast<uintptr_t*>(Item));
}

} // namespace

void TLFStack::Push(void* Item)
{
    assert((reinterpret_cast<uintptr_t>(Item) & 15) == 0);
    assert(reinterpret_cast<uintptr_t>(Item) >> (AddressBits + 4) == 0);
    uint64_t Old = FHeader.load(std::memory_order_relaxed);
    uint64_t New;
    do {
        LinkOf(Item).store(reinterpret_cast<uintptr_t>(HeaderTop(Old)), std::memory_order_relaxed);
        New = PackHeader(Item, HeaderCounter(Old) + 1);
    } while (!FHeader.compare_exchange_weak(Old, New, std::memory_order_release, std::memory_order_relaxed));
    FDepth.fetch_add(1, std::memory_order_relaxed);
}

void* TLFStack::Pop()
{
    // An empty stack gives nothing to read, so a waiter on poppers need not wait for this pop:
    // threads that only find the stack empty cost it nothing.
    if (IsEmpty())
        return nullptr;
    FPoppers.fetch_add(1, std::memory_order_seq_cst);
    uint64_t Old = FHeader.load(std::memory_order_seq_cst);
    void* Top;
    for (;;) {
        Top = HeaderTop(Old);
        if (!Top)
            break;
        // Top may already be taken by another thread; then the exchange fails on the counter.
        auto* Next = reinterpret_cast<void*>(LinkOf(Top).load(std::memory_order_relaxed));
        if (FHeader.compare_exchange_weak(Old, PackHeader(Next, HeaderCounter(Old) + 1),
                                          std::memory_order_seq_cst, std::memory_order_seq_cst)) {
            FDepth.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
    }
    FPoppers.fetch_sub(1, std::memory_order_release);
    return Top;
}

// A pop that begins after the entries were taken cannot find them on top, so it is enough to
// see the count of running pops at zero once.
void TLFStack::WaitForPoppers() const
{
    for (int Round = 0; FPoppers.load(std::memory_order_seq_cst) != 0; ++Round)
        if (Round < 64)
            _mm_pause();
        else
            sched_yield();
}

bool TLFStack::IsEmpty() const
{
    return HeaderTop(FHeader.load(std::memory_order_acquire)) == nullptr;
}

void TLFStack::Clear()
{
    uint64_t Old = FHeader.load(std::memory_order_relaxed);
    while (!FHeader.compare_exchange_weak(Old, PackHeader(nullptr, HeaderCounter(Old) + 1),
                                          std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
    FDepth.store(0, std::memory_order_relaxed);
}

int32_t TLFStack::Count() const
{
    return FDepth.load(std::memory_order_relaxed) & 0xFFFF;
}
