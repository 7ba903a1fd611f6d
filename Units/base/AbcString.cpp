/*
 * Keeps a string list in order by binary search and stores objects under their names in it. Adding
 * and finding both turn the text into a key and run the same search, which yields a matching index
 * or the insertion point. That only works while the entries stand in the order of the current
 * compare mode.
 */
#include "Units/base/AbcString.h"

#include "platform/vcl/SysUtils.h"

namespace {

// Ordinal comparison of Entry upper-cased with Key, without making a copy of Entry.
int CompareUpperEntry(const std::u16string& Entry, const std::u16string& Key)
{
    const size_t N = Entry.size() < Key.size() ? Entry.size() : Key.size();
    for (size_t I = 0; I < N; ++I) {
        const char16_t C = UpperChar(Entry[I]);
        if (C != Key[I])
            return C < Key[I] ? -1 : 1;
    }
    return Entry.size() < Key.size() ? -1 : Entry.size() > Key.size() ? 1 : 0;
}

} // namespace

bool TAbcStringlist::Search(const std::u16string& Key, int32_t& Index) const
{
    // Entries stored in upper case already match the key's form, so only mixed-case entries need
    // folding while comparing.
    const bool UpperEntries = FCompareUppercase && !FStoreUppercase;
    int32_t Lo = 0, Hi = Count() - 1;
    for (;;) {
        // Rounding up makes Mid equal Lo once the range is empty, so Index ends as the insertion
        // point. An empty list starts with Lo 0 and Hi -1, giving Mid 0 and Index 0.
        const int32_t Mid = Lo + (Hi - Lo + 1) / 2;
        Index = Mid;
        if (Mid == Count() || Lo > Hi)
            return false;
        const int Order = UpperEntries ? CompareUpperEntry(Strings(Mid), Key) : Strings(Mid).compare(Key);
        if (Order < 0)
            Lo = Mid + 1;
        else if (Order > 0)
            Hi = Mid - 1;
        else
            return true;
    }
}

int32_t TAbcStringlist::AddAbc(const std::u16string& s)
{
    if (s.empty())
        return -1;
    const std::u16string Key = FCompareUppercase ? UpperCase(s) : s;
    int32_t Index;
    if (Search(Key, Index)) {
        if (Duplicates == dupIgnore)
            return -1;
        if (Duplicates == dupError)
            throw EStringListError("An attempt was made to add a duplicate item to the list");
    }
    // A permitted duplicate goes in at the position of the equal entry that the search hit.
    InsertObject(Index, FStoreUppercase ? Key : s, nullptr);
    return Index;
}

int32_t TAbcStringlist::AddObjectAbc(const std::u16string& s, void* O)
{
    const int32_t Index = AddAbc(s);
    // On -1 nothing was stored, so O stays with the caller.
    if (Index >= 0)
        PutObject(Index, O);
    return Index;
}

int32_t TAbcStringlist::IndexOfAbc(const std::u16string& s) const
{
    if (s.empty())
        return -1;
    int32_t Index;
    return Search(FCompareUppercase ? UpperCase(s) : s, Index) ? Index : -1;
}

void TAbcStringlist::SetStoreUppercase(bool Value)
{
    FStoreUppercase = Value;
    if (Value)
        for (int32_t I = 0; I < Count(); ++I)
            PutString(I, UpperCase(Strings(I)));
}

void TSortedObjectList::Delete(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return;
    TObject* Obj = GetObject(Index);
    // The entry goes before its object is destroyed, so the list does not hold a dangling pointer
    // meanwhile.
    FItems.Delete(Index);
    if (FreeObjectsOnDelete)
        delete Obj;
}

void TSortedObjectList::Clear()
{
    if (FreeObjectsOnDelete)
        for (int32_t I = 0; I < Count(); ++I)
            delete GetObject(I);
    FItems.Clear();
}

void TSortedObjectList::SetCaseMode(bool StoreUppercase, bool CompareUppercase)
{
    FItems.SetStoreUppercase(StoreUppercase);
    FItems.SetCompareUppercase(CompareUppercase);
}
