// The PortAudio stream against a JACK server of the test's own (dummy driver, no sound card),
// read back through a JACK client of the test's own.
#include "platform/audio/PortAudioStream.h"
#include "testing/JackTestServer.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int32_t JackRate = 44100;
constexpr int32_t JackCaptureFrames = 16384;

// Two input ports recording into a buffer reserved ahead.
struct TJackReader {
    jack_port_t* In[2] = {};
    std::vector<float> Left = std::vector<float>(JackCaptureFrames), Right = std::vector<float>(JackCaptureFrames);
    std::atomic<int32_t> Frames{0};
    std::atomic<bool> Recording{false};  // from once the ports are connected

    // Writes only into the vectors sized up front. Frames is stored after the samples, so a thread
    // that sees the full count also sees the data; once full, further cycles add nothing.
    static int Process(jack_nframes_t N, void* Arg)
    {
        auto* R = static_cast<TJackReader*>(Arg);
        if (!R->Recording.load())
            return 0;
        const auto* L = static_cast<const float*>(jack_port_get_buffer(R->In[0], N));
        const auto* Rt = static_cast<const float*>(jack_port_get_buffer(R->In[1], N));
        int32_t At = R->Frames.load();
        for (jack_nframes_t I = 0; I < N && At < JackCaptureFrames; ++I, ++At) {
            R->Left[size_t(At)] = L[I];
            R->Right[size_t(At)] = Rt[I];
        }
        R->Frames.store(At);
        return 0;
    }
};

// The scope object lives just as long as Run, so the trap covers the callback and not the rest of
// PortAudio's thread.
void RunCallbackTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

} // namespace

TEST(PortAudioStream, PlaysTheRingIntoAJackServer)
{
    VN_REQUIRE_TOOLS("jackd");
    // The process id gives test runs at the same time servers of their own.
    const std::string ServerName = "vn_pa_test_" + std::to_string(getpid());
    // Set before the first JACK or PortAudio call, because the JACK library takes its default
    // server name from this variable.
    vntest::TScopedEnv Server("JACK_DEFAULT_SERVER", ServerName.c_str());
    vntest::TJackTestServer Jack(ServerName, {JackRate});
    jack_client_t* Client = Jack.Connect("vn_reader");
    ASSERT_TRUE(Client) << "the JACK server did not start";

    int32_t JackDevice = -1;
    for (const TPortAudioDevice& D : EnumeratePortAudioOutputs())
        if (D.HostAPI.find("JACK") != std::string::npos)
            JackDevice = D.Index;
    ASSERT_GE(JackDevice, 0) << "PortAudio offers no JACK device";

    // A ring holding whole periods of a 689 Hz sine at half scale, played over and over.
    TStreamRing Ring;
    Ring.Setup(TStreamSampleFormat::Float32, 1024);
    auto* Samples = reinterpret_cast<float*>(Ring.Data());
    // A cycle of 64 frames fits 32 times into 2048, so the ring loops without a jump; 44100 / 64
    // is about 689 Hz.
    for (int32_t F = 0; F < 2048; ++F)
        Samples[2 * F] = Samples[2 * F + 1] = float(0.5 * std::sin(2 * std::numbers::pi * F / 64));

    TPortAudioStream Stream(JackDevice);
    std::string Error;
    ASSERT_TRUE(Stream.Connect(Error)) << Error;
    ASSERT_TRUE(Stream.OpenStream(Ring, JackRate, Error)) << Error;
    const int32_t Period = Stream.PeriodFrames();
    EXPECT_EQ(Period, 512);
    EXPECT_EQ(Period & (Period - 1), 0);

    TJackReader Reader;
    Reader.In[0] = jack_port_register(Client, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    Reader.In[1] = jack_port_register(Client, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // JACK wants the process callback set before activation, and ports can be connected only
    // afterwards.
    jack_set_process_callback(Client, TJackReader::Process, &Reader);
    ASSERT_EQ(jack_activate(Client), 0);

    // Installed before Start and cleared after Stop, so it does not change while callbacks run.
    TPortAudioStream::CallbackGuard = RunCallbackTrapped;
    ASSERT_TRUE(Stream.Start());
    // PortAudio's ports: the outputs that are neither the driver's nor ours.
    std::vector<std::string> Outputs;
    // The ports may appear a little after Start, so this looks for them up to 50 times, 20 ms
    // apart: about a second.
    for (int Try = 0; Try < 50 && Outputs.size() < 2; ++Try) {
        Outputs.clear();
        if (const char** Ports = jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
            for (const char** P = Ports; *P; ++P)
                if (std::string(*P).rfind("system:", 0) != 0)
                    Outputs.push_back(*P);
            jack_free(Ports);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Outputs.size(), 2u);
    // Which output comes first does not matter, as both channels carry the same sine.
    EXPECT_EQ(jack_connect(Client, Outputs[0].c_str(), jack_port_name(Reader.In[0])), 0);
    EXPECT_EQ(jack_connect(Client, Outputs[1].c_str(), jack_port_name(Reader.In[1])), 0);
    Reader.Recording = true;
    // 16384 frames last about 0.37 s at 44100 Hz; the loop gives up after about 4 s.
    for (int Try = 0; Try < 400 && Reader.Frames.load() < JackCaptureFrames; ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Stream.Stop();
    // Process is no longer called after this, so Reader can be examined and go out of scope.
    jack_deactivate(Client);
    jack_client_close(Client);
    TPortAudioStream::CallbackGuard = nullptr;
    ASSERT_EQ(Reader.Frames.load(), JackCaptureFrames);
    EXPECT_GT(Ring.FramesPlayed(), 0);

    // Level and frequency over the second half of the capture, well past the connection.
    double Peak = 0, SumSquares = 0;
    int32_t Rises = 0;
    const int32_t From = JackCaptureFrames / 2;
    for (int32_t I = From; I < JackCaptureFrames; ++I) {
        Peak = std::max(Peak, double(std::fabs(Reader.Left[size_t(I)])));
        SumSquares += double(Reader.Right[size_t(I)]) * Reader.Right[size_t(I)];
        // Counts rising zero crossings, one a cycle: 8192 / 64 = 128.
        Rises += Reader.Left[size_t(I - 1)] < 0 && Reader.Left[size_t(I)] >= 0;
    }
    EXPECT_NEAR(Peak, 0.5, 0.01);
    EXPECT_NEAR(std::sqrt(SumSquares / From), 0.5 / std::sqrt(2.0), 0.01);
    // 128 rises give 128 * 44100 / 8192 = 689.06 Hz. One rise more or less moves this by 5.4 Hz,
    // so the tolerance of 15 allows two.
    const double Frequency = Rises * double(JackRate) / From;
    EXPECT_NEAR(Frequency, JackRate / 64.0, 15);
}
