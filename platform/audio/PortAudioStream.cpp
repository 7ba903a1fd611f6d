/*
 * Plays a TStreamRing on a PortAudio output device. Connect starts the library and settles the
 * device, OpenStream ties a ring to a stream, and Start sets the ring playing before PortAudio
 * begins to call back. Each callback ends in Fill, which pulls frames out of the ring. Teardown
 * goes the other way, stream first and library last, and a null FStream turns Start, Stop and
 * CloseStream into no-ops.
 */
#include "platform/audio/PortAudioStream.h"

#include <algorithm>
#include <portaudio.h>

TPortAudioStream::TCallbackGuard TPortAudioStream::CallbackGuard = nullptr;

namespace {

int PortAudioCallback(const void*, void* Output, unsigned long Frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags StatusFlags, void* Self)
{
    auto* S = static_cast<TPortAudioStream*>(Self);
    if (!TPortAudioStream::CallbackGuard) {
        S->Fill(Output, Frames, StatusFlags);
        return paContinue;
    }
    // The guard takes a plain function pointer and one argument, so the parameters travel in a
    // struct and the lambda captures nothing. Call lives in this stack frame: a guard has to run
    // the function before it returns.
    struct TCall {
        TPortAudioStream* S;
        void* Output;
        unsigned long Frames, StatusFlags;
    } Call{S, Output, Frames, StatusFlags};
    TPortAudioStream::CallbackGuard([](void* Arg) {
        auto* C = static_cast<TCall*>(Arg);
        C->S->Fill(C->Output, C->Frames, C->StatusFlags);
    }, &Call);
    return paContinue;
}

} // namespace

std::vector<TPortAudioDevice> EnumeratePortAudioOutputs()
{
    std::vector<TPortAudioDevice> Devices;
    if (Pa_Initialize() != paNoError)
        return Devices;
    const PaDeviceIndex Default = Pa_GetDefaultOutputDevice();
    for (PaDeviceIndex I = 0; I < Pa_GetDeviceCount(); ++I) {
        const PaDeviceInfo* Info = Pa_GetDeviceInfo(I);
        if (!Info || Info->maxOutputChannels < 2)
            continue;
        const PaHostApiInfo* Host = Pa_GetHostApiInfo(Info->hostApi);
        // The names are copied into strings here, as PortAudio's own records end with
        // Pa_Terminate.
        Devices.push_back({Info->name, Host ? Host->name : "", I, I == Default});
    }
    Pa_Terminate();
    return Devices;
}

TPortAudioStream::~TPortAudioStream()
{
    CloseStream();
    Disconnect();
}

bool TPortAudioStream::Connect(std::string& Error)
{
    Disconnect();
    if (Pa_Initialize() != paNoError) {
        Error = "PortAudio did not start";
        return false;
    }
    // Set before the device is checked, so that Disconnect on the failure path pairs this
    // Pa_Initialize with a Pa_Terminate.
    FConnected = true;
    FDevice = FDeviceIndex >= 0 ? FDeviceIndex : Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* Info = FDevice >= 0 && FDevice < Pa_GetDeviceCount() ? Pa_GetDeviceInfo(FDevice) : nullptr;
    if (!Info || Info->maxOutputChannels < 2) {
        Error = "no such output device";
        Disconnect();
        return false;
    }
    return true;
}

bool TPortAudioStream::OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error)
{
    CloseStream();
    if (!FConnected) {
        Error = "not connected";
        return false;
    }
    const int32_t Period = StreamPeriodFor(Ring.HalfFrames());
    PaStreamParameters Out{};
    Out.device = FDevice;
    Out.channelCount = 2;
    Out.sampleFormat = Ring.Format() == TStreamSampleFormat::Int16 ? paInt16 : paFloat32;
    Out.suggestedLatency = Pa_GetDeviceInfo(FDevice)->defaultLowOutputLatency;
    PaStream* Stream = nullptr;
    const PaError Result = Pa_OpenStream(&Stream, nullptr, &Out, SampleRate, static_cast<unsigned long>(Period),
                                         paClipOff | paDitherOff, PortAudioCallback, this);
    if (Result != paNoError) {
        Error = Pa_GetErrorText(Result);
        return false;
    }
    FRing = &Ring;
    FPeriod = Period;
    // Halves under 256 frames still get a period of 128, so the lead is capped: a half of 200
    // gives min(128, 100) = 100 frames.
    Ring.SetLead(std::min(Period, Ring.HalfFrames() / 2));
    FStream = Stream;
    return true;
}

void TPortAudioStream::CloseStream()
{
    if (!FStream)
        return;
    Stop();
    Pa_CloseStream(FStream);
    FStream = nullptr;
    FRing = nullptr;
}

bool TPortAudioStream::Start()
{
    if (!FStream)
        return false;
    Stop();
    // Playing before the stream starts, or the first callback could find the ring stopped and
    // output silence.
    FRing->Play();
    return Pa_StartStream(FStream) == paNoError;
}

void TPortAudioStream::Stop()
{
    if (!FStream)
        return;
    // The ring stops after the device, since Pa_StopStream lets pending buffers play out.
    if (Pa_IsStreamStopped(FStream) == 0)
        Pa_StopStream(FStream);
    FRing->Stop();
}

void TPortAudioStream::Disconnect()
{
    if (FConnected)
        Pa_Terminate();
    FConnected = false;
}

void TPortAudioStream::Fill(void* Output, unsigned long Frames, unsigned long StatusFlags)
{
    if (StatusFlags & paOutputUnderflow)
        FRing->CountDeviceUnderflow();
    auto* Out = static_cast<uint8_t*>(Output);
    const int32_t Half = FRing->HalfFrames();
    // Consume takes at most one half, and the period can exceed that: with halves of 100 frames a
    // period of 128 is read as 100 and then 28.
    for (unsigned long Done = 0; Done < Frames;) {
        const int32_t N = int32_t(std::min<unsigned long>(Frames - Done, static_cast<unsigned long>(Half)));
        FRing->Consume(Out + Done * unsigned(FRing->BlockAlign()), N);
        Done += static_cast<unsigned long>(N);
    }
}
