#pragma once
// The parameter changes handed to a VST3 processor, or taken from it, for one block: a list
// of value queues, one per parameter, kept in the order of the IDs' decimal texts, each queue
// holding its points in ascending order of sample offset. Queues and points come from a pool
// reserved ahead (Reserve), so the audio thread neither allocates nor frees: a change past the
// reserve is refused. A pair of such lists lets writers gather the next block's changes while
// the plugin reads this block's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3ProcessIntf.h"
#include "platform/win/PICriticalSection.h"

class TVST3ParameterChanges;

struct TVST3ParamPoint {
    int32_t sampleOffset;
    ParamValue value;
};

// Whether ID A's decimal text sorts before B's ("100" before "20").
bool ParamIDTextLess(ParamID A, ParamID B);

class TVST3ParamValueQueue final : public IParamValueQueue {
public:
    explicit TVST3ParamValueQueue(size_t PointRoom) { List.reserve(PointRoom); }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return ++InstanceCount; }
    // The pool that made the queue frees it, whatever a plugin's references say.
    uint32_t release() override { return --InstanceCount; }
    ParamID getParameterId() override { return ID; }
    int32_t getPointCount() override { return int32_t(List.size()); }
    tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) override;
    // A second point at one offset replaces the first one's value.
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) override;

    ParamID ID = 0;
    std::vector<TVST3ParamPoint> List;
    TVST3ParameterChanges* Owner = nullptr;

private:
    std::atomic<uint32_t> InstanceCount{1};
};

class TVST3ParameterChanges : public TVST3HostObject<IParameterChanges> {
public:
    TVST3ParameterChanges() : TVST3HostObject(1) {}

    // Room for Queues parameters of PointRoom points each; never while the list is in use
    // on the audio thread.
    void Reserve(size_t Queues, size_t PointRoom);

    tresult queryInterface(const TUID iid, void** obj) override;
    int32_t getParameterCount() override { return int32_t(List.size()); }
    IParamValueQueue* getParameterData(int32_t index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override;
    // Detaches every queue and gives it back to the pool.
    void Clear();

    TVST3ParamValueQueue* Queue(int32_t Index) const { return List[size_t(Index)]; }

private:
    std::vector<TVST3ParamValueQueue*> List;
    std::vector<std::unique_ptr<TVST3ParamValueQueue>> Pool;
    size_t PointRoom = 0;
    size_t Used = 0;
};

class TVST3ParamChangePair {
public:
    TVST3ParamChangePair();
    ~TVST3ParamChangePair();
    TVST3ParamChangePair(const TVST3ParamChangePair&) = delete;
    TVST3ParamChangePair& operator=(const TVST3ParamChangePair&) = delete;

    void Reserve(size_t Queues, size_t PointRoom);
    // One point into the gather list, under the lock.
    void Add(ParamID ID, int32_t SampleOffset, ParamValue Value);
    // The gather list becomes the one handed to the plugin, and the other one the gather list.
    void Swap();

    TVST3ParameterChanges& ProcessList() { return *Lists[ProcessIndex]; }
    // Only under Lock.
    TVST3ParameterChanges& GatherList() { return *Lists[1 - ProcessIndex]; }
    TPICriticalSection Lock;

private:
    TVST3ParameterChanges* Lists[2];
    int32_t ProcessIndex = 0;
};
