#include "platform/vcl/StringList.h"

void TStringList::CheckIndex(int32_t Index, int32_t Limit) const
{
    if (Index < 0 || Index >= Limit)
        throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

const std::u16string& TStringList::Strings(int32_t Index) const
{
    CheckIndex(Index, Count());
    return FItems[size_t(Index)].FString;
}

void TStringList::PutString(int32_t Index, const std::u16string& S)
{
    CheckIndex(Index, Count());
    FItems[size_t(Index)].FString = S;
}

void* TStringList::Objects(int32_t Index) const
{
    CheckIndex(Index, Count());
    return FItems[size_t(Index)].FObject;
}

void TStringList::PutObject(int32_t Index, void* AObject)
{
    CheckIndex(Index, Count());
    FItems[size_t(Index)].FObject = AObject;
}

int32_t TStringList::AddObject(const std::u16string& S, void* AObject)
{
    FItems.push_back({S, AObject});
    return Count() - 1;
}

void TStringList::InsertObject(int32_t Index, const std::u16string& S, void* AObject)
{
    CheckIndex(Index, Count() + 1);
    FItems.insert(FItems.begin() + Index, TStringItem{S, AObject});
}

void TStringList::Delete(int32_t Index)
{
    CheckIndex(Index, Count());
    FItems.erase(FItems.begin() + Index);
}
