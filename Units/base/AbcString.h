#pragma once
// A string list kept sorted by its own binary search (ordinal on UTF-16 code units, optionally
// after upper-casing ASCII letters), and a name-indexed object list built on it.
#include <cstdint>
#include <string>

#include "platform/vcl/StringList.h"
#include "platform/vcl/System.h"

class TAbcStringlist : public TStringList {
public:
    TAbcStringlist(bool SetCompareUppercase, bool SetStoreUppercase)
        : FCompareUppercase(SetCompareUppercase), FStoreUppercase(SetStoreUppercase) {}

    // Inserts s at its sorted place; -1 for an empty text or an ignored duplicate. A
    // duplicate under dupError raises EStringListError and leaves the list unchanged.
    int32_t AddAbc(const std::u16string& s);
    int32_t AddObjectAbc(const std::u16string& s, void* O);
    int32_t IndexOfAbc(const std::u16string& s) const;

    bool CompareUppercase() const { return FCompareUppercase; }
    void SetCompareUppercase(bool Value) { FCompareUppercase = Value; }
    bool StoreUppercase() const { return FStoreUppercase; }
    // Switching it on upper-cases every stored text in place.
    void SetStoreUppercase(bool Value);

private:
    // The binary search both operations share: Found when an equal entry is at Index, else
    // Index is where s belongs.
    bool Search(const std::u16string& Key, int32_t& Index) const;

    bool FCompareUppercase;
    bool FStoreUppercase;
};

// Objects by name; names compare in upper case and are kept as given. Owns its objects unless
// FreeObjectsOnDelete is switched off.
class TSortedObjectList {
public:
    TSortedObjectList() : FItems(true, false) {}
    virtual ~TSortedObjectList() { TSortedObjectList::Clear(); }
    TSortedObjectList(const TSortedObjectList&) = delete;
    TSortedObjectList& operator=(const TSortedObjectList&) = delete;

    int32_t Count() const { return FItems.Count(); }
    int32_t AddNamedObject(const std::u16string& Name, TObject* Obj) { return FItems.AddObjectAbc(Name, Obj); }
    TObject* GetObject(int32_t Index) const { return static_cast<TObject*>(FItems.Objects(Index)); }
    int32_t IndexOfName(const std::u16string& aName) const { return FItems.IndexOfAbc(aName); }
    void Delete(int32_t Index); // an index outside the list is ignored
    virtual void Clear();
    void SetCaseMode(bool StoreUppercase, bool CompareUppercase);

    const TAbcStringlist& Items() const { return FItems; }
    bool FreeObjectsOnDelete = true;

private:
    TAbcStringlist FItems;
};
