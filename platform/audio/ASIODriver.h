#pragma once
// The multichannel callback driver: a device with any number of mono input and output channels
// that calls its host once per buffer half. The host creates buffers for the channels it uses
// (two halves each, at pointers that stay put until the buffers are disposed), fills the half
// it is called with, and answers the driver's messages. Implementations: JACK, and a fake that
// tests drive.
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TASIOError = int32_t;
constexpr TASIOError ASE_OK = 0;
constexpr TASIOError ASE_SUCCESS = 0x3f4847a0;
constexpr TASIOError ASE_NotPresent = -1000;
constexpr TASIOError ASE_HWMalfunction = -999;
constexpr TASIOError ASE_InvalidParameter = -998;
constexpr TASIOError ASE_InvalidMode = -997;
constexpr TASIOError ASE_NoClock = -995;
constexpr TASIOError ASE_NoMemory = -994;

// Driver messages and the selectors the host is asked about.
enum : int32_t {
    kAsioSelectorSupported = 1,
    kAsioEngineVersion = 2,
    kAsioResetRequest = 3,
    kAsioBufferSizeChange = 4,
    kAsioResyncRequest = 5,
    kAsioLatenciesChanged = 6,
    kAsioSupportsTimeInfo = 7,
    kAsioSupportsTimeCode = 8,
};

struct TASIOChannelInfo {
    int32_t channel = 0;  // set by the caller, with isInput
    bool isInput = false;
    bool isActive = false;
    int32_t channelGroup = 0;
    int32_t vType = 0;  // the sample type
    std::string name;   // at most 31 characters
};

struct TASIOBufferInfo {
    bool isInput = false;
    int32_t channelNum = 0;
    void* buffers[2] = {nullptr, nullptr};  // filled by CreateBuffers
};

struct TASIOClockSource {
    int32_t index = 0;
    int32_t associatedChannel = -1;
    int32_t associatedGroup = -1;
    bool isCurrentSource = false;
    std::string name;
};

enum : uint32_t { kSystemTimeValid = 1, kSamplePositionValid = 2 };

struct TASIOTimeInfo {
    double speed = 0;
    int64_t systemTime = 0;      // nanoseconds
    int64_t samplePosition = 0;
    double sampleRate = 0;
    uint32_t flags = 0;
};

struct TASIOTime {
    TASIOTimeInfo timeInfo;
};

// What the driver calls: bufferSwitch on its own thread once per half, the others from any
// of its threads. None of them may block for long.
class TASIOCallbacks {
public:
    virtual ~TASIOCallbacks() = default;
    virtual void bufferSwitch(int32_t Index, bool DirectProcess) = 0;
    virtual void sampleRateDidChange(double Rate) = 0;
    virtual int32_t asioMessage(int32_t Selector, int32_t Value) = 0;
    virtual TASIOTime* bufferSwitchTimeInfo(TASIOTime& Params, int32_t Index, bool DirectProcess) = 0;
};

class TASIODriver {
public:
    virtual ~TASIODriver() = default;
    // Negative: the device cannot be used.
    virtual TASIOError Init(void* SysHandle) = 0;
    virtual std::string GetDriverName() = 0;
    virtual int32_t GetDriverVersion() = 0;
    virtual TASIOError GetChannels(int32_t& NumInputs, int32_t& NumOutputs) = 0;
    virtual TASIOError GetChannelInfo(TASIOChannelInfo& Info) = 0;
    // Count: room in Sources on entry, sources filled on return.
    virtual TASIOError GetClockSources(TASIOClockSource* Sources, int32_t& Count) = 0;
    virtual TASIOError SetClockSource(int32_t Index) = 0;
    virtual TASIOError CanSampleRate(double Rate) = 0;
    virtual TASIOError SetSampleRate(double Rate) = 0;
    virtual TASIOError GetSampleRate(double& Rate) = 0;
    virtual TASIOError GetBufferSize(int32_t& Min, int32_t& Max, int32_t& Preferred, int32_t& Granularity) = 0;
    virtual TASIOError CreateBuffers(TASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize, TASIOCallbacks* Callbacks) = 0;
    virtual TASIOError DisposeBuffers() = 0;
    virtual TASIOError GetLatencies(int32_t& Input, int32_t& Output) = 0;
    virtual TASIOError GetSamplePosition(int64_t& SamplePosition, int64_t& SystemTimeNS) = 0;
    virtual TASIOError Start() = 0;
    virtual TASIOError Stop() = 0;
    virtual TASIOError OutputReady() = 0;
};

struct TAsioDriverDesc {
    TGUID id;
    std::string name;
    std::string path;
};
using TAsioDriverList = std::vector<TAsioDriverDesc>;

// Our JACK client in the driver role.
extern const TGUID JackASIODriverID;

// The drivers this machine offers.
void ListAsioDrivers(TAsioDriverList& List);
// nullptr when no driver has the id.
std::unique_ptr<TASIODriver> CreateASIODriver(const TGUID& Id);
