#pragma once
// The project's two link lists: 0 the MIDI links, 1 the internal links (plugin output
// controllers and automation clips), with the look-ups that the message path, the scripts and
// the engine make in them. They change on the GUI thread inside the mixer lock.
#include <array>
#include <cstdint>

#include "engine/channels/EventFilter.h"
#include "engine/midi/RemoteControlList.h"

class TPICriticalSection;

constexpr int32_t RemoteControlListCount = 2;
// Flags a link gets from the list it goes into.
constexpr int32_t RemoteControlListFlags[RemoteControlListCount] = {RC_MIDILink, RC_InternalLink};

// What the lists ask of the engine.
class TRemoteControlLinks : public TRemoteControlTargets {
public:
    // Of a target, 0..1.
    virtual double GetEventValue(int32_t /*ID*/) { return 0; }
    // The generic mappings' target for a control the lists do not link, or NoLinkTarget.
    virtual int32_t FindGenericMappingID(int32_t /*ControlID*/) { return NoLinkTarget; }
    // The lock the audio thread reads the lists under; nullptr: none.
    virtual TPICriticalSection* MixLock() { return nullptr; }
    // The project browser and the controller scripts follow a change of the links.
    virtual void MappingsChanged() {}
    // Internal links set their targets (on the audio thread too: nothing may allocate), through
    // the smoothed-control list with a smoothing speed; a target touched in this take is left.
    virtual bool IsTargetTouched(int32_t /*ID*/) { return false; }
    virtual void SetTargetValue(int32_t /*ID*/, int32_t /*Value*/) {}
    virtual void SmoothTarget(int32_t /*ID*/, int32_t /*Value*/, int32_t /*SmoothSpeed*/) {}
};

// Holds the engine's mixer lock, when there is one, for the scope.
class TLinkListLock {
public:
    explicit TLinkListLock(TRemoteControlLinks& Links);
    ~TLinkListLock();
    TLinkListLock(const TLinkListLock&) = delete;
    TLinkListLock& operator=(const TLinkListLock&) = delete;

private:
    TPICriticalSection* FLock;
};

class TRemoteControlLists {
public:
    explicit TRemoteControlLists(TRemoteControlLinks& Links) : FLinks(Links) {}

    TRemoteControlList& List(int32_t Index) { return FLists[size_t(Index)]; }
    TRemoteControlLinks& Links() { return FLinks; }

    void Clear();
    void Sort();
    // Appended unsorted: Sort when the list is complete.
    void Add(int32_t List, std::unique_ptr<TRemoteControl> Link);
    // The first target a link of ControlID in list 0 has now, else the generic mappings'.
    int32_t FindLinkedEventID(int32_t ControlID, bool SkipFormulaLinks);
    // That target's value 0..1, -1 without one.
    double GetLinkedValue(int32_t ControlID, bool SkipFormulaLinks);
    // Internal links from sources in First..Last go (a plugin closed, a channel freed), unless
    // a project is loading.
    void DeleteRemoteControlsInRange(int32_t First, int32_t Last);
    void SetRemovalOnPluginClose(bool On) { FRemovalOnPluginClose = On; }
    // Every internal link of a source (ControlID) maps its new Value (0..65536) to its target.
    void ApplyValueToLinks(int32_t ControlID, int32_t Value);
    // The project-wide event scan's site: targets, and the sources of internal links, are
    // stored event ids; a link whose id goes is dropped. Omni targets name no one channel or
    // track and stay as they are.
    void FilterLinkIDs(TEventFilterProc FilterProc);
    // Whether either list links a control to ID (the parameter menu checks its link item).
    bool HasLinks(int32_t ID);

private:
    TRemoteControlLinks& FLinks;
    std::array<TRemoteControlList, RemoteControlListCount> FLists;
    bool FRemovalOnPluginClose = true;
    int32_t FSettingTarget = NoLinkTarget;
};
