#pragma once
// What the state writer and reader ask of the controller layer: its two lists of controller
// links, the compiling of their formulas, and the outputs silenced before a project loads. The
// default keeps the links as records with their formula texts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t RemoteControlSavedSize = 20;
constexpr int32_t RemoteControlListCount = 2;
// Flags a link gets from the list it was read into.
constexpr int32_t RemoteControlListFlags[RemoteControlListCount] = {4, 8};

// A controller link: the saved part, then its formula.
struct TRemoteControl {
    int32_t ControlID = 0; // port, channel and controller number
    int32_t Dummy = 0;
    int32_t EventID = 0;   // of the linked control
    int32_t Flags = 0;
    int32_t SmoothSpeed = 0;
    std::u16string Formula; // empty: none
    bool operator==(const TRemoteControl&) const = default;
};

class TStateControllerLinks {
public:
    virtual ~TStateControllerLinks() = default;

    virtual std::vector<TRemoteControl>& RemoteControlList(int32_t List) { return FLists[size_t(List)]; }
    virtual void ClearRemoteControlLists();
    virtual void CompileLinkFormula(TRemoteControl& Link, const std::u16string& Text) { Link.Formula = Text; }
    // While a project loads, closing a plugin keeps its links.
    virtual void SetLinkRemovalOnPluginClose(bool /*On*/) {}
    // All notes off on each channel of the outputs without a script.
    virtual void SilenceGenericOutputs() {}

private:
    std::array<std::vector<TRemoteControl>, RemoteControlListCount> FLists;
};
