/*
 * Runs a filter over the registered sites in step order, under the lock that each step's rule
 * names. Lone times and IDs are wrapped in a temporary record, so the filter written for channel
 * events can judge them too. The ssFinish sites run in a second pass, after the locks are released
 * and IsScanning has turned false.
 */
#include "engine/channels/EventScan.h"

#include <algorithm>

#include "engine/channels/RecEvents.h"
#include "engine/channels/TimeMarkers.h"

namespace {

constexpr int32_t NoTimeID = 0x7FFFFFFF;

// Holds the lock of the steps being run, switching only when the next site needs another one.
class TScanLockSwitch {
public:
    explicit TScanLockSwitch(TScanLocking& Locking) : FLocking(Locking) {}
    ~TScanLockSwitch() { Switch(TScanLock::None); }
    TScanLockSwitch(const TScanLockSwitch&) = delete;
    TScanLockSwitch& operator=(const TScanLockSwitch&) = delete;

    void Switch(TScanLock Lock)
    {
        // Neighbouring steps with the same lock share one hold, so the mix routine can't get in
        // between them and see some sites filtered and others not.
        if (Lock == FHeld)
            return;
        if (FHeld != TScanLock::None)
            FLocking.Leave(FHeld);
        // The old lock is left before the new one is entered, so the switch doesn't hold both at
        // once.
        FHeld = Lock;
        if (FHeld != TScanLock::None)
            FLocking.Enter(FHeld);
    }

private:
    TScanLocking& FLocking;
    TScanLock FHeld = TScanLock::None;
};

// Pairs the run form with its filter for one scan. Unpaired, channels fall back to one call per
// record, which gives the same result.
class TEventRunFilterPairing {
public:
    TEventRunFilterPairing(TEventFilterProc FilterProc, TEventRunFilterProc RunProc)
    {
        SetEventRunFilter(FilterProc, RunProc);
    }
    ~TEventRunFilterPairing() { SetEventRunFilter(nullptr, nullptr); }
    TEventRunFilterPairing(const TEventRunFilterPairing&) = delete;
    TEventRunFilterPairing& operator=(const TEventRunFilterPairing&) = delete;
};

} // namespace

TScanStepRule ScanStepRule(TScanStep Step)
{
    switch (Step) {
    case ssPatterns:
        return {ScanProjectData, ScanSkipPatterns, TScanLock::Mixer};
    case ssPatternLengths:
        return {ScanProjectData, ScanSkipPatterns | ScanSkipPatternLengths, TScanLock::None};
    case ssUndoHistory:
        return {ScanUndoAndClipboards, 0, TScanLock::None};
    case ssRecentIDs:
        return {0, 0, TScanLock::None};
    case ssEditorWindows:
        return {ScanEditorWindows, 0, TScanLock::None};
    case ssFinish:
        return {ScanRefreshSongPos, 0, TScanLock::None};
    case ssGlideList:
        return {ScanProjectData, 0, TScanLock::Notes};
    default:
        // Depends on the step numbers: of the steps that get here, those up to ssControllerLinks
        // take the mixer lock, while ssTweakedIDs and ssEditorTimes run without one. A new step's
        // number therefore decides its lock.
        return {ScanProjectData, 0, Step <= ssControllerLinks ? TScanLock::Mixer : TScanLock::None};
    }
}

void FilterStoredTime(int32_t& Time, TEventFilterProc FilterProc)
{
    // A null channel tells the filter that this record doesn't come from one.
    SetFilteredRecChannel(nullptr);
    TRecEvent E{Time, NoTimeID, 0};
    FilterProc(&E);
    // Only the time is taken back, so a filter that marks the record deleted leaves the stored
    // time in place.
    Time = E.Time;
}

int32_t FilterStoredID(int32_t ID, TEventFilterProc FilterProc, int32_t PseudoTime)
{
    SetFilteredRecChannel(nullptr);
    // The default PseudoTime is the lowest time of the full range, so a standard filter with its
    // time range reset decides by the ID alone.
    TRecEvent E{PseudoTime, ID, 0};
    FilterProc(&E);
    return E.ID;
}

void FilterMarkerTimes(TTimeMarkerChan& Markers, TEventFilterProc FilterProc)
{
    for (TTimeMarker& M : Markers.Markers)
        FilterStoredTime(M.Time, FilterProc);
}

void TEventScan::Register(TScanStep Step, std::string Name, TVisit Visit)
{
    // Finds the place after the sites of the same step, which keeps registration order within it.
    const auto At = std::upper_bound(FSites.begin(), FSites.end(), Step,
                                     [](TScanStep S, const TSite& Site) { return S < Site.Step; });
    FSites.insert(At, TSite{Step, std::move(Name), std::move(Visit)});
}

bool TEventScan::InScope(TScanStep Step) const
{
    const TScanStepRule Rule = ScanStepRule(Step);
    // With NormalScanScope and ScanSkipPatterns set (0x3F), ssPatterns and ssPatternLengths are
    // left out and the other steps run.
    return (!Rule.NeedsScope || (ScanScope & Rule.NeedsScope)) && !(ScanScope & Rule.SkipScope);
}

void TEventScan::ScanAllRecChannels(TEventFilterProc FilterProc) { ScanAllRecChannels(FilterProc, nullptr); }

void TEventScan::ScanAllRecChannels(TEventFilterProc FilterProc, TEventRunFilterProc RunProc)
{
    const TEventRunFilterPairing Pairing(FilterProc, RunProc);
    ++FSerial;
    // Goes from 1 to 0, which makes IsScanning true while the sites are visited.
    --FScanCounter;
    {
        TScanLockSwitch Locks(FLocking);
        for (const TSite& Site : FSites)
            if (Site.Step != ssFinish && InScope(Site.Step)) {
                Locks.Switch(ScanStepRule(Site.Step).Lock);
                // A site may leave its last channel set; clearing it here keeps the next site's
                // filter calls from being taken for that channel's records.
                SetFilteredRecChannel(nullptr);
                Site.Visit(FilterProc);
            }
    }
    SetFilteredRecChannel(nullptr);
    ++FScanCounter;
    for (const TSite& Site : FSites)
        if (Site.Step == ssFinish && InScope(Site.Step))
            Site.Visit(FilterProc);
}

void TEventScan::DeleteEventIDsEverywhere(int32_t FirstID, int32_t LastID)
{
    SetEventFilterIDRange(FirstID, LastID);
    // The time range is shared and may still be narrowed by an earlier user, which would spare
    // events outside it.
    ResetEventFilterTimeRange();
    ScanAllRecChannels(StandardEventFilterA);
}
