#pragma once
// The sub-plugins of a shell plugin, kept sorted by name without regard to letter case.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

struct TShellPluginInfo {
    int32_t Kind = 0; // as TAudioPluginInfo.Kind
    int32_t ID = 0;   // the sub-plugin's unique ID
    std::u16string Name;
    TGUID GUID; // zeros when it is no VST3 class
    int32_t NumInputs = 0;
    int32_t NumOutputs = 0;
};

class TShellPluginInfoList {
public:
    // A name already listed in any letter case keeps its entry and its first spelling; the
    // entry takes the new values either way.
    TShellPluginInfo& Add(const std::u16string& Name, int32_t Kind, int32_t ID, const TGUID& GUID, int32_t NumInputs,
                          int32_t NumOutputs);
    // -1 when absent.
    int32_t IndexOf(const std::u16string& Name) const;
    // nullptr outside the list.
    TShellPluginInfo* GetItems(int32_t Index) const;
    void Clear() { FItems.clear(); }
    int32_t Count() const { return int32_t(FItems.size()); }

    std::u16string Name;

private:
    struct TEntry {
        std::u16string Key; // the name in upper case
        std::unique_ptr<TShellPluginInfo> Info;
    };
    std::vector<TEntry>::const_iterator Find(const std::u16string& Key) const;

    std::vector<TEntry> FItems;
};
