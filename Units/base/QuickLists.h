#pragma once
// Growable arrays of pointer-sized slots for hot paths. No index checks and no locks: callers
// keep indexes valid (InRange) and guard shared lists themselves.
#include <cstdint>

class TCustomQuickList {
public:
    explicit TCustomQuickList(bool SetOrdered);
    TCustomQuickList(const TCustomQuickList&) = delete;
    TCustomQuickList& operator=(const TCustomQuickList&) = delete;
    virtual ~TCustomQuickList();

    virtual void SetCapacity(int32_t Value) = 0;
    virtual void SetCount(int32_t Value) = 0;

    int32_t Capacity() const { return FCapacity; }
    int32_t Count() const { return FCount; }
    void** List() const { return FList; }
    bool Ordered() const { return FOrdered; }

    void Clear();
    void Empty() { FCount = 0; }
    bool InRange(int32_t Index) const { return Index >= 0 && Index < FCount; }
    void* Get(int32_t Index) const { return FList[Index]; }
    void Put(int32_t Index, void* Item) { FList[Index] = Item; }
    void* operator[](int32_t Index) const { return FList[Index]; }
    void* PopLast(); // nullptr when empty
    void Grow();
    void CopyItemsTo(TCustomQuickList& Dest) const;

protected:
    // Resizes the slot array, keeping the contents up to the smaller size.
    void ReallocSlots(int32_t Value);
    void MoveSlots(int32_t From, int32_t To, int32_t Num);

    void** FList = nullptr;
    int32_t FCount = 0;
    int32_t FCapacity = 0;
    bool FOrdered;
};

// A list of arbitrary pointers, or of integers stored in the slots.
class TQuickList : public TCustomQuickList {
public:
    explicit TQuickList(bool SetOrdered = true) : TCustomQuickList(SetOrdered) {}

    void SetCapacity(int32_t Value) override;
    void SetCount(int32_t Value) override;

    void Add(void* Item);
    void AddI(intptr_t Item) { Add(reinterpret_cast<void*>(Item)); }
    void AddUnique(void* Item);
    void AddRemoveUnique(void* Item, bool DoAdd);
    void Insert(int32_t Index, void* Item);
    void Delete(int32_t Index);
    void Move(int32_t CurIndex, int32_t NewIndex);
    int32_t IndexOf(const void* Item) const;
    int32_t Remove(const void* Item);
    void RemoveAll(const void* Item);
    int32_t GetI(int32_t Index) const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(FList[Index])); }
    void PutI(int32_t Index, int32_t Item) { FList[Index] = reinterpret_cast<void*>(intptr_t(Item)); }
};

// A pool of records of FBufSize bytes each. Every slot below Count owns a buffer; slots from
// Count to Capacity - 1 may hold parked buffers, reused before anything new is allocated, so
// that adds and deletes after warm-up only move pointers.
class TBufList : public TCustomQuickList {
public:
    TBufList(int32_t SetBufSize, bool SetOrdered);
    ~TBufList() override;

    void SetCapacity(int32_t Value) override;
    void SetCount(int32_t Value) override;

    int32_t BufSize() const { return FBufSize; }
    void* AddOne();
    void* InsertOne(int32_t Index);
    void Delete(int32_t Index);
    // Makes buffers for the first Num slots ahead of use; the items in the list stay as they are.
    void AllocBuffers(int32_t Num);

private:
    void* NewBuffer() const;

    int32_t FBufSize;
};
