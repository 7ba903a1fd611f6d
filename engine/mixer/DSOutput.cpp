/*
 * Streams the mix to one device through a ring of two halves, rendering one while the device plays
 * the other. The calls build on each other: OpenDirectSound connects a device, SetupDSBuffer sizes
 * the ring and opens the stream, StartDirectSound runs the device and the thread; a step whose
 * predecessor failed returns without doing anything. The thread then alternates between
 * WaitForNextHalf and RenderHalf until it is terminated. Rendering holds the mixer lock, and
 * closing joins the thread before the device is destroyed.
 */
#include "engine/mixer/DSOutput.h"

#include "Units/base/Rounding.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/OutputConversion.h"
#include "platform/audio/PortAudioStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t DSMinBufferFrames = 128;

} // namespace

class TMixerThread_DS : public TMixerThread {
public:
    explicit TMixerThread_DS(TDSOutput& DS, const std::atomic<TThreadPriority>& Priority)
        : TMixerThread(Priority), FDS(DS)
    {
    }
    // The thread is joined here, while the object is still a TMixerThread_DS, because Execute is
    // an override that uses FDS.
    ~TMixerThread_DS() override
    {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            const int32_t H = FDS.WaitForNextHalf(*this);
            if (H < 0)
                break;
            // Stored before rendering, since the next poll waits for the half to differ from this
            // value.
            FDS.DSPlayingHalf = H;
            FDS.RenderHalf(H);
            UpdatePriority();
        }
    }

private:
    TDSOutput& FDS;
};

TDSOutput::~TDSOutput()
{
    CloseDirectSound();
}

void TDSOutput::EnumerateDSDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List)
{
    const size_t HeaderAt = Box.size();
    // The default output first: a first start opens entry 0.
    std::vector<TPortAudioDevice> Devices = EnumeratePortAudioOutputs();
    std::stable_partition(Devices.begin(), Devices.end(), [](const TPortAudioDevice& D) { return D.IsDefault; });
    for (const TPortAudioDevice& D : Devices) {
        TOutputInfo Info;
        Info.Name = D.Name;
        Info.OutputType = OutputKind_DirectSound;
        // The default output leaves the GUID unset; other devices store their index plus one, so
        // index 0 becomes 1.
        if (!D.IsDefault)
            Info.GUID.D1 = uint32_t(D.Index + 1);
        Box.push_back({D.Name, ""});
        List.push_back(Info);
    }
    // The header row goes in only when devices were found, which leaves Box one row longer than
    // List for this group.
    if (Box.size() > HeaderAt)
        Box.insert(Box.begin() + std::ptrdiff_t(HeaderAt), TOutputBoxItem{"-DirectSound devices", ""});
}

bool TDSOutput::OpenDirectSound(const TOutputInfo& Entry, std::string& ErrorText)
{
    CloseDirectSound();
    std::string DeviceError;
    Device = CreateStream(Entry);
    if (!Device || !Device->Connect(DeviceError)) {
        // Second try with the same name and type but no GUID, for an entry whose own device can't
        // be connected.
        Device = CreateStream(TOutputInfo{Entry.Name, Entry.OutputType, {}, 0, 0, 0});
        if (!Device || !Device->Connect(DeviceError)) {
            Device.reset();
            ErrorText = "Couldn't create the DirectSound main object.";
            return false;
        }
    }
    FOutput.MixOutItems.push_back({Entry.Name, "^^External^DirectSound"});
    return true;
}

void TDSOutput::SetupDSBuffer(bool KeepBuffers)
{
    if (KeepBuffers || !Device)
        return;
    Device->CloseStream();
    FStreamOpen = false;
    // Rounds to a multiple of 16 frames, then applies the minimum: 1001 gives 63 * 16 = 1008,
    // while 100 gives 96 and is raised to 128.
    const int32_t F = std::max(int32_t(Round(DSBufferLength / 16.0)) * 16, DSMinBufferFrames);
    FOutput.Mix.MixBufferLength = F;
    LatencySamples = F;
    Ring.Setup(DS32BitBuffer ? TStreamSampleFormat::Float32 : TStreamSampleFormat::Int16, F);
    DSHalfBytes = Ring.HalfBytes();
    DSTotalBytes = Ring.TotalBytes();
    DSOffsetBytes = int32_t(Round(DSTotalBytes * DSOffsetPercent * 0.01));
    std::string DeviceError;
    if (!Device->OpenStream(Ring, FOutput.Mix.MixSampleRate, DeviceError)) {
        FOutput.Links.ShowErrorBox("Error|Couldn't create the main streaming DirectSound buffer.");
        return;
    }
    if (!DSPollMode) {
        TStreamNotification Positions[2];
        for (int32_t I = 0; I < 2; ++I)
            Positions[I] = {(I * DSHalfBytes + DSOffsetBytes) % DSTotalBytes, &Events[I]};
        // The offset can wrap the second position below the first: with halves of 16384 bytes and
        // an offset of 20000 they are 20000 and 3616. Swapping sorts them by offset, and each
        // keeps its own event.
        if (Positions[1].OffsetBytes < Positions[0].OffsetBytes)
            std::swap(Positions[0], Positions[1]);
        if (!Ring.SetNotificationPositions(Positions, 2, &EventWake)) {
            Device->CloseStream();
            FOutput.Links.ShowErrorBox(
                "Error|Couldn't set the DirectSound notifications\rBe sure you're using at least DirectX 5.");
            return;
        }
    }
    FStreamOpen = true;
}

void TDSOutput::StartDirectSound()
{
    if (!FStreamOpen)
        return;
    DSWriteOffset = 0;
    // The first half is written at once, while the second plays.
    DSPlayingHalf = 1;
    // Drops signals left from an earlier run, such as the one StopDSThread sets to wake the
    // thread.
    for (TLightEvent& E : Events)
        E.WaitFor(0);
    Ring.SetPlayCursor(DSHalfBytes);
    Device->Start();
    if (!Thread) {
        Thread = std::make_unique<TMixerThread_DS>(*this, FOutput.MixerThreadPriority);
        Thread->Resume();
    }
}

void TDSOutput::StopStreaming()
{
    if (FStreamOpen)
        Device->Stop();
}

// The terminate flag is set before the events, so the woken thread finds it when its loop comes
// round. Events[0] precedes EventWake because the waiter looks at the events after waking. The
// reset joins a thread that takes MixLock, so a caller holding that lock would deadlock.
void TDSOutput::StopDSThread()
{
    StopStreaming();
    if (!Thread)
        return;
    Thread->Terminate();
    if (!DSPollMode) {
        Events[0].Set();
        EventWake.Set();
    }
    Thread.reset();
}

void TDSOutput::CloseDirectSound()
{
    StopDSThread();
    if (Device)
        Device->CloseStream();
    Device.reset();
    FStreamOpen = false;
}

void TDSOutput::ClearDSBuffer()
{
    if (FStreamOpen)
        Ring.Clear();
}

bool TDSOutput::GetDSPrimaryFormat(int32_t& Tag, int32_t& Channels, int32_t& Rate, int32_t& Bits) const
{
    if (!Device)
        return false;
    Tag = DS32BitBuffer ? 0xFFFE : 1;
    Channels = 2;
    Rate = FOutput.Mix.MixSampleRate;
    Bits = DS32BitBuffer ? 32 : 16;
    return true;
}

// Returns 1 when the second half is to be written and 0 for the first, the meaning RenderHalf
// gives its argument.
int32_t TDSOutput::WaitForNextHalf(const TMixerThread& T)
{
    if (!DSPollMode) {
        for (;;) {
            if (Events[0].WaitFor(0))
                return 1;
            if (Events[1].WaitFor(0))
                return 0;
            EventWake.Wait();
        }
    }
    int32_t H;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int32_t P;
        {
            TPICriticalSectionLock Lock(FOutput.Mix.MixLock);
            P = Ring.PlayCursor();
        }
        // The offset makes the change come early: with 32768 bytes in all and an offset of 3277, a
        // cursor at 14000 counts as 17277, already in the second half, so H is 0.
        H = (P + DSOffsetBytes) % DSTotalBytes < DSHalfBytes ? 1 : 0;
    } while (H == DSPlayingHalf && !T.Terminated());
    // Ended while the device stood still: no half is due, and rendering one would be counted
    // as an underrun.
    return H == DSPlayingHalf ? -1 : H;
}

void TDSOutput::RenderHalf(int32_t PlayingHalf)
{
    TAudioOutput& O = FOutput;
    TMixResources& Mix = O.Mix;
    // Stamped before the lock and before OutputPos advances, so waiting for the lock doesn't delay
    // the time recorded.
    if (O.PlaybackTrackingMode == 1)
        O.StampOutput();
    TPICriticalSectionLock Lock(Mix.MixLock);
    DSWriteOffset = PlayingHalf >= 1 ? DSHalfBytes : 0;
    O.OutputPos += Mix.MixBufferLength;
    // Wrapping comes after the advance and before rendering, so the target position and the
    // routine's positions are shifted together.
    O.WrapMixPositions();
    O.BeginCPUMeasure();
    O.Routine.RenderMixToPos(O.OutputPos);
    float* Master = Mix.MixBlock.BlockStart();
    int32_t ClipBits = 0;
    if (FStreamOpen) {
        uint8_t* Half = Ring.Data() + DSWriteOffset;
        const int32_t Frames = std::min(Mix.MixBufferLength, Ring.HalfFrames());
        if (Ring.Format() == TStreamSampleFormat::Float32)
            std::memcpy(Half, Master, size_t(Frames) * Ring.BlockAlign());
        else
            ClipBits = ConvertOutputToInt16(Master, reinterpret_cast<int16_t*>(Half), Frames);
    }
    O.FeedMasterMonitor(Mix.MixBufferLength, ClipBits);
    // The ring and the monitor have both read the block by now; clearing it earlier would give
    // them silence.
    std::fill(Master, Master + 2 * size_t(Mix.MixBufferLength), 0.0f);
    const int32_t W = Ring.WriteCursor();
    // A write cursor inside the half just filled means the data came too late: for the half at
    // 16384..32767, a cursor at 20000 counts as an underrun.
    const bool DeviceOnWrittenHalf = W >= DSWriteOffset && W <= DSWriteOffset + DSHalfBytes - 1;
    if (Ring.TakeDeviceUnderflows() > 0 || (FStreamOpen && DeviceOnWrittenHalf))
        O.CountUnderrun();
    // Only now may a device that plays what was rendered move on: the check above looks at the
    // write cursor as the half was handed over.
    if (FStreamOpen)
        Ring.FinishWrite(DSHalfBytes);
    O.EndCPUMeasure();
}
