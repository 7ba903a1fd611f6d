#pragma once
// A callback driver without hardware, for tests: channels of any count and sample type, calls
// that fail on demand, a buffer switch the test drives, and driver messages the test sends.
#include "platform/audio/ASIODriver.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct TFakeASIOChannel {
    std::string Name;
    int32_t Type = 19;
    int32_t Group = 0;
};

struct TFakeASIOSetup {
    std::vector<TFakeASIOChannel> Outputs, Inputs;
    std::vector<TASIOClockSource> ClockSources;
    double SampleRate = 44100;
    // A rate other than SampleRate is refused with this.
    TASIOError RateRefusal = ASE_NoClock;
    int32_t PreferredSize = 256;
    int32_t InputLatency = 0, OutputLatency = 0;
    TASIOError InitResult = ASE_OK;
    TASIOError CreateBuffersResult = ASE_OK;
    bool ThrowOnChannelInfo = false;
    std::string Name = "Fake driver";
    int32_t Version = 3;
};

class TFakeASIODriver : public TASIODriver {
public:
    explicit TFakeASIODriver(TFakeASIOSetup Setup) : Setup(std::move(Setup)) {}

    TASIOError Init(void*) override { return Setup.InitResult; }
    std::string GetDriverName() override { return Setup.Name; }
    int32_t GetDriverVersion() override { return Setup.Version; }
    TASIOError GetChannels(int32_t& NumInputs, int32_t& NumOutputs) override;
    TASIOError GetChannelInfo(TASIOChannelInfo& Info) override;
    TASIOError GetClockSources(TASIOClockSource* Sources, int32_t& Count) override;
    TASIOError SetClockSource(int32_t Index) override;
    TASIOError CanSampleRate(double Rate) override { return Rate == Setup.SampleRate ? ASE_OK : Setup.RateRefusal; }
    TASIOError SetSampleRate(double Rate) override { return CanSampleRate(Rate); }
    TASIOError GetSampleRate(double& Rate) override;
    TASIOError GetBufferSize(int32_t& Min, int32_t& Max, int32_t& Preferred, int32_t& Granularity) override;
    TASIOError CreateBuffers(TASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize, TASIOCallbacks* Callbacks) override;
    TASIOError DisposeBuffers() override;
    TASIOError GetLatencies(int32_t& Input, int32_t& Output) override;
    TASIOError GetSamplePosition(int64_t& SamplePosition, int64_t& SystemTimeNS) override;
    TASIOError Start() override;
    TASIOError Stop() override;
    TASIOError OutputReady() override;

    // The buffer switch of the next half (on the caller's thread); false while not started.
    bool Switch();
    int32_t SendMessage(int32_t Selector, int32_t Value);
    void ChangeSampleRate(double Rate);
    // The half Index of buffer entry Entry, as created.
    uint8_t* Half(int32_t Entry, int32_t Index) { return static_cast<uint8_t*>(Created[size_t(Entry)].buffers[Index]); }
    int32_t LastIndex() const { return 1 - FNextIndex; }

    TFakeASIOSetup Setup;
    std::vector<TASIOBufferInfo> Created;
    int32_t BufferSize = 0;
    int32_t CurrentClock = -1;
    std::atomic<bool> Running{false};
    std::atomic<int32_t> OutputReadyCount{0};
    std::atomic<int32_t> Switches{0};

private:
    const TFakeASIOChannel* Channel(bool Input, int32_t Index) const;

    std::vector<std::vector<uint8_t>> FMemory;
    TASIOCallbacks* FCallbacks = nullptr;
    int32_t FNextIndex = 0;
    std::atomic<int64_t> FSamplePosition{0};
};
