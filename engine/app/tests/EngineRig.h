#pragma once
// The engine's graph for tests: the test plugins' folder as the program's (so that the state
// reader finds plugins by name), a seeded generator, the demo project built in it, and an
// offline render run to its end on this thread; the output and worker threads under the
// real-time trap.
#include "engine/app/EngineObjects.h"
#include "Units/base/ProgramPaths.h"
#include "engine/app/tests/DemoProject.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/vcl/Synchronize.h"
#include "engine/mixer/MixerThread.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

inline std::vector<uint8_t> FileBytes(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

inline void RunTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

// The output thread (and, with the routine's worker guard, the workers) run inside the
// real-time trap; the environment names a WAV file as the device, played in real time.
struct TTrappedOutput {
    explicit TTrappedOutput(const std::string& File) : Device("wav:" + File)
    {
        setenv("VELVONA_AUDIO", Device.c_str(), 1);
        TMixerThread::ThreadGuard = RunTrapped;
    }
    ~TTrappedOutput()
    {
        TMixerThread::ThreadGuard = nullptr;
        unsetenv("VELVONA_AUDIO");
    }
    std::string Device;
};

// The engine with the test plugins' folder as the program's, as the state reader finds plugins.
struct TEngineRig {
    // The mix thread alone renders, as the rig does: the tracks are summed in one order.
    TEngineRig()
    {
        Random().init_genrand(20261216);
        E.Hosting().Settings.MultithreadedMixer = false;
        E.MixerProcessing().RebuildMixerThreadingMap();
    }
    Tmt19937& Random() { return E.Random(); }

    // The demo project built in the graph.
    void BuildDemo(const vntest::TTempFolder& Files)
    {
        TChannelRack& Rack = E.Rack();
        TPublicChannel& Sampler = *Rack.ChanList.GetChannel(0);
        demo::LoadSample(E.SampleWork(), Sampler, demo::SineFile(Files), demo::SineTrack);
        TPublicChannel& Bass = InsertChannel(Rack, InsertAtEnd, false);
        Bass.SetType(ChanType_KV720, true);
        Bass.SetTargetFXTrack(demo::BassTrack);
        TPublicChannel& Clip = InsertChannel(Rack, InsertAtEnd, false);
        Clip.SetType(ChanType_AudioClip, true);
        demo::LoadSample(E.SampleWork(), Clip, demo::ClipFile(Files), demo::ClipTrack);
        demo::BuildSong(E.Song(), Sampler, Bass, Clip);
        demo::BuildMixer(E.Mixer());
    }
    void BuildSineNote(const vntest::TTempFolder& Files)
    {
        demo::BuildSineNote(E.SampleWork(), E.Song(), *E.Rack().ChanList.GetChannel(0), Files);
    }
    void RenderToEnd(const std::u16string& File, const TRenderOptions& Options)
    {
        E.StartRendering(File, Options);
        AwaitRenderEnd();
    }
    void AwaitRenderEnd(std::chrono::seconds Limit = std::chrono::minutes(2))
    {
        const auto Deadline = std::chrono::steady_clock::now() + Limit;
        while (E.Rendering() && std::chrono::steady_clock::now() < Deadline) {
            CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(E.Rendering());
    }

    vntest::TScopedOverride<std::u16string> Program{ProgramFolder, Utf8ToUtf16(std::string(VN_TEST_PLUGINS).substr(
                                                                       0, std::string(VN_TEST_PLUGINS).size() - 14))};
    TEngineObjects E;
};
