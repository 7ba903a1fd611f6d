#pragma once
// What the state writer and reader ask of the controller layer: its two lists of controller
// links, the compiling of their formulas, and the outputs silenced before a project loads. The
// default holds lists of its own that follow nothing selected.
#include <cstdint>
#include <string>

#include "engine/midi/RemoteControlLists.h"

class TStateControllerLinks {
public:
    TStateControllerLinks() : TStateControllerLinks(FPlainLinks) {}
    explicit TStateControllerLinks(TRemoteControlLinks& Links) : FLists(Links) {}
    virtual ~TStateControllerLinks() = default;

    TRemoteControlLists& RemoteControlLists() { return FLists; }
    TRemoteControlList& RemoteControlList(int32_t List) { return FLists.List(List); }
    void ClearRemoteControlLists() { FLists.Clear(); }
    // The link's formula becomes the text's (none for no formula or one that does not compile).
    void CompileLinkFormula(TRemoteControl& Link, const std::u16string& Text);
    // While a project loads, closing a plugin keeps its links.
    void SetLinkRemovalOnPluginClose(bool On) { FLists.SetRemovalOnPluginClose(On); }
    // All notes off on each channel of the outputs without a script.
    virtual void SilenceGenericOutputs() {}

private:
    TRemoteControlLinks FPlainLinks;
    TRemoteControlLists FLists;
};
