#pragma once
// The project-wide event scan: every place that stores event times or IDs registers a site at
// its step, and one scan hands every stored event, time or ID to a filter that may rewrite it
// or mark it deleted (ID -1). Used when the time base changes and when channels are deleted or
// renumbered. Runs on the GUI thread; steps 1 to 7 run under the mixer lock, step 8 under the
// notes lock, so the mix routine never sees half-filtered data. Filters take neither lock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/channels/EventFilter.h"

struct TTimeMarkerChan;

// ScanScope bits.
constexpr uint32_t ScanProjectData = 0x1;
constexpr uint32_t ScanUndoAndClipboards = 0x2;
constexpr uint32_t ScanEditorWindows = 0x4;
constexpr uint32_t ScanSecondLinkIDs = 0x8;
constexpr uint32_t ScanRefreshSongPos = 0x10;
constexpr uint32_t ScanSkipPatterns = 0x20;
// For callers that re-measure every pattern themselves right after the scan.
constexpr uint32_t ScanSkipPatternLengths = 0x40;
constexpr uint32_t NormalScanScope = 0x1F;

// The steps, in scan order.
enum TScanStep : int32_t {
    ssGlobalChannels = 1,
    ssPatterns = 2,
    ssSongPlaylist = 3,
    ssIDLists = 4,
    ssClipVoices = 5,
    ssRangeCache = 6,
    ssControllerLinks = 7,
    ssGlideList = 8,
    ssTweakedIDs = 9,
    ssEditorTimes = 10,
    ssPatternLengths = 11,
    ssUndoHistory = 12,
    ssRecentIDs = 13,
    ssEditorWindows = 14,
    ssFinish = 15,
};

enum class TScanLock { None, Mixer, Notes };

class TScanLocking {
public:
    virtual ~TScanLocking() = default;
    virtual void Enter(TScanLock Lock) = 0;
    virtual void Leave(TScanLock Lock) = 0;
};

// The scope bit and lock of each step.
struct TScanStepRule {
    uint32_t NeedsScope; // 0: always
    uint32_t SkipScope;  // the step is left out while this bit is set
    TScanLock Lock;
};
TScanStepRule ScanStepRule(TScanStep Step);

// A stored time or ID handed to the filter as a pseudo event. FilterStoredID gives -1 for a
// deleted ID; times are only rewritten.
void FilterStoredTime(int32_t& Time, TEventFilterProc FilterProc);
int32_t FilterStoredID(int32_t ID, TEventFilterProc FilterProc, int32_t PseudoTime = int32_t(0x80000001));
void FilterMarkerTimes(TTimeMarkerChan& Markers, TEventFilterProc FilterProc);

class TEventScan {
public:
    using TVisit = std::function<void(TEventFilterProc)>;

    explicit TEventScan(TScanLocking& Locking) : FLocking(Locking) {}

    // Sites of one step run in the order they were registered.
    void Register(TScanStep Step, std::string Name, TVisit Visit);

    void ScanAllRecChannels(TEventFilterProc FilterProc);
    // The same scan, with RunProc doing FilterProc's work over each channel's records at once;
    // stored times and ids still go through FilterProc.
    void ScanAllRecChannels(TEventFilterProc FilterProc, TEventRunFilterProc RunProc);
    // Every stored event, link, list entry and undo copy with an ID in FirstID..LastID goes.
    void DeleteEventIDsEverywhere(int32_t FirstID, int32_t LastID);
    bool IsScanning() const { return FScanCounter < 1; }
    // Changes as each scan begins.
    uint64_t Serial() const { return FSerial; }

    uint32_t ScanScope = NormalScanScope;

private:
    struct TSite {
        TScanStep Step;
        std::string Name;
        TVisit Visit;
    };
    bool InScope(TScanStep Step) const;

    TScanLocking& FLocking;
    std::vector<TSite> FSites; // sorted by step, registration order within a step
    int32_t FScanCounter = 1;
    uint64_t FSerial = 0;
};
