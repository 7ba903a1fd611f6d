/*
 * Implements a growable slot array and two lists on it: one holds plain pointers, the other owns a
 * buffer per slot. Adding and inserting go through Grow when the array is full, which calls the
 * derived SetCapacity, and that resizes through ReallocSlots. FCapacity changes after the array
 * has been resized, so a failed allocation leaves both in step. Deleting closes the gap by
 * shifting when FOrdered is set, or else by moving the last slot into it.
 */
#include "Units/base/QuickLists.h"

#include <cstdlib>
#include <new>

#include "platform/dsp_ipp/ipps.h"

// ---------------------------------------------------------------- TCustomQuickList

TCustomQuickList::TCustomQuickList(bool SetOrdered) : FOrdered(SetOrdered) {}

// Derived classes free what their slots own; this frees the slot array.
TCustomQuickList::~TCustomQuickList() { std::free(FList); }

void TCustomQuickList::Clear()
{
    // The count goes first because SetCapacity leaves FCount alone.
    SetCount(0);
    SetCapacity(0);
}

void* TCustomQuickList::PopLast()
{
    if (FCount == 0)
        return nullptr;
    return FList[--FCount];
}

void TCustomQuickList::Grow()
{
    // Capacities run 0, 16, 32, 48, 64, 80, then grow by a quarter: 100, 125, 156.
    const int32_t Delta = FCapacity <= 64 ? 16 : int32_t(uint32_t(FCapacity) / 4);
    SetCapacity(FCapacity + Delta);
}

void TCustomQuickList::CopyItemsTo(TCustomQuickList& Dest) const
{
    Dest.SetCount(FCount);
    if (FCount > 0)
        ippsMove_8u(reinterpret_cast<const Ipp8u*>(FList), reinterpret_cast<Ipp8u*>(Dest.FList),
                    int(FCount * sizeof(void*)));
}

void TCustomQuickList::ReallocSlots(int32_t Value)
{
    if (Value <= 0) {
        std::free(FList);
        FList = nullptr;
        return;
    }
    // A failed realloc keeps the old block, so FList is assigned after the check.
    void* NewList = std::realloc(FList, size_t(Value) * sizeof(void*));
    if (!NewList)
        throw std::bad_alloc();
    FList = static_cast<void**>(NewList);
}

void TCustomQuickList::MoveSlots(int32_t From, int32_t To, int32_t Num)
{
    // Source and target overlap when a gap opens or closes; ippsMove copes with that, a plain copy
    // would not.
    if (Num > 0)
        ippsMove_8u(reinterpret_cast<const Ipp8u*>(FList + From), reinterpret_cast<Ipp8u*>(FList + To),
                    int(Num * sizeof(void*)));
}

// ---------------------------------------------------------------- TQuickList

void TQuickList::SetCapacity(int32_t Value)
{
    if (Value == FCapacity)
        return;
    ReallocSlots(Value);
    FCapacity = Value;
}

void TQuickList::SetCount(int32_t Value)
{
    // Grows to exactly Value, without Grow's slack; slots gained this way hold no defined value
    // until they are Put.
    if (Value > FCapacity)
        SetCapacity(Value);
    FCount = Value;
}

void TQuickList::Add(void* Item)
{
    if (FCount == FCapacity)
        Grow();
    FList[FCount++] = Item;
}

void TQuickList::AddUnique(void* Item)
{
    if (IndexOf(Item) < 0)
        Add(Item);
}

void TQuickList::AddRemoveUnique(void* Item, bool DoAdd)
{
    if (DoAdd)
        AddUnique(Item);
    else
        Remove(Item);
}

// Index may equal FCount, which appends.
void TQuickList::Insert(int32_t Index, void* Item)
{
    if (FCount == FCapacity)
        Grow();
    if (Index < FCount)
        MoveSlots(Index, Index + 1, FCount - Index);
    FList[Index] = Item;
    ++FCount;
}

void TQuickList::Delete(int32_t Index)
{
    // From here FCount is the index of the old last slot. Deleting index 1 of 5 gives FCount 4: an
    // ordered list shifts slots 2 to 4 down, an unordered one copies slot 4 into slot 1.
    --FCount;
    if (Index >= FCount)
        return;
    if (FOrdered)
        MoveSlots(Index + 1, Index, FCount - Index);
    else
        FList[Index] = FList[FCount];
}

// NewIndex counts after the removal: in an ordered A B C D, Move(0, 2) gives B C A D.
void TQuickList::Move(int32_t CurIndex, int32_t NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    void* Item = FList[CurIndex];
    Delete(CurIndex);
    Insert(NewIndex, Item);
}

int32_t TQuickList::IndexOf(const void* Item) const
{
    for (int32_t I = 0; I < FCount; ++I)
        if (FList[I] == Item)
            return I;
    return -1;
}

int32_t TQuickList::Remove(const void* Item)
{
    const int32_t Index = IndexOf(Item);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

void TQuickList::RemoveAll(const void* Item)
{
    // Backwards, so that the slot an unordered delete moves into the hole was already checked.
    for (int32_t I = FCount - 1; I >= 0; --I)
        if (FList[I] == Item)
            Delete(I);
}

// ---------------------------------------------------------------- TBufList

TBufList::TBufList(int32_t SetBufSize, bool SetOrdered) : TCustomQuickList(SetOrdered), FBufSize(SetBufSize) {}

// The base destructor frees just the slot array, so the buffers must go here.
TBufList::~TBufList() { Clear(); }

void* TBufList::NewBuffer() const
{
    // At least one byte, so that a null result can only mean failure.
    void* Buffer = std::malloc(size_t(FBufSize > 0 ? FBufSize : 1));
    if (!Buffer)
        throw std::bad_alloc();
    return Buffer;
}

void TBufList::SetCapacity(int32_t Value)
{
    if (Value == FCapacity)
        return;
    for (int32_t I = Value < 0 ? 0 : Value; I < FCapacity; ++I) {
        std::free(FList[I]);
        FList[I] = nullptr;
    }
    ReallocSlots(Value);
    // Null marks a slot without a buffer; SetCount and AddOne rely on it. FCapacity is still the
    // old size here.
    if (Value > FCapacity)
        ippsZero_8u(reinterpret_cast<Ipp8u*>(FList + FCapacity), int((Value - FCapacity) * sizeof(void*)));
    FCapacity = Value;
}

void TBufList::SetCount(int32_t Value)
{
    if (Value > FCapacity)
        SetCapacity(Value);
    // Parked buffers are reused with their old contents; lowering the count parks buffers instead
    // of freeing them.
    for (int32_t I = FCount; I < Value; ++I)
        if (!FList[I])
            FList[I] = NewBuffer();
    FCount = Value;
}

void* TBufList::AddOne()
{
    if (FCount == FCapacity)
        Grow();
    void*& Slot = FList[FCount];
    if (!Slot)
        Slot = NewBuffer();
    ++FCount;
    return Slot;
}

void* TBufList::InsertOne(int32_t Index)
{
    if (FCount == FCapacity)
        Grow();
    // Allocate before moving anything, so that a failed allocation leaves the list intact.
    void* Spare = FList[FCount];
    if (!Spare)
        FList[FCount] = Spare = NewBuffer();
    if (Index < FCount) {
        // Overwrites the spare's slot at FCount, so the spare is put back at Index.
        MoveSlots(Index, Index + 1, FCount - Index);
        FList[Index] = Spare;
    }
    ++FCount;
    return Spare;
}

void TBufList::Delete(int32_t Index)
{
    --FCount;
    if (Index >= FCount)
        return;
    void* Removed = FList[Index];
    if (FOrdered)
        MoveSlots(Index + 1, Index, FCount - Index);
    else
        FList[Index] = FList[FCount];
    // Parks the removed buffer over the leftover duplicate pointer, so that no buffer sits in two
    // slots and gets freed twice.
    FList[FCount] = Removed;
}

void TBufList::AllocBuffers(int32_t Num)
{
    const int32_t OldCount = FCount;
    if (Num > FCount)
        SetCount(Num);
    // Lowering the count again leaves the new buffers parked.
    FCount = OldCount;
}
