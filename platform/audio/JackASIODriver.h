#pragma once
// The callback driver on a JACK server: one channel per physical playback and capture port,
// named after it and connected to it at Start; every channel holds 32-bit floats. The server's
// process callback is the buffer switch: capture ports are copied into the half of the cycle,
// the host fills it, and the playback half is copied out. The server's rate and buffer size
// stand; their changes reach the host as messages. The process callback neither locks nor
// allocates.
#include "platform/audio/ASIODriver.h"

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class TJackASIODriver : public TASIODriver {
public:
    TJackASIODriver() = default;
    ~TJackASIODriver() override;

    TASIOError Init(void* SysHandle) override;
    std::string GetDriverName() override { return "JACK"; }
    int32_t GetDriverVersion() override { return 1; }
    TASIOError GetChannels(int32_t& NumInputs, int32_t& NumOutputs) override;
    TASIOError GetChannelInfo(TASIOChannelInfo& Info) override;
    TASIOError GetClockSources(TASIOClockSource* Sources, int32_t& Count) override;
    TASIOError SetClockSource(int32_t Index) override;
    TASIOError CanSampleRate(double Rate) override;
    TASIOError SetSampleRate(double Rate) override;
    TASIOError GetSampleRate(double& Rate) override;
    TASIOError GetBufferSize(int32_t& Min, int32_t& Max, int32_t& Preferred, int32_t& Granularity) override;
    TASIOError CreateBuffers(TASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize, TASIOCallbacks* Callbacks) override;
    TASIOError DisposeBuffers() override;
    TASIOError GetLatencies(int32_t& Input, int32_t& Output) override;
    TASIOError GetSamplePosition(int64_t& SamplePosition, int64_t& SystemTimeNS) override;
    TASIOError Start() override;
    TASIOError Stop() override;
    TASIOError OutputReady() override { return ASE_OK; }

    // Test builds run each process callback inside Guard, so that the real-time trap watches it.
    using TCallbackGuard = void (*)(void (*Run)(void* Arg), void* Arg);
    static TCallbackGuard CallbackGuard;

private:
    struct TEntry {
        bool IsInput;
        std::string Physical;  // the server's port it connects to
        jack_port_t* Port;
        std::vector<float> Halves;  // two halves of BufferSize samples
    };
    static int Process(uint32_t Frames, void* Arg);
    static int BufferSizeChanged(uint32_t Frames, void* Arg);
    static int SampleRateChanged(uint32_t Rate, void* Arg);
    void LatencyChanged();
    void RunCycle(uint32_t Frames);
    static std::string ShortName(const std::string& Port);
    const std::vector<std::string>& Ports(bool Input) const { return Input ? FCapture : FPlayback; }

    jack_client_t* FClient = nullptr;
    std::vector<std::string> FPlayback, FCapture;  // physical ports, in the server's order
    std::vector<TEntry> FEntries;
    std::atomic<int32_t> FBufferSize{0};  // the buffers' length; the server's threads compare with it
    bool FActive = false;
    int32_t FIndex = 0;
    std::atomic<TASIOCallbacks*> FCallbacks{nullptr};
    std::atomic<uint32_t> FRate{0};
    std::atomic<int64_t> FSamplePosition{0}, FCycleTimeNS{0};
    uint32_t FCycleFrames = 0;
};
