/*
 * Stores event ranges in a sorted array that one writer at a time changes under a lock while
 * readers search it without one. Each change is bracketed by BeginWrite and EndWrite, and Find
 * repeats its search until the version is even and the same before and after. The words are
 * atomics, so a reader that overlaps a change gets stale or mixed values that it throws away, not
 * a data race.
 */
#include "engine/channels/EventRangeCache.h"

#include <algorithm>
#include <xmmintrin.h>

namespace {

// The casts to uint32_t keep a negative ID's sign bits out of Min's half. ID 5 with Min -1 packs
// as 0xFFFFFFFF00000005.
uint64_t Word0(const TEventRange& R) { return uint32_t(R.ID) | uint64_t(uint32_t(R.Min)) << 32; }
uint64_t Word1(const TEventRange& R) { return uint32_t(R.Max) | uint64_t(R.Flags) << 32; }

} // namespace

// The record helpers are inline: position-independent code would otherwise call each of them
// through the symbol table on every step of a lookup.
TEventRangeCache::TBlock::TBlock(int32_t SetCapacity)
    : Capacity(SetCapacity), Words(std::make_unique<std::atomic<uint64_t>[]>(size_t(SetCapacity) * 2))
{
}

inline int32_t TEventRangeCache::TBlock::LoadID(int32_t Index) const
{
    return int32_t(uint32_t(Words[size_t(Index) * 2].load(std::memory_order_relaxed)));
}

inline TEventRange TEventRangeCache::TBlock::Load(int32_t Index) const
{
    const uint64_t W0 = Words[size_t(Index) * 2].load(std::memory_order_relaxed);
    const uint64_t W1 = Words[size_t(Index) * 2 + 1].load(std::memory_order_relaxed);
    return {int32_t(uint32_t(W0)), int32_t(uint32_t(W0 >> 32)), int32_t(uint32_t(W1)), uint8_t(W1 >> 32)};
}

inline void TEventRangeCache::TBlock::Store(int32_t Index, const TEventRange& Range)
{
    Words[size_t(Index) * 2].store(Word0(Range), std::memory_order_relaxed);
    Words[size_t(Index) * 2 + 1].store(Word1(Range), std::memory_order_relaxed);
}

TEventRangeCache::TEventRangeCache(int32_t Capacity)
{
    FBlocks.push_back(std::make_unique<TBlock>(std::max(Capacity, 16)));
    FBlock.store(FBlocks.back().get());
}

TEventRangeCache::~TEventRangeCache() = default;

// Gives the first index whose ID isn't below ID, or Count if there is none. Among IDs 2, 5, 9,
// looking for 5 gives 1 and looking for 6 gives 2, the place where 6 would be inserted.
inline int32_t TEventRangeCache::LowerBound(const TBlock& Block, int32_t Count, int32_t ID) const
{
    int32_t Lo = 0, Hi = Count;
    while (Lo < Hi) {
        const int32_t Mid = (Lo + Hi) >> 1;
        if (Block.LoadID(Mid) < ID)
            Lo = Mid + 1;
        else
            Hi = Mid;
    }
    return Lo;
}

// Range may be overwritten by an attempt that is then discarded, so its contents count only when
// the result is true.
bool TEventRangeCache::Find(int32_t ID, TEventRange& Range) const
{
    for (;;) {
        const uint32_t Before = FVersion.load(std::memory_order_acquire);
        if (Before & 1) {
            _mm_pause();
            continue;
        }
        const TBlock& Block = *FBlock.load(std::memory_order_acquire);
        // A writer may be between its two steps: never read past this block.
        const int32_t Count = std::min(FCount.load(std::memory_order_relaxed), Block.Capacity);
        const int32_t Pos = LowerBound(Block, Count, ID);
        const bool Found = Pos < Count && Block.LoadID(Pos) == ID;
        if (Found)
            Range = Block.Load(Pos);
        // Keeps the relaxed record reads above from moving past the second version check, which
        // would let a half-made change go unnoticed.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (FVersion.load(std::memory_order_relaxed) == Before)
            return Found;
    }
}

void TEventRangeCache::BeginWrite()
{
    // A plain load and store is enough, as FLock admits one writer. The fence after it keeps the
    // record stores from becoming visible ahead of the odd version.
    FVersion.store(FVersion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void TEventRangeCache::EndWrite() { FVersion.store(FVersion.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

TEventRangeCache::TBlock& TEventRangeCache::WritableBlock(int32_t Needed)
{
    TBlock& Current = *FBlocks.back();
    if (Needed <= Current.Capacity)
        return Current;
    // Growing needs no version change: the copy holds the same records, so a reader finds the same
    // answer in either block. The release store of FBlock comes after the copying, so the new
    // block is filled by the time a reader can reach it.
    auto Grown = std::make_unique<TBlock>(std::max(Needed, Current.Capacity * 2));
    for (int32_t I = 0; I < FCount.load(std::memory_order_relaxed); ++I)
        Grown->Store(I, Current.Load(I));
    FBlocks.push_back(std::move(Grown));
    FBlock.store(FBlocks.back().get(), std::memory_order_release);
    return *FBlocks.back();
}

TEventRange TEventRangeCache::Insert(const TEventRange& Range)
{
    TPICriticalSectionLock Lock(FLock);
    const int32_t Count = FCount.load(std::memory_order_relaxed);
    TBlock& Block = WritableBlock(Count + 1);
    const int32_t Pos = LowerBound(Block, Count, Range.ID);
    if (Pos < Count && Block.LoadID(Pos) == Range.ID)
        return Block.Load(Pos);
    BeginWrite();
    // Moves from the top down, so that no record is overwritten before it has been copied up.
    for (int32_t I = Count; I > Pos; --I)
        Block.Store(I, Block.Load(I - 1));
    Block.Store(Pos, Range);
    FCount.store(Count + 1, std::memory_order_relaxed);
    EndWrite();
    return Range;
}

void TEventRangeCache::Clear()
{
    TPICriticalSectionLock Lock(FLock);
    BeginWrite();
    FCount.store(0, std::memory_order_relaxed);
    EndWrite();
}

void TEventRangeCache::MapIDs(const std::function<int32_t(int32_t ID)>& Map)
{
    TPICriticalSectionLock Lock(FLock);
    TBlock& Block = *FBlocks.back();
    std::vector<TEventRange> Ranges;
    // Map runs before BeginWrite, so readers aren't held up by it. The result fits the current
    // block, since records are dropped or rewritten but not added.
    for (int32_t I = FCount.load(std::memory_order_relaxed); I-- > 0;) {
        TEventRange R = Block.Load(I);
        R.ID = Map(R.ID);
        if (R.ID != -1)
            Ranges.push_back(R);
    }
    std::sort(Ranges.begin(), Ranges.end(), [](const TEventRange& A, const TEventRange& B) { return A.ID < B.ID; });
    BeginWrite();
    for (size_t I = 0; I < Ranges.size(); ++I)
        Block.Store(int32_t(I), Ranges[I]);
    FCount.store(int32_t(Ranges.size()), std::memory_order_relaxed);
    EndWrite();
}
