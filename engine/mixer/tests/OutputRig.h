#pragma once
// The audio output over a song: a sampler playing a pattern through mixer track 1 to the master
// (from two playlist clips), the output management with recording links, and the simple output
// playing into a device the test chooses (the null device on a virtual clock by default).
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/tests/DeviceOutputLinks.h"
#include "engine/mixer/tests/MixRoutineRig.h"
#include "engine/mixer/tests/MixerProcRig.h"
#include "platform/audio/PacedStream.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>

// The main volume stays at unity unless a test applies its own; the recording fake would log
// on the audio thread.
class TOutputTrackLinks : public TRecordingMixerTrackLinks {
public:
    void ApplyMainVolumeRamp(float* Buffer) override
    {
        if (OnMainVolume)
            OnMainVolume(Buffer);
    }
    std::function<void(float*)> OnMainVolume;
};

struct TOutputRig : TMixRoutineRig {
    static constexpr int32_t SongTicks = 768;

    TOutputRig()
    {
        if (!BrivoPlugHost)
            CreateBrivoHost();
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Routine.Mixer = &Proc;
        Rack.SongRig.MixLinks.OnApplyDeviceBufferLength = [this] { Output.ApplyDeviceBufferLength(false); };
        Output.AudioDeviceList = {{"Test device", OutputKind_DirectSound, {}, 0, 0, 0},
                                  {"(нет) ", OutputKind_None, {}, 0, 0, 0}};
        Output.DS.CreateStream = [this](const TOutputInfo&) -> std::unique_ptr<TOutputStream> {
            if (MakeDevice)
                return MakeDevice();
            auto Device = std::make_unique<TNullOutputStream>(TStreamPacing::Virtual);
            if (ConnectFailures > 0) {
                --ConnectFailures;
                Device->ConnectFailure = "refused";
            }
            Null = Device.get();
            return Device;
        };
        BuildSong();
    }
    ~TOutputRig()
    {
        Output.CloseAudioDevice();
        TakeShownMessageBoxes();
    }

    void BuildSong()
    {
        AddSineSong();
        Routine.PlayRangeEnd = SongTicks;
        Routine.SongEndTick = SongTicks;
        Play(true);
    }

    // Opens the device of AudioDeviceList's entry Index.
    void Open(int32_t Index = 0)
    {
        Output.SelectAudioDevice(Index);
        Output.OpenAudioDevice();
    }
    TStreamRing& Ring() { return Output.DS.Ring; }
    // Waits (at most half a minute, for loaded machines) until the output thread has written
    // Halves halves in all.
    bool WaitWritten(int64_t Halves)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Ring().FramesWritten() < Halves * Ring().HalfFrames()) {
            if (std::chrono::steady_clock::now() > Deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The master output of Buffers buffers of Frames each, rendered straight into memory.
    std::vector<float> RenderToMemory(int32_t Frames, int32_t Buffers)
    {
        std::vector<float> Out;
        float* Master = Mix().MixBlock.BlockStart();
        for (int32_t B = 0; B < Buffers; ++B) {
            TPICriticalSectionLock Lock(Mix().MixLock);
            Routine.RenderMixToPos(Routine.MixPos + Frames);
            Out.insert(Out.end(), Master, Master + 2 * Frames);
            std::fill(Master, Master + 2 * Frames, 0.0f);
        }
        return Out;
    }

    TOutputTrackLinks TrackLinks;
    TMixerTracks Mixer{Rack.Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
    TDeviceOutputLinks OutputLinks;  // records until a test points it at a device
    std::function<std::unique_ptr<TOutputStream>()> MakeDevice;  // none: the null device
    TNullOutputStream* Null = nullptr;  // the null device last made
    int32_t ConnectFailures = 0;        // devices made to refuse their connection
    TAudioOutput Output{Mix(), Routine, OutputLinks, Rack.SongRig.Posts};
};
