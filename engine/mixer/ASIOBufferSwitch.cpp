// The driver's buffer switch in its three modes, and the mixer thread that renders for it.
#include "engine/mixer/ASIOOutput.h"

#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>
#include <cstring>

// Renders one buffer for each StartRender signal, and RenderBuffer answers with RenderDone. The
// driver's callback is the one that signals and waits.
class TMixerThread_ASIO : public TMixerThread {
public:
    TMixerThread_ASIO(TASIOOutput& ASIO, const std::atomic<TThreadPriority>& Priority)
        : TMixerThread(Priority), FASIO(ASIO)
    {
    }
    ~TMixerThread_ASIO() override
    {
        // The flag must be set before the signal: the thread looks at it only after waking, and
        // would otherwise render once more and then wait forever, with WaitFor stuck behind it.
        Terminate();
        FASIO.StartRender.Set();
        WaitFor();
    }

protected:
    void Execute() override
    {
        for (;;) {
            FASIO.StartRender.Wait();
            if (Terminated())
                break;
            FASIO.RenderBuffer(false);
            UpdatePriority();
        }
    }

private:
    TASIOOutput& FASIO;
};

void TASIOOutput::StartASIO()
{
    if (!Driver)
        return;
    // Without a thread the callback itself mixes, and this flag lets it. The lock keeps the change
    // from falling into the middle of a mix.
    if (Thread || ASIOMixInBufferSwitch) {
        TPICriticalSectionLock Lock(Output.Mix.MixLock);
        ASIORenderInCallback = true;
    } else {
        // Takes back signals left from an earlier run; a stale one would start a render nobody
        // asked for or pass for a finished buffer.
        StartRender.WaitFor(0);
        RenderDone.WaitFor(0);
        Thread = std::make_unique<TMixerThread_ASIO>(*this, Output.MixerThreadPriority);
        Thread->Resume();
        // The first callback then finds a finished (silent) buffer.
        if (ASIOTripleBuffered)
            RenderDone.Set();
    }
    if (!Details.Buffers.empty())
        Driver->Start();
}

void TASIOOutput::StopASIO()
{
    // The driver stops first, so that callbacks cease before the thread they signal goes away.
    if (Driver)
        Driver->Stop();
    if (Thread) {
        // Joins the thread, so MixLock must not be held here: a last RenderBuffer may still need
        // it.
        Thread.reset();
    } else {
        TPICriticalSectionLock Lock(Output.Mix.MixLock);
        ASIORenderInCallback = false;
    }
}

void TASIOOutput::bufferSwitch(int32_t Index, bool DirectProcess)
{
    // Starts with no flags set; if the driver gives no position they stay clear, and the time
    // stamp then comes from NowMS.
    TASIOTime Time{};
    int64_t Position = 0, SystemTime = 0;
    if (Driver->GetSamplePosition(Position, SystemTime) == ASE_OK) {
        Time.timeInfo.samplePosition = Position;
        Time.timeInfo.systemTime = SystemTime;
        Time.timeInfo.flags = kSystemTimeValid | kSamplePositionValid;
    }
    bufferSwitchTimeInfo(Time, Index, DirectProcess);
}

TASIOTime* TASIOOutput::bufferSwitchTimeInfo(TASIOTime& Params, int32_t Index, bool)
{
    const bool DriverTime = (Params.timeInfo.flags & kSystemTimeValid) && Output.PlaybackTrackingMode != 1;
    // The driver's time is in nanoseconds and the stamp in milliseconds: 5000000000 becomes 5000.
    // The cast keeps the low 32 bits.
    Output.StampOutputAt(DriverTime ? uint32_t(Params.timeInfo.systemTime / 1000000) : Output.Links.NowMS());
    ASIOHalfIndex.store(Index, std::memory_order_release);
    const uint32_t Timeout = ASIOTimeout.load(std::memory_order_relaxed);
    if (ASIOTripleBuffered) {
        // Triple buffering hands out the buffer rendered since the last callback and then asks for
        // the next one. On a timeout no new render is requested, since the earlier request is
        // still open and its RenderDone serves a later callback.
        if (Thread && !RenderDone.WaitFor(Timeout)) {
            Underrun();
            return nullptr;
        }
        CopyTempBuffers(Index);
        Driver->OutputReady();
        if (Thread) {
            StartRender.Set();
            return nullptr;
        }
    } else if (Thread) {
        // Drops the signal of a render that finished after an earlier timeout, so the wait below
        // is for the buffer requested here.
        RenderDone.WaitFor(0);
        StartRender.Set();
        if (!RenderDone.WaitFor(Timeout)) {
            Underrun();
            return nullptr;
        }
        Driver->OutputReady();
        return nullptr;
    }
    // Reached only without a thread. RenderBuffer takes the same lock again, so MixLock has to be
    // re-entrant.
    TPICriticalSectionLock Lock(Output.Mix.MixLock);
    if (ASIORenderInCallback)
        RenderBuffer(true);
    return nullptr;
}

void TASIOOutput::Underrun()
{
    SilenceASIOOutputs();
    Output.CountUnderrun();
}

void TASIOOutput::CopyTempBuffers(int32_t Index)
{
    for (size_t I = 0; I < Details.Buffers.size(); ++I) {
        TAsioProp& P = Details.Properties[I];
        auto* Half = static_cast<uint8_t*>(Details.Buffers[I].buffers[Index]);
        // Sample size times buffer length: 4 bytes and 512 samples make 2048. The temporary buffer
        // must hold at least that much.
        const size_t Bytes = size_t(P.DataSize) * size_t(Output.Mix.MixBufferLength);
        if (Details.Buffers[I].isInput)
            std::memcpy(P.TempBuffer.data(), Half, Bytes);
        else
            std::memcpy(Half, P.TempBuffer.data(), Bytes);
    }
}

// Advances the output position by one buffer and mixes up to it, all under MixLock, on the mixer
// thread or in the callback.
void TASIOOutput::RenderBuffer(bool InCallback)
{
    TAudioOutput& O = Output;
    TMixResources& Mix = O.Mix;
    TPICriticalSectionLock Lock(Mix.MixLock);
    O.OutputPos += Mix.MixBufferLength;
    O.WrapMixPositions();
    SetASIOPointers();
    ASIOClipBits = 0;
    O.BeginCPUMeasure();
    O.Routine.RenderMixToPos(O.OutputPos);
    // Signalled as soon as the mix is done, so the driver need not wait for the monitor feed and
    // the clearing below. With triple buffering in the callback, OutputReady was already called
    // after the copy.
    if (!InCallback)
        RenderDone.Set();
    else if (!ASIOTripleBuffered)
        Driver->OutputReady();
    O.FeedMasterMonitor(Mix.MixBufferLength, ASIOClipBits);
    float* Master = Mix.MixBlock.BlockStart();
    // Two floats per sample, so 512 samples clear 1024 floats and the next mix starts from
    // silence.
    std::fill(Master, Master + 2 * size_t(Mix.MixBufferLength), 0.0f);
    O.EndCPUMeasure();
}

void TASIOOutput::SetASIOPointers()
{
    // Pairs with the release store in the callback, so the mixer thread sees the half it was woken
    // for. Triple buffering ignores it and uses the temporary buffers.
    const int32_t Half = ASIOHalfIndex.load(std::memory_order_acquire);
    auto Memory = [&](int32_t Entry) -> float* {
        void* P = ASIOTripleBuffered ? static_cast<void*>(Details.Properties[size_t(Entry)].TempBuffer.data())
                                     : Details.Buffers[size_t(Entry)].buffers[Half];
        return static_cast<float*>(P);
    };
    for (const int32_t T : ASIOOutputTracks) {
        TFXTrack& Tr = Mixer.Track(T);
        // A stereo output takes two consecutive entries, so the one after AsioOutBufferNum must
        // exist as well.
        Tr.TempOutput = {Memory(Tr.AsioOutBufferNum), Memory(Tr.AsioOutBufferNum + 1)};
    }
    for (const int32_t T : ASIOInputTracks) {
        TFXTrack& Tr = Mixer.Track(T);
        const std::vector<int32_t>& Slots = Tr.AsioInBufferNum;
        // An input track needs at least one slot; with a single one the right pointer is null,
        // which marks a mono input.
        Tr.TempInput = {Memory(Slots[0]), Slots.size() > 1 ? Memory(Slots[1]) : nullptr};
    }
}
