#include "engine/files/StateUpgradeFilters.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "engine/channels/EventControls.h"
#include "engine/channels/EventScan.h"
#include "engine/channels/RecChannel.h"
#include "engine/files/ProjectFormat.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/mixer/FXEventIDs.h"

namespace {

constexpr int32_t UpgradeMixerEnd = 0x3FFFFFFF;
constexpr int32_t UpgradeNoteLevelOffset = 23;
constexpr int32_t UpgradeNoRecChannel = 0;

// The record size of the channel being filtered; 0 outside a channel (stored ids, initial values).
int32_t FilteredEventSize()
{
    const TRecChannel* Chan = FilteredRecChannel();
    return Chan ? Chan->EventSize() : UpgradeNoRecChannel;
}

TRecEvent& UpgradeRecord(void* Event) { return *static_cast<TRecEvent*>(Event); }

// Ids change in every record; values only where the third field is one (controller events,
// initial values, stored ids), not a note's or clip's length.
bool HoldsValue(int32_t EventSize) { return EventSize == UpgradeNoRecChannel || EventSize == int32_t(sizeof(TRecEvent)); }

bool IsChannelParam(int32_t ID, int32_t Param) { return ID >= 0 && ID < 0x10000000 && (ID & 0xFFFF) == Param; }
bool IsChannelParamIn(int32_t ID, int32_t First, int32_t Last)
{
    return ID >= 0 && ID < 0x10000000 && (ID & 0xFFFF) >= First && (ID & 0xFFFF) <= Last;
}
bool IsMixerParamIn(int32_t ID, int32_t First, int32_t Last)
{
    return ID >= MixerEventIDBase && ID <= UpgradeMixerEnd && (ID & 0xFFFF) >= First && (ID & 0xFFFF) <= Last;
}
int32_t ScaledBy(int32_t Value, int64_t Mul) { return int32_t(int64_t(Value) * Mul); }

// Every note of an old file goes through this conversion.
const std::array<uint8_t, 256> OldCenteredLevels = [] {
    std::array<uint8_t, 256> Table{};
    for (int32_t A = 0; A < 256; ++A)
        Table[size_t(A)] = uint8_t(ConvertOldCentered(A));
    return Table;
}();

// The filters' bodies, given the record size once: a scan runs them all on each record.
[[gnu::always_inline]] inline void Upgrade322(void* Event, int32_t EventSize)
{
    if (EventSize == int32_t(sizeof(TNoteEvent))) {
        uint8_t* Level = static_cast<uint8_t*>(Event) + UpgradeNoteLevelOffset;
        *Level = OldCenteredLevels[*Level];
    }
    TRecEvent& E = UpgradeRecord(Event);
    if (IsChannelParam(E.ID, 3) && HoldsValue(EventSize))
        E.Value = int32_t(int64_t(E.Value) * 256 / 80);
}

[[gnu::always_inline]] inline void Upgrade331(void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (IsChannelParam(E.ID, 514) && HoldsValue(EventSize))
        E.Value = int32_t(int64_t(E.Value) * 10 - 1200);
}

[[gnu::always_inline]] inline void Upgrade352(void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (E.ID >= GlobalMainVol + 0x100 && E.ID <= GlobalMainVol + 0x104)
        E.ID = DeletedEventID;
    else if (IsChannelParam(E.ID, 274) || IsChannelParam(E.ID, 275)) {
        E.ID = WithItemID(E.ID, uint16_t(E.ItemID() - 272));
        if (HoldsValue(EventSize))
            E.Value = ScaledBy(E.Value, 2);
    } else if (IsChannelParam(E.ID, 292) || IsChannelParam(E.ID, 293))
        E.ID = DeletedEventID;
    else if (!HoldsValue(EventSize))
        return;
    else if (IsChannelParam(E.ID, 6))
        E.Value = TimeToLogKnob(E.Value);
    else if (IsChannelParam(E.ID, 9) || IsChannelParam(E.ID, 771))
        E.Value = std::clamp(TimeToLogKnob(E.Value), 450, 1447);
}

[[gnu::always_inline]] inline void Upgrade364(void* Event, int32_t)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (E.ID == 0x30000000)
        E.ID = 0x60000000;
    else if (E.ID >= 0x24400000 && E.ID <= 0x253FFFFF)
        E.ID += 0x0C000000;
}

[[gnu::always_inline]] inline void Upgrade365(void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (IsChannelParam(E.ID, 8) && HoldsValue(EventSize))
        E.Value = int32_t(uint32_t(E.Value) + 1);
}

[[gnu::always_inline]] inline void Upgrade535(void* Event, int32_t)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (IsMixerParamIn(E.ID, 8000, 8031))
        E.ID += 65;
    else if (IsMixerParamIn(E.ID, 8032, 0xFFFF))
        E.ID += 96;
}

[[gnu::always_inline]] inline void Upgrade537(void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    const bool ChannelLevel = IsChannelParamIn(E.ID, 0, 1) || IsChannelParamIn(E.ID, 16, 17) ||
                              IsChannelParamIn(E.ID, 512, 513);
    const bool MixerLevel = IsMixerParamIn(E.ID, 0x1F01, 0x1F01) || IsMixerParamIn(E.ID, 8000, 8129);
    if ((ChannelLevel || MixerLevel || E.ID == GlobalMainVol) && HoldsValue(EventSize))
        E.Value = ScaledBy(E.Value, 100);
}

[[gnu::always_inline]] inline void Upgrade850(void* Event, int32_t)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (E.ID >= 0x30400000 && E.ID <= 0x313FFFFF)
        E.ID += 0x08C00000;
    if (IsMixerParamIn(E.ID, 8065, 8127))
        E.ID += 35;
}

[[gnu::always_inline]] inline void Upgrade1010(void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (E.ID == GlobalTempo && HoldsValue(EventSize))
        E.Value = ScaledBy(E.Value, 1000);
}

[[gnu::always_inline]] inline void Upgrade1156(void* Event, int32_t)
{
    TRecEvent& E = UpgradeRecord(Event);
    if (IsChannelParamIn(E.ID, 8192, 16383))
        E.ID += 0x6000;
    else if (IsMixerParamIn(E.ID, 0, 7935))
        E.ID += 0x8000;
}

using TUpgradeBody = void (*)(void* Event, int32_t EventSize);

// In the order of UpgradeFilters.
constexpr TUpgradeBody UpgradeBodies[] = {Upgrade322, Upgrade331, Upgrade352, Upgrade364,  Upgrade365,
                                          Upgrade535, Upgrade537, Upgrade850, Upgrade1010, Upgrade1156};

template <size_t I> void UpgradeFilterProc(void* Event) { UpgradeBodies[I](Event, FilteredEventSize()); }

} // namespace

void UpgradeEventsTo322(void* Event) { UpgradeFilterProc<0>(Event); }
void UpgradeEventsTo331(void* Event) { UpgradeFilterProc<1>(Event); }
void UpgradeEventsTo352(void* Event) { UpgradeFilterProc<2>(Event); }
void UpgradeEventsTo364(void* Event) { UpgradeFilterProc<3>(Event); }
void UpgradeEventsTo365(void* Event) { UpgradeFilterProc<4>(Event); }
void UpgradeEventsTo535(void* Event) { UpgradeFilterProc<5>(Event); }
void UpgradeEventsTo537(void* Event) { UpgradeFilterProc<6>(Event); }
void UpgradeEventsTo850(void* Event) { UpgradeFilterProc<7>(Event); }
void UpgradeEventsTo1010(void* Event) { UpgradeFilterProc<8>(Event); }
void UpgradeEventsTo1156(void* Event) { UpgradeFilterProc<9>(Event); }

const TUpgradeFilter UpgradeFilters[10] = {
    {StateVersion(3, 2, 2), UpgradeEventsTo322, false},   {StateVersion(3, 3, 1), UpgradeEventsTo331, false},
    {StateVersion(3, 5, 2), UpgradeEventsTo352, false},   {StateVersion(3, 6, 4), UpgradeEventsTo364, false},
    {StateVersion(3, 6, 5), UpgradeEventsTo365, false},   {StateVersion(5, 3, 5), UpgradeEventsTo535, true},
    {StateVersion(5, 3, 7), UpgradeEventsTo537, true},    {StateVersion(8, 5, 0), UpgradeEventsTo850, true},
    {StateVersion(10, 1, 0), UpgradeEventsTo1010, false}, {StateVersion(11, 5, 6), UpgradeEventsTo1156, false},
};
static_assert(std::size(UpgradeFilters) == std::size(UpgradeBodies));

namespace {

bool UpgradeNeeded(const TUpgradeFilter& F, int32_t Version, int32_t First, int32_t Last)
{
    return F.Threshold >= First && F.Threshold <= Last && Version < F.Threshold;
}

} // namespace

void UpgradeInitValues(int32_t Version, int32_t First, int32_t Last, std::vector<TRecEvent>& InitValues)
{
    SetFilteredRecChannel(nullptr);
    for (const TUpgradeFilter& F : UpgradeFilters)
        if (F.InitValuesToo && UpgradeNeeded(F, Version, First, Last))
            for (TRecEvent& E : InitValues)
                F.Filter(&E);
    std::erase_if(InitValues, [](const TRecEvent& E) { return E.ID == DeletedEventID; });
}

namespace {

// The filters one scan applies (bit I: UpgradeFilters[I]), in table order: each sees the record
// as the one before left it, as if each had a scan of its own.
uint32_t UpgradeScanMask = 0;

template <size_t... I>
[[gnu::always_inline]] inline void ApplyUpgradeBodies(uint32_t Mask, void* Event, int32_t EventSize, std::index_sequence<I...>)
{
    ((Mask & (1u << I) ? UpgradeBodies[I](Event, EventSize) : void()), ...);
}

constexpr auto UpgradeBodyIndices = std::make_index_sequence<std::size(UpgradeBodies)>{};

void ApplyUpgradeScanFilters(void* Event)
{
    ApplyUpgradeBodies(UpgradeScanMask, Event, FilteredEventSize(), UpgradeBodyIndices);
}

// Inlined with a constant size, the bodies drop the tests that cannot hold for that kind.
[[gnu::always_inline]] inline void ApplyUpgradeBodiesToRun(uint32_t Mask, uint8_t* Events, int32_t Count,
                                                           int32_t EventSize)
{
    for (int32_t I = 0; I < Count; ++I)
        ApplyUpgradeBodies(Mask, Events + int64_t(I) * EventSize, EventSize, UpgradeBodyIndices);
}

void ApplyUpgradeScanFiltersToChannel(void* Events, int32_t Count, int32_t EventSize)
{
    // A local copy: stores through the records could alias the mask.
    const uint32_t Mask = UpgradeScanMask;
    auto* Bytes = static_cast<uint8_t*>(Events);
    if (EventSize == int32_t(sizeof(TRecEvent)))
        ApplyUpgradeBodiesToRun(Mask, Bytes, Count, int32_t(sizeof(TRecEvent)));
    else if (EventSize == int32_t(sizeof(TNoteEvent)))
        ApplyUpgradeBodiesToRun(Mask, Bytes, Count, int32_t(sizeof(TNoteEvent)));
    else
        ApplyUpgradeBodiesToRun(Mask, Bytes, Count, EventSize);
}

} // namespace

void RunUpgradeFilters(int32_t Version, int32_t First, int32_t Last, TEventScan& Scan,
                       std::vector<TRecEvent>& InitValues)
{
    UpgradeScanMask = 0;
    for (size_t I = 0; I < std::size(UpgradeFilters); ++I)
        if (UpgradeNeeded(UpgradeFilters[I], Version, First, Last))
            UpgradeScanMask |= 1u << I;
    // One scan for all of them: each scan also walks every record and stored id.
    if (UpgradeScanMask)
        Scan.ScanAllRecChannels(ApplyUpgradeScanFilters, ApplyUpgradeScanFiltersToChannel);
    UpgradeInitValues(Version, First, Last, InitValues);
}
