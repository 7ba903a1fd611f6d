#include "engine/files/StateUpgradeFilters.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "engine/channels/EventControls.h"
#include "engine/channels/EventScan.h"
#include "engine/channels/RecChannel.h"
#include "engine/files/frame/ProjectFormat.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/channels/LogKnob.h"

namespace {

constexpr int32_t UpgradeMixerEnd = 0x3FFFFFFF;
constexpr int32_t UpgradeNoteLevelOffset = 23;
constexpr int32_t UpgradeNoRecChannel = 0;
constexpr int32_t UpgradePrefetchAhead = 1024; // bytes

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

// Every note of an old file goes through this conversion.
const std::array<uint8_t, 256> OldCenteredLevels = [] {
    std::array<uint8_t, 256> Table{};
    for (int32_t A = 0; A < 256; ++A)
        Table[size_t(A)] = uint8_t(ConvertOldCentered(A));
    return Table;
}();

// What a filter does to a value. Every filter decides by the record's id alone (and by whether
// its third field is a value): a step gives the new id and the value's conversion.
enum class TValueOp : uint8_t { None, Knob3, Knob514, Double, LogKnob, LogKnobLimited, PlusOne, Times100, Times1000 };

struct TIDStep {
    int32_t ID;
    TValueOp Op;
};

// The conversions that are a * v + b in 32-bit wrap-around, as the int64 products cast back
// to 32 bits are: a run of them composes into one.
bool AffineOp(TValueOp Op, uint32_t& Mul, uint32_t& Add)
{
    switch (Op) {
    case TValueOp::Knob514: Mul = 10; Add = uint32_t(-1200); return true;
    case TValueOp::Double: Mul = 2; Add = 0; return true;
    case TValueOp::PlusOne: Mul = 1; Add = 1; return true;
    case TValueOp::Times100: Mul = 100; Add = 0; return true;
    case TValueOp::Times1000: Mul = 1000; Add = 0; return true;
    default: return false;
    }
}

int32_t Affine(uint32_t Mul, uint32_t Add, int32_t Value) { return int32_t(Mul * uint32_t(Value) + Add); }

[[gnu::always_inline]] inline int32_t ConvertValue(TValueOp Op, int32_t Value)
{
    uint32_t Mul, Add;
    if (AffineOp(Op, Mul, Add))
        return Affine(Mul, Add, Value);
    switch (Op) {
    case TValueOp::Knob3: return int32_t(int64_t(Value) * 256 / 80);
    case TValueOp::LogKnob: return TimeToLogKnob(Value);
    case TValueOp::LogKnobLimited: return std::clamp(TimeToLogKnob(Value), 450, 1447);
    default: return Value;
    }
}

TIDStep Step322(int32_t ID, bool Value) { return {ID, IsChannelParam(ID, 3) && Value ? TValueOp::Knob3 : TValueOp::None}; }

TIDStep Step331(int32_t ID, bool Value)
{
    return {ID, IsChannelParam(ID, 514) && Value ? TValueOp::Knob514 : TValueOp::None};
}

TIDStep Step352(int32_t ID, bool Value)
{
    if (ID >= GlobalMainVol + 0x100 && ID <= GlobalMainVol + 0x104)
        return {DeletedEventID, TValueOp::None};
    if (IsChannelParam(ID, 274) || IsChannelParam(ID, 275))
        return {WithItemID(ID, uint16_t(ItemIDOf(ID) - 272)), Value ? TValueOp::Double : TValueOp::None};
    if (IsChannelParam(ID, 292) || IsChannelParam(ID, 293))
        return {DeletedEventID, TValueOp::None};
    if (Value && IsChannelParam(ID, 6))
        return {ID, TValueOp::LogKnob};
    if (Value && (IsChannelParam(ID, 9) || IsChannelParam(ID, 771)))
        return {ID, TValueOp::LogKnobLimited};
    return {ID, TValueOp::None};
}

TIDStep Step364(int32_t ID, bool)
{
    if (ID == 0x30000000)
        return {0x60000000, TValueOp::None};
    if (ID >= 0x24400000 && ID <= 0x253FFFFF)
        return {ID + 0x0C000000, TValueOp::None};
    return {ID, TValueOp::None};
}

TIDStep Step365(int32_t ID, bool Value) { return {ID, IsChannelParam(ID, 8) && Value ? TValueOp::PlusOne : TValueOp::None}; }

TIDStep Step535(int32_t ID, bool)
{
    if (IsMixerParamIn(ID, 8000, 8031))
        return {ID + 65, TValueOp::None};
    if (IsMixerParamIn(ID, 8032, 0xFFFF))
        return {ID + 96, TValueOp::None};
    return {ID, TValueOp::None};
}

TIDStep Step537(int32_t ID, bool Value)
{
    const bool ChannelLevel = IsChannelParamIn(ID, 0, 1) || IsChannelParamIn(ID, 16, 17) || IsChannelParamIn(ID, 512, 513);
    const bool MixerLevel = IsMixerParamIn(ID, 0x1F01, 0x1F01) || IsMixerParamIn(ID, 8000, 8129);
    return {ID, (ChannelLevel || MixerLevel || ID == GlobalMainVol) && Value ? TValueOp::Times100 : TValueOp::None};
}

TIDStep Step850(int32_t ID, bool)
{
    if (ID >= 0x30400000 && ID <= 0x313FFFFF)
        ID += 0x08C00000;
    if (IsMixerParamIn(ID, 8065, 8127))
        ID += 35;
    return {ID, TValueOp::None};
}

TIDStep Step1010(int32_t ID, bool Value) { return {ID, ID == GlobalTempo && Value ? TValueOp::Times1000 : TValueOp::None}; }

TIDStep Step1156(int32_t ID, bool)
{
    if (IsChannelParamIn(ID, 8192, 16383))
        return {ID + 0x6000, TValueOp::None};
    if (IsMixerParamIn(ID, 0, 7935))
        return {ID + 0x8000, TValueOp::None};
    return {ID, TValueOp::None};
}

using TUpgradeStep = TIDStep (*)(int32_t ID, bool Value);

// In the order of UpgradeFilters.
constexpr TUpgradeStep UpgradeSteps[] = {Step322, Step331, Step352, Step364,  Step365,
                                         Step535, Step537, Step850, Step1010, Step1156};
constexpr int32_t OldCentredLevelsFilter = 0; // 3.2.2 also converts a level byte of every note

// The filters of Mask, in table order, on one record: each sees it as the one before left it.
void ApplyUpgrades(uint32_t Mask, void* Event, int32_t EventSize)
{
    TRecEvent& E = UpgradeRecord(Event);
    const bool Value = HoldsValue(EventSize);
    for (size_t I = 0; I < std::size(UpgradeSteps); ++I)
        if (Mask & (1u << I)) {
            const TIDStep Step = UpgradeSteps[I](E.ID, Value);
            E.ID = Step.ID;
            E.Value = ConvertValue(Step.Op, E.Value);
        }
    if ((Mask & (1u << OldCentredLevelsFilter)) && EventSize == int32_t(sizeof(TNoteEvent))) {
        uint8_t* Level = static_cast<uint8_t*>(Event) + UpgradeNoteLevelOffset;
        *Level = OldCenteredLevels[*Level];
    }
}

template <size_t I> void UpgradeFilterProc(void* Event) { ApplyUpgrades(1u << I, Event, FilteredEventSize()); }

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
static_assert(std::size(UpgradeFilters) == std::size(UpgradeSteps));

bool NeedsUpgradeFilters(int32_t Version) { return Version < UpgradeFilters[std::size(UpgradeFilters) - 1].Threshold; }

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

void ApplyUpgradeScanFilters(void* Event) { ApplyUpgrades(UpgradeScanMask, Event, FilteredEventSize()); }

// What the filters of a mask make of one id: the final id and the value's conversions in order.
// Conversions that all compose into one multiply-add are done by it.
struct TIDUpgrade {
    int32_t FromID;
    int32_t ID;
    uint8_t OpCount;
    std::array<TValueOp, std::size(UpgradeSteps)> Ops;
    bool Affine;
    uint32_t Mul, Add;
};

TIDUpgrade PlanIDUpgrade(uint32_t Mask, int32_t ID, bool Value)
{
    TIDUpgrade U{ID, ID, 0, {}, true, 1, 0};
    for (size_t I = 0; I < std::size(UpgradeSteps); ++I)
        if (Mask & (1u << I)) {
            const TIDStep Step = UpgradeSteps[I](U.ID, Value);
            U.ID = Step.ID;
            if (Step.Op == TValueOp::None)
                continue;
            U.Ops[U.OpCount++] = Step.Op;
            uint32_t Mul = 1, Add = 0;
            U.Affine = U.Affine && AffineOp(Step.Op, Mul, Add);
            U.Mul *= Mul;
            U.Add = U.Add * Mul + Add;
        }
    return U;
}

[[gnu::always_inline]] inline int32_t UpgradeValue(const TIDUpgrade& U, int32_t Value)
{
    if (U.Affine)
        return Affine(U.Mul, U.Add, Value);
    for (int32_t Op = 0; Op < U.OpCount; ++Op)
        Value = ConvertValue(U.Ops[size_t(Op)], Value);
    return Value;
}

// A channel's records share a few ids: each id's upgrade is worked out once per run, and the
// records then only take its result.
class TIDUpgradePlans {
public:
    TIDUpgradePlans(uint32_t Mask, bool Value) : FMask(Mask), FValue(Value) {}

    // Searched among the last few ids, or worked out in place of the oldest.
    [[gnu::noinline]] const TIDUpgrade& Of(int32_t ID)
    {
        int32_t K = 0;
        while (K < FCount && FPlans[K].FromID != ID)
            ++K;
        if (K == FCount) {
            K = FCount < Remembered ? FCount++ : FNext++ % Remembered;
            FPlans[K] = PlanIDUpgrade(FMask, ID, FValue);
        }
        return FPlans[K];
    }

private:
    static constexpr int32_t Remembered = 8;
    uint32_t FMask;
    bool FValue;
    TIDUpgrade FPlans[Remembered];
    int32_t FCount = 0, FNext = 0;
};

[[gnu::always_inline]] inline void UpgradeRun(uint32_t Mask, uint8_t* Events, int32_t Count, int32_t EventSize)
{
    if (Count <= 0)
        return;
    const bool Value = HoldsValue(EventSize);
    const bool Levels = (Mask & (1u << OldCentredLevelsFilter)) && EventSize == int32_t(sizeof(TNoteEvent));
    TIDUpgradePlans Plans(Mask, Value);
    // The plans of the two ids met last: most records repeat one of them.
    const TIDUpgrade* Cur = &Plans.Of(UpgradeRecord(Events).ID);
    const TIDUpgrade* Alt = Cur;
    for (int32_t I = 0; I < Count; ++I) {
        uint8_t* Event = Events + int64_t(I) * EventSize;
        // Written while the file was read, the records have left the caches since: asked for
        // some lines ahead, they arrive while the records before them are converted.
        __builtin_prefetch(Event + UpgradePrefetchAhead, 1);
        TRecEvent& E = UpgradeRecord(Event);
        if (E.ID != Cur->FromID) {
            std::swap(Cur, Alt);
            if (E.ID != Cur->FromID)
                Cur = &Plans.Of(E.ID);
        }
        // Records left as they are stay clean in the cache.
        if (E.ID != Cur->ID)
            E.ID = Cur->ID;
        if (Value && Cur->OpCount > 0)
            E.Value = UpgradeValue(*Cur, E.Value);
        if (Levels) {
            uint8_t* Level = Event + UpgradeNoteLevelOffset;
            *Level = OldCenteredLevels[*Level];
        }
    }
}

void ApplyUpgradeScanFiltersToChannel(void* Events, int32_t Count, int32_t EventSize)
{
    // A local copy: stores through the records could alias the mask.
    const uint32_t Mask = UpgradeScanMask;
    auto* Bytes = static_cast<uint8_t*>(Events);
    // With a constant size, the run drops the tests that cannot hold for that kind.
    if (EventSize == int32_t(sizeof(TRecEvent)))
        UpgradeRun(Mask, Bytes, Count, int32_t(sizeof(TRecEvent)));
    else if (EventSize == int32_t(sizeof(TNoteEvent)))
        UpgradeRun(Mask, Bytes, Count, int32_t(sizeof(TNoteEvent)));
    else
        UpgradeRun(Mask, Bytes, Count, EventSize);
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
