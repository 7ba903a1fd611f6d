/*
 * Looks groups up by exact name and adds new ones at the end, so that existing group numbers do
 * not change.
 */
#include "engine/channels/ChanFilterGroups.h"

#include <algorithm>

int32_t TChanFilterGroups::IndexOf(std::u16string_view Name) const
{
    const auto It = std::find(Names.begin(), Names.end(), Name);
    return It == Names.end() ? -1 : int32_t(It - Names.begin());
}

int32_t TChanFilterGroups::FindOrAdd(std::u16string_view Name)
{
    const int32_t Index = IndexOf(Name);
    if (Index >= 0)
        return Index;
    Names.emplace_back(Name);
    return Count() - 1;
}
