// Blocks rendered on a host's demand into its buffers, against the engine's own offline render
// of the same song, in the started program in plugin mode.
#include "engine/app/BrivoInstance.h"

#include "Units/base/mt19937.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/tests/DemoSamples.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginDevice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/tests/RenderFileBytes.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

constexpr int32_t HostBlock = 256;

// One sampler note from the song's first tick, the mix rendered by one thread, no dither.
void BuildSineSong(const vntest::TTempFolder& Files)
{
    TEngineObjects& E = *EngineObjects;
    // The threading map is rebuilt after the setting changes, so that it is made for one thread.
    // The renders are later compared for exact equality, which leaves no room for differences in
    // summing order.
    E.Hosting().Settings.MultithreadedMixer = false;
    E.MixerProcessing().RebuildMixerThreadingMap();
    // The sample files have to be on disk before the note is built from the same folder.
    demo::WriteSamples(Files);
    demo::BuildSineNote(E.SampleWork(), E.Song(), *E.Rack().ChanList.GetChannel(0), Files);
}

std::vector<uint8_t> WholeFile(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    // The stream buffer iterators copy raw bytes without skipping white space. A file that can't
    // be opened gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
}

// The master's interleaved float frames of an offline render.
std::vector<float> OfflineRender(const vntest::TTempFolder& Files)
{
    TRenderOptions Options;
    Options.WAV = true;
    // Float samples can be compared with the host's float buffers as they are, with no rounding to
    // an integer format in between.
    Options.WAVFormat = RecordFormatFloat;
    // The hosted render starts from the same seed, so whatever draws on this generator begins at
    // the same point in both runs.
    EngineObjects->Random().init_genrand(20261216);
    EngineObjects->StartRendering(Files.Path16("Offline.wav"), Options);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (EngineObjects->Rendering() && std::chrono::steady_clock::now() < Deadline) {
        // This runs the calls that other threads have queued for the main thread. Without it a
        // thread waiting on such a call would be stuck while this loop waits for it.
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(EngineObjects->Rendering());
    // The walk starts at byte 12, past the RIFF tag, the size and the WAVE tag, where the first
    // chunk begins.
    for (const auto& [Name, Data] : vntest::RiffChunks(WholeFile(Files.Path("Offline.wav")), 12))
        if (Name == "data") {
            // Each chunk's data still begins with its four-byte name and four-byte size. A chunk
            // of 24 bytes thus holds 16 bytes of sound: four floats, or two stereo frames.
            constexpr size_t Header = 8;
            std::vector<float> Frames((Data.size() - Header) / sizeof(float));
            std::memcpy(Frames.data(), Data.data() + Header, Frames.size() * sizeof(float));
            return Frames;
        }
    ADD_FAILURE() << "no data chunk";
    return {};
}

// The host's audio thread: blocks of HostBlock frames until Frames are there, output 1's
// frames interleaved.
std::vector<float> HostedRender(TBrivoComInstance& Instance, bool Interleaved, size_t Frames)
{
    std::vector<float> Out;
    std::thread Host([&] {
        // The first buffer is twice as long because the interleaved layout puts both channels in
        // it, 512 floats for 256 frames. The split layout uses only its first half.
        std::vector<float> Left(2 * HostBlock), Right(HostBlock);
        float* Buffers[2] = {Left.data(), Right.data()};
        // The loop can overshoot by less than one block, so this room is enough for every
        // push_back. Reserving before the audio scope begins keeps the vector from allocating
        // inside it.
        Out.reserve(2 * (Frames + HostBlock));
        vntest::AudioThreadScope Audio;
        while (Out.size() < 2 * Frames) {
            Instance.VSTi_Render_Start(Buffers, 0, HostBlock, 0);
            Instance.VSTi_Render(HostBlock);
            Instance.VSTi_Render_End();
            for (int32_t F = 0; F < HostBlock; ++F) {
                Out.push_back(Interleaved ? Left[2 * F] : Left[F]);
                Out.push_back(Interleaved ? Left[2 * F + 1] : Right[F]);
            }
        }
    });
    Host.join();
    // The surplus of the last block is cut off. For 300 frames the loop renders two blocks, 1024
    // floats, and 600 of them are kept.
    Out.resize(2 * Frames);
    return Out;
}

TEST(HostedRender, HostBlocksEqualTheOfflineRender)
{
    for (const bool Interleaved : {true, false}) {
        SCOPED_TRACE(Interleaved ? "interleaved" : "split");
        // The environment and the program are made anew for each layout, so the second pass
        // doesn't inherit the song or the play state of the first.
        TStartEnvironment Env;
        TMainWindowStart Start(hfPluginMode);
        TBrivoComInstance& Instance = *Start.Instance;
        Instance.Dispatcher(6, 0, Interleaved ? 1 : 0);
        Instance.Dispatcher(5, 1, 1);
        ASSERT_EQ(EngineObjects->Output().OutputDeviceKind, OutputKind_Plugin);
        BuildSineSong(Env.Temp);
        const std::vector<float> Offline = OfflineRender(Env.Temp);
        // The song must be longer than one host block, so that the comparison also crosses a block
        // boundary. An empty result from a failed offline render stops here too.
        ASSERT_GT(Offline.size(), 2u * HostBlock);

        EngineObjects->Random().init_genrand(20261216);
        // Playback is started on this thread before the host thread asks for its first block.
        EngineObjects->Play(true);
        const std::vector<float> Hosted = HostedRender(Instance, Interleaved, Offline.size() / 2);
        EngineObjects->Stop();
        for (size_t I = 0; I < Offline.size(); ++I)
            ASSERT_EQ(Hosted[I], Offline[I]) << "frame " << I / 2 << (I % 2 ? " right" : " left");
    }
}

TEST(HostedRender, AClosedDeviceStillClearsTheHostsOutputs)
{
    TStartEnvironment Env;
    TMainWindowStart Start(hfPluginMode);
    TBrivoComInstance& Instance = *Start.Instance;
    for (const bool Interleaved : {true, false}) {
        SCOPED_TRACE(Interleaved ? "interleaved" : "split");
        Instance.Dispatcher(6, 0, Interleaved ? 1 : 0);
        Instance.Dispatcher(5, 2, 2);
        // The device is closed after the layout and outputs are set, and the host goes on asking
        // for blocks as if nothing had happened.
        EngineObjects->CloseAudioOutput();
        // The value 9 marks samples that nobody has written. The fifth buffer lies beyond the
        // outputs in both layouts and would reveal a write past the last one.
        std::vector<std::vector<float>> Host(5, std::vector<float>(2 * HostBlock, 9.0f));
        float* Buffers[5] = {Host[0].data(), Host[1].data(), Host[2].data(), Host[3].data(), Host[4].data()};
        std::thread([&] {
            vntest::AudioThreadScope Audio;
            Instance.VSTi_Render_Start(Buffers, 0, HostBlock, 0);
            Instance.VSTi_Render(HostBlock);
            Instance.VSTi_Render_End();
        }).join();
        // Two stereo outputs fill two interleaved buffers of 512 samples or four split ones of
        // 256. In the split case the second half of each buffer must keep its 9.
        const size_t Cleared = Interleaved ? 2 : 4, Samples = Interleaved ? 2 * HostBlock : HostBlock;
        for (size_t B = 0; B < Host.size(); ++B)
            for (size_t I = 0; I < Host[B].size(); ++I)
                ASSERT_EQ(Host[B][I], B < Cleared && I < Samples ? 0.0f : 9.0f) << "buffer " << B << " sample " << I;
    }
}

} // namespace
