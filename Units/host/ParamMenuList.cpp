/*
 * Builds and owns an ordered list of menu entries, addressed by zero-based index. Adding an entry
 * goes through two virtual hooks, one that makes it and one called after it is filled in and
 * stored, so a derived list can supply its own entry type.
 */
#include "Units/host/ParamMenuList.h"

TMenuItemList::~TMenuItemList() { Clear(); }

std::unique_ptr<TParamMenuInfo> TMenuItemList::NewItem() { return std::make_unique<TParamMenuInfo>(); }

void TMenuItemList::ItemAdded(int32_t, TParamMenuInfo&) {}

int32_t TMenuItemList::AddItem(int32_t SetParamIndex, int32_t SetCommand, const std::u16string& SetCaption,
                               int32_t SetFlags)
{
    std::unique_ptr<TParamMenuInfo> Item = NewItem();
    if (!Item)
        return -1;
    Item->ParamIndex = SetParamIndex;
    Item->Command = SetCommand;
    Item->Caption = SetCaption;
    Item->Flags = SetFlags;
    // Taken before the move, which leaves Item null; the entry keeps its address when the vector
    // grows.
    TParamMenuInfo& Added = *Item;
    FItems.push_back(std::move(Item));
    const int32_t Index = Count() - 1;
    ItemAdded(Index, Added);
    return Index;
}

void TMenuItemList::Delete(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Later entries move down by one, so indices AddItem returned for them no longer fit.
    FItems.erase(FItems.begin() + Index);
}

void TMenuItemList::Clear()
{
    FItems.clear();
    FItems.shrink_to_fit();
}

TParamMenuInfo* TMenuItemList::GetItems(int32_t Index) const
{
    return Index < 0 || Index >= Count() ? nullptr : FItems[size_t(Index)].get();
}
