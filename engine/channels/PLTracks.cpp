/*
 * Holds the playlist tracks' settings and decides what live mode does with them: when a trigger
 * takes effect, where in a block play begins and which block follows. Two numberings are in use:
 * queued and playing blocks are stored with block and clip index packed into one number, while the
 * status, colour and name functions take the plain block index. Status codes are derived from the
 * stored numbers on each call. The functions that step a setting take the mixer lock themselves;
 * the others take none.
 */
#include "engine/channels/PLTracks.h"

#include <algorithm>

#include "Units/base/mt19937.h"
#include "platform/win/PICriticalSection.h"

const char16_t* const LiveLoopModeCaptions[LiveLoopModeCount] = {
    u"Остановка", u"Один удар", u"Марш && обернуть", u"Марш && остановка", u"Марш && стоп", u"Рандомный",
    u"Убрать рандомно"};
const char16_t* const LiveTrigModeCaptions[LiveTrigModeCount] = {u"Ретриггер", u"Удержание && стоп",
                                                                 u"Удержание && движение", u"Фиксатор"};
const char16_t* const LiveSnapCaptions[LiveSnapCount] = {u"Выкл",   u"1/4 доли", u"1/2 доли", u"1 доля",
                                                         u"2 доли", u"4 доли",   u"Авто"};
const char16_t* const LiveTrigQueueCaption = u"Очередь";
const char16_t* const LiveTrigTolCaption = u"Устойчивый";

namespace {

constexpr int32_t FirstShortTrack = 34; // tracks from here are not forced taller

enum TLiveLoopMode : int32_t {
    llStay,
    llOneShot,
    llMarchWrap,
    llMarchStay,
    llMarchStop,
    llRandom,
    llRandomOther,
};

// Setting values 1..5 snap to 1/4, 1/2, 1, 2 and 4 beats; 0 (and anything unknown) to nothing.
int32_t SnapUnit(int32_t Setting, int32_t TicksPerBeat)
{
    // Quarter beats per setting, multiplied before the division by 4 so that no fraction is lost
    // early: at 96 ticks per beat, setting 1 gives 24 and setting 5 gives 384.
    constexpr int32_t Factors[] = {0, 1, 2, 4, 8, 16};
    return Setting >= 0 && Setting < int32_t(std::size(Factors)) ? TicksPerBeat * Factors[Setting] / 4 : 0;
}

// The cast keeps the sign, so -1 (none) yields block -1 and matches no real block.
int32_t BlockPart(int32_t BlockNum) { return int16_t(BlockNum >> 16); }

void StepSetting(int32_t& Setting, int32_t Value, int32_t Count, TPICriticalSection& MixLock)
{
    TPICriticalSectionLock Lock(MixLock);
    // The second modulo handles steps below zero, as % keeps the sign in C++: setting 0 stepped by
    // -1 with 7 values gives -1, then 6.
    Setting = ((Value + Setting) % Count + Count) % Count;
}

} // namespace

// Leaves the drawing and layout fields, the trigger time, the blink and playing-time factors and
// LiveCtrlXY_Base as they are.
void TPLTrackInfo::Reset(int32_t TrackNum)
{
    Name.clear();
    Color = DefaultClipColor;
    IconIndex = 0;
    HeightScale = 1.0f;
    ForcedHeight = TrackNum < FirstShortTrack ? -1 : 1;
    Enabled = true;
    ClipLock = LinkToAbove = false;
    LiveLoopMode = llStay;
    LiveTrigMode = 0;
    LiveTrigSnap = 5;
    LiveTrigQueue = 0;
    LiveTrigTol = 1;
    LivePosSnap = 0;
    Activity.Reset();
    LiveBlockNum = LiveLPBlockNum = LivePlayingBlockNum = -1;
    LivePlayingBlockPos = LivePlayingBlockStartTime = LivePlayingBlockPlayingTime = -1;
    LiveClearLastTime = NoLiveClearTime;
    LiveBlockT.clear();
    LiveCtrlXY.fill(LiveCtrlCentre);
}

bool TPLTrackInfo::IsLiveDefault() const
{
    return LiveLoopMode == llStay && LiveTrigMode == 0 && LiveTrigSnap == 5 && LiveTrigQueue == 0 &&
           LiveTrigTol == 1 && LivePosSnap == 0;
}

bool TPLTrackInfo::IsDefault() const
{
    return Name.empty() && Color == DefaultClipColor && IconIndex == 0 && HeightScale == 1.0f && ForcedHeight == 1 &&
           Enabled && !ClipLock && !LinkToAbove && IsLiveDefault();
}

void TPLTrackInfo::IncLiveLoopMode(int32_t Value, TPICriticalSection& MixLock)
{
    StepSetting(LiveLoopMode, Value, LiveLoopModeCount, MixLock);
}

void TPLTrackInfo::IncLiveTrigMode(int32_t Value, TPICriticalSection& MixLock)
{
    StepSetting(LiveTrigMode, Value, LiveTrigModeCount, MixLock);
}

void TPLTrackInfo::IncLiveTrigSnap(int32_t Value, TPICriticalSection& MixLock)
{
    StepSetting(LiveTrigSnap, Value, LiveSnapCount, MixLock);
}

void TPLTrackInfo::IncLivePosSnap(int32_t Value, TPICriticalSection& MixLock)
{
    StepSetting(LivePosSnap, Value, LiveSnapCount, MixLock);
}

// With a unit of 96, a trigger at 100 becomes 195 and is cut to 192. With the tolerance switch on
// and TolTime 10 it becomes 185 and is cut to 96, so the result can lie before Time.
int32_t TPLTrackInfo::SnapTime(int32_t SnapMode, int32_t Time, int32_t Length, int32_t TolTime,
                               const TLiveTimeBase& Base) const
{
    if (SnapMode >= 2)
        return Time;
    int32_t Unit;
    if (SnapMode == 1)
        Unit = Base.GlobalSnapTicks;
    else if (LiveTrigSnap == LiveSnapAuto)
        Unit = std::min(Base.TicksPerBeat * 4, Length);
    else
        Unit = SnapUnit(LiveTrigSnap, Base.TicksPerBeat);
    // Every time is a multiple of 1 already, and a unit of 0 would divide by zero below.
    if (Unit <= 1)
        return Time;
    // Rounded up to the next multiple, where a trigger up to TolTime late takes the previous one.
    int32_t T = Time + Unit - 1;
    if (LiveTrigTol > 0)
        T -= std::min(TolTime, Unit);
    return T - T % Unit;
}

int32_t TPLTrackInfo::SnapPos(int32_t Time, int32_t Length, int32_t TicksPerBeat) const
{
    // Auto joins the block where it would be had it looped since time 0.
    if (LivePosSnap == LiveSnapAuto)
        return Length > 0 ? Time % Length : 0;
    const int32_t Unit = SnapUnit(LivePosSnap, TicksPerBeat);
    // Play begins as far into the block as Time is past the last snap point, never beyond its end:
    // unit 96 and Time 500 start 20 ticks in. Without a snap unit the block starts at its
    // beginning.
    return Unit > 0 ? std::min(Time % Unit, Length) : 0;
}

// BlockNum is the packed form. The pointer goes into the track's own vectors, so it is good only
// until LiveBlockT changes.
const TPLEvent* TPLTrackInfo::GetLiveEvent(int32_t BlockNum) const
{
    if (BlockNum < 0)
        return nullptr;
    const size_t Block = size_t(BlockNum >> 16), Clip = size_t(BlockNum & 0xFFFF);
    if (Block >= LiveBlockT.size() || Clip >= LiveBlockT[Block].Events.size())
        return nullptr;
    return &LiveBlockT[Block].Events[Clip];
}

int32_t TPLTrackInfo::NextBlockNum(int32_t BlockNum) const
{
    if (LiveLoopMode == llOneShot)
        return -1;
    // Stay mode repeats the block, and so does any value outside the known modes.
    if (LiveLoopMode < llMarchWrap || LiveLoopMode > llRandomOther)
        return BlockNum;
    const TPLEvent* Current = GetLiveEvent(BlockNum);
    if (!Current)
        return BlockNum;
    // Only blocks whose clip at the same index has the current clip's group number are candidates;
    // the low word of BlockNum is carried along unchanged.
    const uint16_t Group = Current->GroupNum;
    const int32_t Blocks = int32_t(LiveBlockT.size());
    const auto SameGroup = [&](int32_t Candidate) {
        const TPLEvent* E = GetLiveEvent(Candidate);
        return E && E->GroupNum == Group;
    };

    // The march modes look to the right for the next candidate. With 4 blocks, 0x30001 steps to
    // 0x40001, which is past the end: wrap mode turns it into 0x00001, the stay mode repeats the
    // current block and the stop mode ends play.
    if (LiveLoopMode <= llMarchStop) {
        int32_t Candidate = BlockNum;
        // As many steps as there are blocks lead a wrapping search back to its start, which is in
        // its own group, so the loop ends on a valid block.
        for (int32_t I = 0; I < Blocks; ++I) {
            Candidate += LiveBlockStep;
            if ((Candidate >> 16) >= Blocks) {
                if (LiveLoopMode == llMarchStay)
                    return BlockNum;
                if (LiveLoopMode == llMarchStop)
                    return -1;
                Candidate -= Blocks * LiveBlockStep;
            }
            if (SameGroup(Candidate))
                break;
        }
        return Candidate;
    }

    const int32_t Clip = BlockNum & 0xFFFF;
    const auto Qualifies = [&](int32_t Block) {
        return (LiveLoopMode == llRandom || Block != BlockNum >> 16) && SameGroup(Block * LiveBlockStep | Clip);
    };
    // Candidates are counted first, so that a single draw from the generator gives each of them
    // the same chance.
    int32_t Count = 0;
    for (int32_t B = 0; B < Blocks; ++B)
        Count += Qualifies(B);
    // Happens only when the current block is excluded and no other shares its group; it then
    // repeats.
    if (Count == 0)
        return BlockNum;
    int32_t R = GlobalRandom().Random(Count);
    // R counts down on candidates only, as && skips the decrement for the rest: with blocks 0, 2
    // and 5 qualifying, R = 1 picks block 2.
    for (int32_t B = 0; B < Blocks; ++B)
        if (Qualifies(B) && R-- == 0)
            return B * LiveBlockStep | Clip;
    return BlockNum;
}

void TPLTrackInfo::LiveSetPlayingBlockNum(int32_t SetBlockNum, int32_t SetTime, int32_t MixTick)
{
    LivePlayingBlockTrigTime = MixTick;
    LivePlayingBlockStartTime = SetTime;
    LivePlayingBlockNum = SetBlockNum;
}

// Reads the playing clip's own Time, not the stored LivePlayingBlockPos; -1 when nothing valid is
// playing.
int32_t TPLTrackInfo::LiveGetPlayingBlockPos() const
{
    const TPLEvent* E = GetLiveEvent(LivePlayingBlockNum);
    return E ? E->Time : -1;
}

// Takes a plain block index, unlike GetLiveEvent: a packed number passed here would fall outside
// the array.
const TPLEvent* TPLTrackInfo::FirstClip(int32_t BlockNum) const
{
    if (BlockNum < 0 || size_t(BlockNum) >= LiveBlockT.size() || LiveBlockT[size_t(BlockNum)].Events.empty())
        return nullptr;
    return &LiveBlockT[size_t(BlockNum)].Events.front();
}

int32_t TPLTrackInfo::LiveGetBlockStatus(int32_t BlockNum) const
{
    return (FirstClip(BlockNum) ? 1 : 0) | (BlockPart(LiveBlockNum) == BlockNum ? 2 : 0) |
           (BlockPart(LivePlayingBlockNum) == BlockNum ? 4 : 0);
}

int32_t TPLTrackInfo::LiveGetBlockStatus_Simple(int32_t BlockNum) const
{
    const int32_t Status = LiveGetBlockStatus(BlockNum);
    // Playing wins over queued: status 5 or 7 gives 2, while 2 or 3 gives 3.
    return Status >= 4 ? 2 : Status >= 2 ? 3 : Status;
}

int32_t TPLTrackInfo::LiveGetBlockStatus_Simplest(int32_t BlockNum) const
{
    return std::min(LiveGetBlockStatus(BlockNum), 2);
}

int32_t TPLTrackInfo::LiveGetStatus() const
{
    return (LiveBlockT.empty() ? 0 : 1) | (LiveBlockNum >= 0 ? 2 : 0) | (LivePlayingBlockNum >= 0 ? 4 : 0);
}

int32_t TPLTrackInfo::LiveGetStatus_Simple() const
{
    const int32_t Status = LiveGetStatus();
    if (!(Status & 1))
        return 0;
    // Here queued wins over playing, the reverse of the block codes: status 3 or 7 gives 1.
    return Status == 1 ? 2 : Status == 5 ? 3 : 1;
}

int32_t TPLTrackInfo::LiveGetBlockColor(int32_t BlockNum, TPLClipLook& Look) const
{
    const TPLEvent* Clip = FirstClip(BlockNum);
    return Clip ? Look.PLClipColor(*Clip) : Color;
}

std::u16string TPLTrackInfo::LiveGetBlockName(int32_t BlockNum, TPLClipLook& Look) const
{
    if (const TPLEvent* Clip = FirstClip(BlockNum))
        return Look.PLClipName(*Clip);
    // A negative index asks for the track's own name; an empty block has none.
    return BlockNum < 0 ? Name : std::u16string();
}

TPLTrackTable::TPLTrackTable()
{
    // Record 0 is no track and keeps its member defaults.
    for (int32_t N = 1; N <= LastPLTrack; ++N)
        (*this)[size_t(N)].Reset(N);
}

bool IsPLTrackDefault(const TPLTrackTable& Table, int32_t TrackNum) { return Table[size_t(TrackNum)].IsDefault(); }

bool IsPLTrackLiveDefault(const TPLTrackTable& Table, int32_t TrackNum)
{
    return Table[size_t(TrackNum)].IsLiveDefault();
}

void ResetLiveBlockNums(TPLTrackTable& Table)
{
    for (TPLTrackInfo& Track : Table)
        Track.LiveBlockNum = Track.LiveLPBlockNum = Track.LivePlayingBlockNum = -1;
}

int32_t GetLiveRectState(const TPLTrackTable& Table, const TLiveRect& Rect)
{
    int32_t Result = 0;
    for (int32_t N = std::max(Rect.Top, 1); N <= std::min(Rect.Bottom, LastPLTrack); ++N) {
        const TPLTrackInfo& Track = Table[size_t(N)];
        // Blocks beyond the track's array are empty.
        const int32_t Right = std::min(Rect.Right, int32_t(Track.LiveBlockT.size()) - 1);
        for (int32_t B = std::max(Rect.Left, 0); B <= Right; ++B) {
            const int32_t State = Track.LiveGetBlockStatus_Simplest(B);
            Result = std::max(Result, State);
            // 2 is the highest code, so the rest of this track's blocks cannot raise the result.
            if (State > 1)
                break;
        }
    }
    return Result;
}
