#pragma once
// A list of controller links that owns them, kept sorted by control id by its users so that
// the links of one control are neighbours.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/midi/RemoteControl.h"

class TRemoteControlList {
public:
    int32_t Count() const { return int32_t(FList.size()); }
    TRemoteControl& operator[](int32_t Index) { return *FList[size_t(Index)]; }
    const TRemoteControl& operator[](int32_t Index) const { return *FList[size_t(Index)]; }
    TRemoteControl& Last() { return *FList.back(); }
    void Add(std::unique_ptr<TRemoteControl> Link) { FList.push_back(std::move(Link)); }
    void Delete(int32_t Index) { FList.erase(FList.begin() + Index); }
    // Out of the list, to the caller.
    std::unique_ptr<TRemoteControl> Take(int32_t Index)
    {
        auto Link = std::move(FList[size_t(Index)]);
        FList.erase(FList.begin() + Index);
        return Link;
    }
    void Clear() { FList.clear(); }

    // Stable: links of one control keep their order.
    void Sort();
    // The first link of Value, or NoLinkTarget.
    int32_t FindByControlID(int32_t Value) const;
    // Copies of the links whose target is SetEventID (omni targets compared in their omni
    // form) go to RemoteList; MarkIt marks the originals.
    void GetRemoteControls(int32_t SetEventID, TRemoteControlList& RemoteList, bool MarkIt);

private:
    std::vector<std::unique_ptr<TRemoteControl>> FList;
};
