/*
 * Simulates a callback driver from the settings in Setup, with the test standing in for the
 * hardware clock. CreateBuffers allocates two halves per requested channel and keeps the host's
 * callbacks; after Start, each Switch hands the next half to the host. Disposing drops buffers and
 * callbacks together, so later switches return false and messages return 0.
 */
#include "platform/audio/FakeASIODriver.h"

#include "platform/audio/ASIOSampleTypes.h"

#include <algorithm>
#include <stdexcept>

// Null for an index outside the list. The pointer leads into Setup, so it holds only until those
// lists change.
const TFakeASIOChannel* TFakeASIODriver::Channel(bool Input, int32_t Index) const
{
    const std::vector<TFakeASIOChannel>& List = Input ? Setup.Inputs : Setup.Outputs;
    return Index >= 0 && Index < int32_t(List.size()) ? &List[size_t(Index)] : nullptr;
}

TASIOError TFakeASIODriver::GetChannels(int32_t& NumInputs, int32_t& NumOutputs)
{
    NumInputs = int32_t(Setup.Inputs.size());
    NumOutputs = int32_t(Setup.Outputs.size());
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetChannelInfo(TASIOChannelInfo& Info)
{
    if (Setup.ThrowOnChannelInfo)
        throw std::runtime_error("the fake driver broke");
    const TFakeASIOChannel* C = Channel(Info.isInput, Info.channel);
    if (!C)
        return ASE_InvalidParameter;
    Info.name = C->Name;
    Info.vType = C->Type;
    Info.channelGroup = C->Group;
    Info.isActive = false;
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetClockSources(TASIOClockSource* Sources, int32_t& Count)
{
    // Count comes in as the room in Sources and goes out as the number copied.
    Count = std::min(Count, int32_t(Setup.ClockSources.size()));
    std::copy_n(Setup.ClockSources.begin(), Count, Sources);
    return ASE_OK;
}

TASIOError TFakeASIODriver::SetClockSource(int32_t Index)
{
    CurrentClock = Index;
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetSampleRate(double& Rate)
{
    Rate = Setup.SampleRate;
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetBufferSize(int32_t& Min, int32_t& Max, int32_t& Preferred, int32_t& Granularity)
{
    Min = 64;
    Max = 8192;
    Preferred = Setup.PreferredSize;
    Granularity = -1;
    return ASE_OK;
}

TASIOError TFakeASIODriver::CreateBuffers(TASIOBufferInfo* Infos, int32_t Count, int32_t Size, TASIOCallbacks* Callbacks)
{
    // Old buffers go first, so after a refusal Created is empty and Start returns ASE_NotPresent.
    DisposeBuffers();
    if (Setup.CreateBuffersResult != ASE_OK)
        return Setup.CreateBuffersResult;
    for (int32_t I = 0; I < Count; ++I) {
        const TFakeASIOChannel* C = Channel(Infos[I].isInput, Infos[I].channelNum);
        if (!C)
            return ASE_InvalidParameter;
        // One zeroed block holds both halves: 256 samples of a 4-byte type take 2048 bytes, with
        // the second half at 1024. The blocks keep their addresses when FMemory grows, because
        // moving a vector keeps its storage.
        std::vector<uint8_t>& Memory = FMemory.emplace_back(2 * size_t(Size) * size_t(ASIOSampleTypeSize(C->Type)));
        Infos[I].buffers[0] = Memory.data();
        Infos[I].buffers[1] = Memory.data() + Memory.size() / 2;
    }
    Created.assign(Infos, Infos + Count);
    BufferSize = Size;
    FCallbacks = Callbacks;
    FNextIndex = 0;
    return ASE_OK;
}

TASIOError TFakeASIODriver::DisposeBuffers()
{
    Running = false;
    Created.clear();
    FMemory.clear();
    FCallbacks = nullptr;
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetLatencies(int32_t& Input, int32_t& Output)
{
    Input = Setup.InputLatency;
    Output = Setup.OutputLatency;
    return ASE_OK;
}

TASIOError TFakeASIODriver::GetSamplePosition(int64_t& SamplePosition, int64_t& SystemTimeNS)
{
    SamplePosition = FSamplePosition.load();
    SystemTimeNS = 0;
    return ASE_OK;
}

TASIOError TFakeASIODriver::Start()
{
    if (Created.empty())
        return ASE_NotPresent;
    Running = true;
    return ASE_OK;
}

TASIOError TFakeASIODriver::Stop()
{
    Running = false;
    return ASE_OK;
}

TASIOError TFakeASIODriver::OutputReady()
{
    OutputReadyCount.fetch_add(1);
    return ASE_OK;
}

bool TFakeASIODriver::Switch()
{
    if (!Running || !FCallbacks)
        return false;
    const int32_t Index = FNextIndex;
    // Flipped before the call, so LastIndex already names the current half inside the host's
    // callback. The position moves after it, so the first switch of a new driver sees 0.
    FNextIndex ^= 1;
    FCallbacks->bufferSwitch(Index, false);
    FSamplePosition.fetch_add(BufferSize);
    Switches.fetch_add(1);
    return true;
}

int32_t TFakeASIODriver::SendMessage(int32_t Selector, int32_t Value)
{
    return FCallbacks ? FCallbacks->asioMessage(Selector, Value) : 0;
}

void TFakeASIODriver::ChangeSampleRate(double Rate)
{
    // Stored first, so a host that asks for the rate from its callback gets the new one.
    Setup.SampleRate = Rate;
    if (FCallbacks)
        FCallbacks->sampleRateDidChange(Rate);
}
