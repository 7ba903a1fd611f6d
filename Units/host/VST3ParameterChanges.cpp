/*
 * Collects parameter changes in sorted storage reserved ahead. Add finds or takes a queue with
 * addParameterData and puts the point into it with addPoint; both search by halves and refuse once
 * their room is used up. Pool owns the queues for good, and List points at the ones in use. Swap
 * exchanges the roles of the two lists but empties neither, so old changes stay in the new gather
 * list until Clear is called on it.
 */
#include "Units/host/VST3ParameterChanges.h"

#include <algorithm>

namespace {

int32_t DecimalDigitCount(uint32_t Value)
{
    int32_t Count = 1;
    // Limit is 64 bits wide because a ten-digit Value takes it to 10000000000, past the 32-bit
    // range.
    for (uint64_t Limit = 10; Value >= Limit; Limit *= 10)
        ++Count;
    return Count;
}

// IDs have 1 to 10 digits, so the difference in length, used as the index, is at most 9.
constexpr uint64_t PowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

} // namespace

// The shorter text scaled to the longer one's length compares as the texts do; where they are
// then equal, the shorter is a prefix and sorts first.
bool ParamIDTextLess(ParamID A, ParamID B)
{
    const int32_t LA = DecimalDigitCount(A), LB = DecimalDigitCount(B);
    if (LA == LB)
        return A < B;
    // For 10 and 100, 10 is scaled to 100 and the equality counts as less, so the prefix sorts
    // first.
    if (LA < LB)
        return uint64_t(A) * PowersOfTen[LB - LA] <= B;
    // For 100 and 20, 100 is less than 200, so 100 sorts first; for 100 and 10 the scaled values
    // are equal and the answer is false.
    return A < uint64_t(B) * PowersOfTen[LA - LB];
}

tresult TVST3ParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    const TGUID Asked = TUIDToGUID(iid);
    if (Asked == IID_IParamValueQueue || Asked == IID_FUnknown) {
        addRef();
        *obj = static_cast<IParamValueQueue*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

tresult TVST3ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = List[size_t(index)].sampleOffset;
    value = List[size_t(index)].value;
    return kResultOk;
}

tresult TVST3ParamValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index)
{
    auto At = std::lower_bound(List.begin(), List.end(), sampleOffset,
                               [](const TVST3ParamPoint& P, int32_t Offset) { return P.sampleOffset < Offset; });
    index = int32_t(At - List.begin());
    // Replacing a value needs no room, so it works in a full queue too.
    if (At != List.end() && At->sampleOffset == sampleOffset) {
        At->value = value;
        return kResultOk;
    }
    if (List.size() == List.capacity()) {
        index = -1;
        return kResultFalse;
    }
    List.insert(At, {sampleOffset, value});
    return kResultOk;
}

void TVST3ParameterChanges::Reserve(size_t Queues, size_t SetPointRoom)
{
    if (SetPointRoom > PointRoom)
        for (auto& Q : Pool)
            Q->List.reserve(SetPointRoom);
    PointRoom = std::max(PointRoom, SetPointRoom);
    while (Pool.size() < Queues)
        Pool.push_back(std::make_unique<TVST3ParamValueQueue>(PointRoom));
    // With room for the whole pool, the insert in addParameterData does not reallocate.
    List.reserve(Pool.size());
}

tresult TVST3ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return AnswerOwnInterface(iid, IID_IParameterChanges, obj);
}

IParamValueQueue* TVST3ParameterChanges::getParameterData(int32_t index)
{
    return index < 0 || index >= getParameterCount() ? nullptr : List[size_t(index)];
}

IParamValueQueue* TVST3ParameterChanges::addParameterData(const ParamID& id, int32_t& index)
{
    // The search needs the order the inserts keep: 3, 20 and 100 stand as 100, 20, 3.
    auto At = std::lower_bound(List.begin(), List.end(), id,
                               [](const TVST3ParamValueQueue* Q, ParamID ID) { return ParamIDTextLess(Q->ID, ID); });
    index = int32_t(At - List.begin());
    if (At != List.end() && (*At)->ID == id)
        return *At;
    if (Used == Pool.size()) {
        index = -1;
        return nullptr;
    }
    // The first Used queues of Pool are the ones in List; Clear has emptied the others of points.
    TVST3ParamValueQueue* Q = Pool[Used++].get();
    Q->ID = id;
    Q->Owner = this;
    List.insert(At, Q);
    return Q;
}

void TVST3ParameterChanges::Clear()
{
    for (TVST3ParamValueQueue* Q : List) {
        Q->Owner = nullptr;
        // Clearing a vector keeps its capacity, so the reserved points remain for the next use.
        Q->List.clear();
    }
    List.clear();
    Used = 0;
}

TVST3ParamChangePair::TVST3ParamChangePair() : Lists{new TVST3ParameterChanges, new TVST3ParameterChanges} {}

TVST3ParamChangePair::~TVST3ParamChangePair()
{
    Lists[0]->release();
    Lists[1]->release();
}

void TVST3ParamChangePair::Reserve(size_t Queues, size_t PointRoom)
{
    TPICriticalSectionLock Hold(Lock);
    Lists[0]->Reserve(Queues, PointRoom);
    Lists[1]->Reserve(Queues, PointRoom);
}

void TVST3ParamChangePair::Add(ParamID ID, int32_t SampleOffset, ParamValue Value)
{
    TPICriticalSectionLock Hold(Lock);
    int32_t Index;
    // A change that finds no free queue or point is dropped without notice to the caller.
    if (IParamValueQueue* Q = GatherList().addParameterData(ID, Index))
        Q->addPoint(SampleOffset, Value, Index);
}

void TVST3ParamChangePair::Swap()
{
    TPICriticalSectionLock Hold(Lock);
    ProcessIndex = 1 - ProcessIndex;
}
