#pragma once
// The tempo and time-signature maps of a MIDI file: doubly linked lists that keep a pointer to
// their middle item, so that a look-up by index or time walks at most half the list.
#include <cstdint>

struct TMIDTempo {
    TMIDTempo* Next = nullptr;
    TMIDTempo* Prev = nullptr;
    int32_t Tempo = 0; // beats per minute
    int32_t Time = 0;  // ticks
};

struct TMIDTimeSig {
    TMIDTimeSig* Next = nullptr;
    TMIDTimeSig* Prev = nullptr;
    int32_t Time = 0;
    uint8_t Numerator = 0;
    uint8_t Denominator = 0; // the note value itself: 4 for quarters
    uint8_t Clocks = 0;      // MIDI clocks per metronome click
    uint8_t Num32ndsPerQuarter = 0;
};

// Items have Next and Prev pointers; a new item has every other field zero.
template <class TItem>
class TMIDList {
public:
    TMIDList() = default;
    TMIDList(const TMIDList&) = delete;
    TMIDList& operator=(const TMIDList&) = delete;
    ~TMIDList() { Clear(); }

    TItem* First() const { return FFirst; }
    TItem* Middle() const { return FMiddle; } // the item at index (Count - 1) div 2
    TItem* Last() const { return FLast; }
    int32_t Count() const { return FCount; }
    static TItem* Next(const TItem* Item) { return Item ? Item->Next : nullptr; }
    static TItem* Previous(const TItem* Item) { return Item ? Item->Prev : nullptr; }

    TItem* Add();
    // A new item before the one at Index (at Count: appended); nothing for an index outside.
    TItem* Insert(int32_t Index);
    void Clear();
    TItem* SearchByIndex(int32_t Index) const; // nothing outside 0..Count - 1

private:
    void LinkItem(TItem* Item, TItem* Previous, TItem* Next);

    TItem* FFirst = nullptr;
    TItem* FMiddle = nullptr;
    TItem* FLast = nullptr;
    int32_t FCount = 0;
};

// A map of items by time in ticks: at most one item per tick, in ascending time.
template <class TItem>
class TMIDTimeMap : public TMIDList<TItem> {
public:
    TItem* SearchByTime(int32_t Time) const;
    // The item at Time, inserted in time order with every other field zero when there is none.
    TItem* InsertByTime(int32_t Time);
};

class TMidTempoList : public TMIDTimeMap<TMIDTempo> {};
class TMidTimeSigList : public TMIDTimeMap<TMIDTimeSig> {};

template <class TItem>
void TMIDList<TItem>::LinkItem(TItem* Item, TItem* Previous, TItem* Next)
{
    Item->Prev = Previous;
    Item->Next = Next;
    if (Previous)
        Previous->Next = Item;
    else
        FFirst = Item;
    if (Next)
        Next->Prev = Item;
    else
        FLast = Item;
}

template <class TItem>
TItem* TMIDList<TItem>::Add()
{
    TItem* Item = new TItem();
    LinkItem(Item, FLast, nullptr);
    ++FCount;
    if (FCount == 1)
        FMiddle = Item;
    else if (FCount % 2 == 1)
        FMiddle = FMiddle->Next;
    return Item;
}

template <class TItem>
TItem* TMIDList<TItem>::Insert(int32_t Index)
{
    if (Index < 0 || Index > FCount)
        return nullptr;
    if (Index == FCount)
        return Add();
    const int32_t OldMiddle = (FCount - 1) / 2;
    TItem* Before = SearchByIndex(Index);
    TItem* Item = new TItem();
    LinkItem(Item, Before->Prev, Before);
    ++FCount;
    const int32_t NewMiddle = (FCount - 1) / 2;
    // The old middle item moved up by one when the new item went in at or before it.
    const int32_t MiddleNow = Index <= OldMiddle ? OldMiddle + 1 : OldMiddle;
    if (NewMiddle < MiddleNow)
        FMiddle = FMiddle->Prev;
    else if (NewMiddle > MiddleNow)
        FMiddle = FMiddle->Next;
    return Item;
}

template <class TItem>
void TMIDList<TItem>::Clear()
{
    for (TItem* Item = FFirst; Item;) {
        TItem* Next = Item->Next;
        delete Item;
        Item = Next;
    }
    FFirst = FMiddle = FLast = nullptr;
    FCount = 0;
}

template <class TItem>
TItem* TMIDList<TItem>::SearchByIndex(int32_t Index) const
{
    if (Index < 0 || Index >= FCount)
        return nullptr;
    if (Index == FCount - 1)
        return FLast;
    const int32_t MiddleIndex = (FCount - 1) / 2;
    TItem* Item = Index < MiddleIndex ? FFirst : FMiddle;
    for (int32_t I = Index < MiddleIndex ? 0 : MiddleIndex; I < Index; ++I)
        Item = Item->Next;
    return Item;
}

template <class TItem>
TItem* TMIDTimeMap<TItem>::SearchByTime(int32_t Time) const
{
    TItem* Middle = this->Middle();
    if (!Middle)
        return nullptr;
    for (TItem* Item : {this->First(), Middle, this->Last()})
        if (Item->Time == Time)
            return Item;
    if (Time < Middle->Time) {
        for (TItem* Item = Middle->Prev; Item && Item->Time >= Time; Item = Item->Prev)
            if (Item->Time == Time)
                return Item;
    } else {
        for (TItem* Item = Middle->Next; Item && Item->Time <= Time; Item = Item->Next)
            if (Item->Time == Time)
                return Item;
    }
    return nullptr;
}

template <class TItem>
TItem* TMIDTimeMap<TItem>::InsertByTime(int32_t Time)
{
    TItem* Item = nullptr;
    // Files list their changes in time order: a later time appends without a walk.
    if (!this->Last() || this->Last()->Time < Time) {
        Item = this->Add();
    } else {
        int32_t Index = 0;
        TItem* At = this->First();
        while (At->Time < Time) {
            At = At->Next;
            ++Index;
        }
        if (At->Time == Time)
            return At;
        Item = this->Insert(Index);
    }
    Item->Time = Time;
    return Item;
}
