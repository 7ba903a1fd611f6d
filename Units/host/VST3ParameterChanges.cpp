#include "Units/host/VST3ParameterChanges.h"

#include <algorithm>
#include <cstring>

namespace {

// The digits of Value, most significant first, into Digits; answers their count.
int32_t DecimalDigits(uint32_t Value, char (&Digits)[10])
{
    char Reversed[10];
    int32_t Count = 0;
    do {
        Reversed[Count++] = char('0' + Value % 10);
        Value /= 10;
    } while (Value);
    for (int32_t I = 0; I < Count; ++I)
        Digits[I] = Reversed[Count - 1 - I];
    return Count;
}

} // namespace

bool ParamIDTextLess(ParamID A, ParamID B)
{
    char DA[10], DB[10];
    const int32_t LA = DecimalDigits(A, DA), LB = DecimalDigits(B, DB);
    const int32_t Common = std::min(LA, LB);
    const int Order = std::memcmp(DA, DB, size_t(Common));
    return Order < 0 || (Order == 0 && LA < LB);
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
    auto At = std::lower_bound(List.begin(), List.end(), id,
                               [](const TVST3ParamValueQueue* Q, ParamID ID) { return ParamIDTextLess(Q->ID, ID); });
    index = int32_t(At - List.begin());
    if (At != List.end() && (*At)->ID == id)
        return *At;
    if (Used == Pool.size()) {
        index = -1;
        return nullptr;
    }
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
    if (IParamValueQueue* Q = GatherList().addParameterData(ID, Index))
        Q->addPoint(SampleOffset, Value, Index);
}

void TVST3ParamChangePair::Swap()
{
    TPICriticalSectionLock Hold(Lock);
    ProcessIndex = 1 - ProcessIndex;
}
