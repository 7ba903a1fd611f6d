/*
 * Maintains a vector ordered by upper-case name, where Add and IndexOf share the binary search in
 * Find. Each record has its own allocation, so a reference from Add stays good across later
 * inserts, while an index may shift: after "beta", adding "Alpha" moves beta from 0 to 1.
 */
#include "Units/host/ShellPluginInfoList.h"

#include <algorithm>

#include "platform/vcl/SysUtils.h"

std::vector<TShellPluginInfoList::TEntry>::const_iterator TShellPluginInfoList::Find(const std::u16string& Key) const
{
    return std::lower_bound(FItems.begin(), FItems.end(), Key,
                            [](const TEntry& E, const std::u16string& K) { return E.Key < K; });
}

TShellPluginInfo& TShellPluginInfoList::Add(const std::u16string& Name, int32_t Kind, int32_t ID, const TGUID& GUID,
                                            int32_t NumInputs, int32_t NumOutputs)
{
    std::u16string Key = UpperCase(Name);
    auto At = Find(Key);
    // Find gives the first key not below the wanted one: either the match or the place where
    // inserting keeps the order.
    if (At == FItems.end() || At->Key != Key) {
        auto Info = std::make_unique<TShellPluginInfo>();
        Info->Name = Name;
        At = FItems.insert(At, TEntry{std::move(Key), std::move(Info)});
    }
    TShellPluginInfo& Info = *At->Info;
    Info.Kind = Kind;
    Info.ID = ID;
    Info.GUID = GUID;
    Info.NumInputs = NumInputs;
    Info.NumOutputs = NumOutputs;
    return Info;
}

int32_t TShellPluginInfoList::IndexOf(const std::u16string& Name) const
{
    const std::u16string Key = UpperCase(Name);
    const auto At = Find(Key);
    return At != FItems.end() && At->Key == Key ? int32_t(At - FItems.begin()) : -1;
}

TShellPluginInfo* TShellPluginInfoList::GetItems(int32_t Index) const
{
    return Index < 0 || Index >= Count() ? nullptr : FItems[size_t(Index)].Info.get();
}
