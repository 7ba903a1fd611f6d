/*
 * Runs the host's buffer switch inside a JACK client's process cycle. Init opens the client and
 * takes a snapshot of the physical ports; CreateBuffers registers one port of ours per requested
 * channel, and Start activates the client and connects them. From then on the server's threads
 * reach the host through the atomic FCallbacks pointer, which CreateBuffers sets and
 * DisposeBuffers clears. Teardown goes the other way: deactivate, unregister the ports, then close
 * the client.
 */
#include "platform/audio/JackASIODriver.h"

#include <jack/jack.h>

#include <cstring>

TJackASIODriver::TCallbackGuard TJackASIODriver::CallbackGuard = nullptr;

namespace {

constexpr const char* JackClientName = "Velvona";

// JACK returns null when no port matches, which gives an empty list here; otherwise the array is
// the caller's and goes back through jack_free.
std::vector<std::string> JackPhysicalPorts(jack_client_t* Client, unsigned long Flags)
{
    std::vector<std::string> Names;
    if (const char** List = jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, Flags | JackPortIsPhysical)) {
        for (const char** P = List; *P; ++P)
            Names.emplace_back(*P);
        jack_free(List);
    }
    return Names;
}

} // namespace

TJackASIODriver::~TJackASIODriver()
{
    DisposeBuffers();
    if (FClient)
        jack_client_close(FClient);
}

TASIOError TJackASIODriver::Init(void*)
{
    if (FClient)
        return ASE_OK;
    jack_status_t Status;
    // With JackNoStartServer a missing server is reported as ASE_NotPresent instead of being
    // launched.
    FClient = jack_client_open(JackClientName, JackNoStartServer, &Status);
    if (!FClient)
        return ASE_NotPresent;
    // Ours play into the server's playback ports and record from its capture ports.
    FPlayback = JackPhysicalPorts(FClient, JackPortIsInput);
    FCapture = JackPhysicalPorts(FClient, JackPortIsOutput);
    FRate = jack_get_sample_rate(FClient);
    FBufferSize = int32_t(jack_get_buffer_size(FClient));
    // JACK wants callbacks installed before the client is activated, which happens only in Start.
    jack_set_process_callback(FClient, Process, this);
    jack_set_buffer_size_callback(FClient, BufferSizeChanged, this);
    jack_set_sample_rate_callback(FClient, SampleRateChanged, this);
    jack_set_latency_callback(
        FClient, [](jack_latency_callback_mode_t, void* Self) { static_cast<TJackASIODriver*>(Self)->LatencyChanged(); }, this);
    return ASE_OK;
}

TASIOError TJackASIODriver::GetChannels(int32_t& NumInputs, int32_t& NumOutputs)
{
    if (!FClient)
        return ASE_NotPresent;
    NumInputs = int32_t(FCapture.size());
    NumOutputs = int32_t(FPlayback.size());
    return ASE_OK;
}

// Drops the client part and keeps at most 31 characters: "system:playback_1" becomes "playback_1".
// A name without a colon stays whole up to that length.
std::string TJackASIODriver::ShortName(const std::string& Port)
{
    const size_t Colon = Port.find(':');
    return (Colon == std::string::npos ? Port : Port.substr(Colon + 1)).substr(0, 31);
}

TASIOError TJackASIODriver::GetChannelInfo(TASIOChannelInfo& Info)
{
    const std::vector<std::string>& List = Ports(Info.isInput);
    if (!FClient || Info.channel < 0 || Info.channel >= int32_t(List.size()))
        return ASE_InvalidParameter;
    Info.name = ShortName(List[size_t(Info.channel)]);
    Info.vType = 19;  // 32-bit float, little-endian
    Info.channelGroup = 0;
    Info.isActive = false;
    for (const TEntry& E : FEntries)
        if (E.IsInput == Info.isInput && E.Physical == List[size_t(Info.channel)])
            Info.isActive = true;
    return ASE_OK;
}

TASIOError TJackASIODriver::GetClockSources(TASIOClockSource*, int32_t& Count)
{
    Count = 0;
    return ASE_OK;
}

TASIOError TJackASIODriver::SetClockSource(int32_t) { return ASE_NotPresent; }

// The server sets the rate, so only the current one is accepted and setting it changes nothing.
TASIOError TJackASIODriver::CanSampleRate(double Rate)
{
    return FClient && Rate == double(FRate.load()) ? ASE_OK : ASE_NoClock;
}

TASIOError TJackASIODriver::SetSampleRate(double Rate) { return CanSampleRate(Rate); }

TASIOError TJackASIODriver::GetSampleRate(double& Rate)
{
    if (!FClient)
        return ASE_NotPresent;
    Rate = FRate.load();
    return ASE_OK;
}

TASIOError TJackASIODriver::GetBufferSize(int32_t& Min, int32_t& Max, int32_t& Preferred, int32_t& Granularity)
{
    if (!FClient)
        return ASE_NotPresent;
    Min = Max = Preferred = int32_t(jack_get_buffer_size(FClient));
    Granularity = 0;
    return ASE_OK;
}

TASIOError TJackASIODriver::CreateBuffers(TASIOBufferInfo* Infos, int32_t Count, int32_t BufferSize,
                                          TASIOCallbacks* Callbacks)
{
    if (!FClient)
        return ASE_NotPresent;
    DisposeBuffers();
    // Read again, because the server may have changed its period since the host asked. From here
    // on FBufferSize is the length the cycles are checked against.
    FBufferSize = int32_t(jack_get_buffer_size(FClient));
    if (BufferSize != FBufferSize)
        return ASE_InvalidMode;
    FEntries.reserve(size_t(Count));
    for (int32_t I = 0; I < Count; ++I) {
        TASIOBufferInfo& Info = Infos[I];
        const std::vector<std::string>& List = Ports(Info.isInput);
        if (Info.channelNum < 0 || Info.channelNum >= int32_t(List.size())) {
            DisposeBuffers();
            return ASE_InvalidParameter;
        }
        const std::string& Physical = List[size_t(Info.channelNum)];
        // The direction is seen from our side: recording needs an input port of ours, fed by the
        // server's capture port, which is itself an output.
        jack_port_t* Port = jack_port_register(FClient, ShortName(Physical).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                               Info.isInput ? JackPortIsInput : JackPortIsOutput, 0);
        if (!Port) {
            DisposeBuffers();
            return ASE_NoMemory;
        }
        FEntries.push_back({Info.isInput, Physical, Port, std::vector<float>(2 * size_t(BufferSize))});
        // These point into the entry's own sample storage, which stays put until DisposeBuffers
        // clears the entries. Both halves share one block: for 256 samples the second starts at
        // float 256.
        Info.buffers[0] = FEntries.back().Halves.data();
        Info.buffers[1] = FEntries.back().Halves.data() + BufferSize;
    }
    FIndex = 0;
    FCallbacks = Callbacks;
    return ASE_OK;
}

TASIOError TJackASIODriver::DisposeBuffers()
{
    // Once the client is deactivated no process cycle runs, so the entries can be freed without a
    // lock.
    Stop();
    FCallbacks = nullptr;
    for (TEntry& E : FEntries)
        jack_port_unregister(FClient, E.Port);
    FEntries.clear();
    return ASE_OK;
}

TASIOError TJackASIODriver::GetLatencies(int32_t& Input, int32_t& Output)
{
    if (!FClient)
        return ASE_NotPresent;
    // The first port stands for its whole direction, with the upper end of its range; no port
    // gives 0.
    auto Latency = [this](const std::vector<std::string>& List, jack_latency_callback_mode_t Mode) {
        jack_latency_range_t Range{0, 0};
        if (!List.empty())
            if (jack_port_t* P = jack_port_by_name(FClient, List[0].c_str()))
                jack_port_get_latency_range(P, Mode, &Range);
        return int32_t(Range.max);
    };
    Input = Latency(FCapture, JackCaptureLatency);
    Output = Latency(FPlayback, JackPlaybackLatency);
    return ASE_OK;
}

TASIOError TJackASIODriver::GetSamplePosition(int64_t& SamplePosition, int64_t& SystemTimeNS)
{
    if (!FActive)
        return ASE_NotPresent;
    SamplePosition = FSamplePosition.load(std::memory_order_acquire);
    SystemTimeNS = FCycleTimeNS.load(std::memory_order_acquire);
    return ASE_OK;
}

TASIOError TJackASIODriver::Start()
{
    if (!FClient || FEntries.empty())
        return ASE_NotPresent;
    if (FActive)
        return ASE_OK;
    // Ports can be connected only while their client is active, so activation comes first.
    // Deactivating drops the connections, which is why each start makes them again.
    if (jack_activate(FClient) != 0)
        return ASE_HWMalfunction;
    FActive = true;
    for (const TEntry& E : FEntries) {
        const char* Ours = jack_port_name(E.Port);
        if (E.IsInput)
            jack_connect(FClient, E.Physical.c_str(), Ours);
        else
            jack_connect(FClient, Ours, E.Physical.c_str());
    }
    return ASE_OK;
}

TASIOError TJackASIODriver::Stop()
{
    if (FActive)
        jack_deactivate(FClient);
    FActive = false;
    return ASE_OK;
}

int TJackASIODriver::Process(uint32_t Frames, void* Arg)
{
    auto* D = static_cast<TJackASIODriver*>(Arg);
    // The guard passes on only one pointer, so the cycle's length travels in the object.
    D->FCycleFrames = Frames;
    if (!CallbackGuard) {
        D->RunCycle(Frames);
    } else {
        CallbackGuard([](void* Self) {
            auto* Driver = static_cast<TJackASIODriver*>(Self);
            Driver->RunCycle(Driver->FCycleFrames);
        }, D);
    }
    return 0;
}

void TJackASIODriver::RunCycle(uint32_t Frames)
{
    TASIOCallbacks* Host = FCallbacks.load(std::memory_order_acquire);
    // A cycle of another length than the buffers were made for plays silence until the host
    // has reopened the device for the new size.
    if (!Host || int32_t(Frames) != FBufferSize) {
        for (TEntry& E : FEntries)
            if (!E.IsInput)
                std::memset(jack_port_get_buffer(E.Port, Frames), 0, sizeof(float) * Frames);
        return;
    }
    const size_t Offset = size_t(FIndex) * Frames;
    for (TEntry& E : FEntries)
        if (E.IsInput)
            std::memcpy(E.Halves.data() + Offset, jack_port_get_buffer(E.Port, Frames), sizeof(float) * Frames);
    // Microseconds to nanoseconds. Stored before the switch, while the position advances after it,
    // so a host that asks during the switch gets the start of this cycle for both.
    FCycleTimeNS.store(int64_t(jack_get_time()) * 1000, std::memory_order_release);
    Host->bufferSwitch(FIndex, true);
    // The half just filled goes out in the same cycle, so the host has to finish it before
    // bufferSwitch returns.
    for (TEntry& E : FEntries)
        if (!E.IsInput)
            std::memcpy(jack_port_get_buffer(E.Port, Frames), E.Halves.data() + Offset, sizeof(float) * Frames);
    FSamplePosition.fetch_add(Frames, std::memory_order_acq_rel);
    FIndex ^= 1;
}

int TJackASIODriver::BufferSizeChanged(uint32_t Frames, void* Arg)
{
    auto* D = static_cast<TJackASIODriver*>(Arg);
    // FBufferSize stays as it was, so cycles of the new length play silence until CreateBuffers
    // runs again. With buffers of 256, a change to 512 is reported and a return to 256 is not.
    if (TASIOCallbacks* Host = D->FCallbacks.load(std::memory_order_acquire))
        if (int32_t(Frames) != D->FBufferSize)
            Host->asioMessage(kAsioBufferSizeChange, int32_t(Frames));
    return 0;
}

int TJackASIODriver::SampleRateChanged(uint32_t Rate, void* Arg)
{
    auto* D = static_cast<TJackASIODriver*>(Arg);
    // The exchange stores the new rate before the host hears of it and filters out reports that
    // repeat the known rate.
    if (D->FRate.exchange(Rate) == Rate)
        return 0;
    if (TASIOCallbacks* Host = D->FCallbacks.load(std::memory_order_acquire))
        Host->sampleRateDidChange(Rate);
    return 0;
}

void TJackASIODriver::LatencyChanged()
{
    if (TASIOCallbacks* Host = FCallbacks.load(std::memory_order_acquire))
        Host->asioMessage(kAsioLatenciesChanged, 0);
}
