// The callback output on a JACK server of the test's own (dummy driver: 8 playback and 4
// capture ports), with a JACK client of the test's own reading our outputs back and feeding one
// of our inputs, played out and recorded.
#include "engine/mixer/tests/ASIORig.h"
#include "engine/mixer/tests/FXTrackRecordingRig.h"
#include "platform/audio/JackASIODriver.h"
#include "testing/JackTestServer.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <numbers>
#include <thread>
#include <unistd.h>

namespace {

constexpr int32_t JackTestRate = 48000;
constexpr int32_t JackTestFrames = 24000;
constexpr double FeedHz = 2000;

void RunJackTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

// Eight ports recording our outputs into buffers reserved ahead, one port playing a sine into
// our first input.
struct TJackTestClient {
    jack_port_t* In[8] = {};
    jack_port_t* Feed = nullptr;
    std::vector<std::vector<float>> Captured = std::vector<std::vector<float>>(8, std::vector<float>(JackTestFrames));
    std::atomic<int32_t> Frames{0};
    std::atomic<bool> Recording{false};
    int64_t FeedPos = 0;

    static int Process(jack_nframes_t N, void* Arg)
    {
        auto* C = static_cast<TJackTestClient*>(Arg);
        auto* Out = static_cast<float*>(jack_port_get_buffer(C->Feed, N));
        for (jack_nframes_t I = 0; I < N; ++I, ++C->FeedPos)
            Out[I] = float(0.5 * std::sin(2 * std::numbers::pi * FeedHz * double(C->FeedPos) / JackTestRate));
        if (!C->Recording.load())
            return 0;
        int32_t At = C->Frames.load();
        const int32_t Take = std::min<int32_t>(int32_t(N), JackTestFrames - At);
        for (int32_t P = 0; P < 8; ++P) {
            const auto* Src = static_cast<const float*>(jack_port_get_buffer(C->In[P], N));
            std::copy_n(Src, Take, C->Captured[size_t(P)].data() + At);
        }
        C->Frames.store(At + Take);
        return 0;
    }
};

// The power of one frequency in a capture (Goertzel), over its second half.
double ToneLevel(const std::vector<float>& S, double Hz)
{
    const double W = 2 * std::numbers::pi * Hz / JackTestRate, Coeff = 2 * std::cos(W);
    double S1 = 0, S2 = 0;
    for (size_t I = S.size() / 2; I < S.size(); ++I) {
        const double S0 = S[I] + Coeff * S1 - S2;
        S2 = S1;
        S1 = S0;
    }
    return std::sqrt(std::max(0.0, S1 * S1 + S2 * S2 - Coeff * S1 * S2)) / double(S.size() / 2);
}

// Our port whose name ends as Suffix: not the server's own, not the test client's.
std::string OurPort(jack_client_t* Client, const std::string& Suffix)
{
    std::string Found;
    if (const char** Ports = jack_get_ports(Client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0)) {
        for (const char** P = Ports; *P; ++P) {
            const std::string Name = *P;
            if (Name.rfind("system:", 0) != 0 && Name.rfind("vn_test:", 0) != 0 && Name.size() > Suffix.size() &&
                Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
                Found = Name;
        }
        jack_free(Ports);
    }
    return Found;
}

// The server, the test client and a rig whose only driver is JACK, as the tests share them.
struct TJackSetUp {
    std::string ServerName = "vn_asio_test_" + std::to_string(getpid());
    vntest::TScopedEnv ServerEnv{"JACK_DEFAULT_SERVER", ServerName.c_str()};
    vntest::TJackTestServer Server{ServerName, {JackTestRate, 256, 8, 4}};
    jack_client_t* Client = Server.Connect("vn_test");
    TJackTestClient Test;

    TJackSetUp()
    {
        TJackASIODriver::CallbackGuard = RunJackTrapped;
        TMixerThread::ThreadGuard = RunJackTrapped;
    }
    ~TJackSetUp()
    {
        if (Client) {
            jack_deactivate(Client);
            jack_client_close(Client);
        }
        TJackASIODriver::CallbackGuard = nullptr;
        TMixerThread::ThreadGuard = nullptr;
    }
    template <class TRig>
    static void UseJack(TRig& Rig)
    {
        Rig.ASIO.ListDriversProc = ListAsioDrivers;
        Rig.ASIO.CreateDriver = CreateASIODriver;
        Rig.Output.AudioDeviceList = {{"JACK", OutputKind_ASIO, JackASIODriverID, 0, 0, 0}};
        Rig.Mix().SetMixSampleRate(JackTestRate);
    }
    bool StartTestClient()
    {
        for (int32_t P = 0; P < 8; ++P)
            Test.In[P] = jack_port_register(Client, ("in_" + std::to_string(P + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        Test.Feed = jack_port_register(Client, "feed", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(Client, TJackTestClient::Process, &Test);
        return jack_activate(Client) == 0;
    }
    // Its sine into our first input, our first Outputs outputs (the device opens only the
    // pairs tracks are routed to) into its inputs; again after every reopen, which makes new
    // ports.
    void ConnectOurPorts(int32_t Outputs = 8)
    {
        const std::string Input = OurPort(Client, ":capture_1");
        ASSERT_FALSE(Input.empty());
        EXPECT_EQ(jack_connect(Client, jack_port_name(Test.Feed), Input.c_str()), 0);
        for (int32_t P = 0; P < Outputs; ++P) {
            const std::string Ours = OurPort(Client, ":playback_" + std::to_string(P + 1));
            ASSERT_FALSE(Ours.empty()) << "output " << P + 1;
            EXPECT_EQ(jack_connect(Client, Ours.c_str(), jack_port_name(Test.In[P])), 0);
        }
    }
    // Half a second of our outputs, after they settle.
    bool Capture()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Test.Frames = 0;
        Test.Recording = true;
        for (int Try = 0; Try < 1000 && Test.Frames.load() < JackTestFrames; ++Try)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Test.Recording = false;
        return Test.Frames.load() == JackTestFrames;
    }
};

} // namespace

TEST(ASIOJack, PairsPlayTheirTracksAndTheInputReachesItsTrackAndABufferSizeChangeReopens)
{
    VN_REQUIRE_TOOLS("jackd");
    TJackSetUp Jack;
    ASSERT_TRUE(Jack.Client) << "the JACK server did not start";

    TASIORig Rig;
    Jack.UseJack(Rig);
    TAsioDriverList Drivers;
    Rig.ASIO.ListDrivers(Drivers);
    ASSERT_EQ(Drivers.size(), 1u);
    EXPECT_EQ(Drivers[0].name, "JACK");
    const double PairHz[4] = {0, 1000, 3000, FeedHz};
    Rig.RoutineLinks.OnBassSynth = [&](int32_t Slice) {
        for (int32_t T = 1; T <= 2; ++T) {
            TFXTrack& Tr = Rig.Mixer.Track(T + 1);
            for (int32_t F = 0; F < Slice; ++F)
                Tr.Buffer()[2 * F] = Tr.Buffer()[2 * F + 1] =
                    float(0.5 * std::sin(2 * std::numbers::pi * PairHz[T] * double(Rig.Routine.SliceStart + F) / JackTestRate));
            Tr.Used = 2;
        }
    };
    Rig.Mixer.Track(2).OutputChanNum = 1;
    Rig.Mixer.Track(3).OutputChanNum = 2;
    Rig.Mixer.Track(4).InputChanNum = 2;  // mono, the first capture port
    Rig.Mixer.Track(4).OutputChanNum = 3;
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO) << ::testing::PrintToString(Rig.OutputLinks.ErrorBoxes);
    EXPECT_TRUE(TakeShownMessageBoxes().empty()) << "the server's rate is the project's";
    EXPECT_EQ(Rig.Mix().MixBufferLength, 256);
    EXPECT_EQ(Rig.ASIO.ValidAsioOutputs.size(), 4u);
    EXPECT_EQ(Rig.Output.MixOutItems[1].Text, "playback_1 - playback_2");

    ASSERT_TRUE(Jack.StartTestClient());
    ASSERT_NO_FATAL_FAILURE(Jack.ConnectOurPorts());
    auto CheckPairs = [&] {
        for (int32_t Pair = 1; Pair < 4; ++Pair)
            for (int32_t Side = 0; Side < 2; ++Side) {
                const std::vector<float>& S = Jack.Test.Captured[size_t(2 * Pair + Side)];
                SCOPED_TRACE("pair " + std::to_string(Pair) + " side " + std::to_string(Side));
                // A loaded machine drops some cycles (the mixer thread misses the time-out):
                // the tone need only lead clearly.
                const double Own = ToneLevel(S, PairHz[Pair]);
                EXPECT_GT(Own, 0.02);
                for (int32_t Other = 1; Other < 4; ++Other) {
                    if (Other == Pair)
                        continue;
                    EXPECT_LT(ToneLevel(S, PairHz[Other]), Own * 0.3) << PairHz[Other] << " Hz";
                }
            }
    };
    ASSERT_TRUE(Jack.Capture());
    CheckPairs();

    // The test client changes the server's buffer size: the device is reopened with it.
    const int32_t PostsBefore = Rig.Rack.SongRig.Posts.PostedCount();
    ASSERT_EQ(jack_set_buffer_size(Jack.Client, 512), 0);
    bool Reopen = false;
    for (int Try = 0; Try < 500 && !Reopen; ++Try) {
        for (int32_t I = PostsBefore; I < Rig.Rack.SongRig.Posts.PostedCount(); ++I)
            Reopen = Reopen || (Rig.Rack.SongRig.Posts.Posted(I).Id == -1 &&
                                Rig.Rack.SongRig.Posts.Posted(I).Value == ASIOReopenRefreshKind);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(Reopen);
    Rig.Output.OpenAudioDevice();
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO);
    EXPECT_EQ(Rig.Mix().MixBufferLength, 512);
    ASSERT_NO_FATAL_FAILURE(Jack.ConnectOurPorts());
    ASSERT_TRUE(Jack.Capture());
    CheckPairs();
    Rig.Output.CloseAudioDevice();
}

TEST(ASIOJack, TwoPairsFollowOneMainVolumeCurve)
{
    VN_REQUIRE_TOOLS("jackd");
    TJackSetUp Jack;
    ASSERT_TRUE(Jack.Client) << "the JACK server did not start";

    TASIORig Rig;
    Jack.UseJack(Rig);
    // The main volume falls and rises every 4096 frames, the output applying its ramp to each pair.
    Rig.RoutineLinks.OnMasterGainRamp = [&](float Goal, int32_t Slice) { Rig.Output.StartMainVolumeRamp(Goal, Slice); };
    Rig.TrackLinks.OnMainVolume = [&](float* Buffer) { Rig.Output.ApplyMainVolumeRamp(Buffer); };
    Rig.RoutineLinks.OnBassSynth = [&](int32_t Slice) {
        Rig.Routine.MainVolume = (Rig.Routine.SliceStart >> 12) & 1 ? 0.2f : 1.0f;
        for (const int32_t T : {2, 3}) {
            TFXTrack& Tr = Rig.Mixer.Track(T);
            std::fill(Tr.Buffer(), Tr.Buffer() + 2 * Slice, 0.5f);
            Tr.Used = 2;
        }
    };
    Rig.Mixer.Track(2).OutputChanNum = 1;
    Rig.Mixer.Track(3).OutputChanNum = 2;
    Rig.Mixer.Track(4).InputChanNum = 2;  // the test client's feed has a port to go to
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO) << ::testing::PrintToString(Rig.OutputLinks.ErrorBoxes);
    ASSERT_TRUE(Jack.StartTestClient());
    ASSERT_NO_FATAL_FAILURE(Jack.ConnectOurPorts(6));
    ASSERT_TRUE(Jack.Capture());
    Rig.Output.CloseAudioDevice();

    const std::vector<float>& First = Jack.Test.Captured[2];
    const std::vector<float>& Second = Jack.Test.Captured[4];
    EXPECT_EQ(std::mismatch(First.begin(), First.end(), Second.begin()).first - First.begin(), ptrdiff_t(First.size()));
    // The capture holds whole ramps, not only their ends.
    const auto Between = std::count_if(First.begin(), First.end(), [](float V) { return V > 0.15f && V < 0.45f; });
    EXPECT_GT(Between, 1000);
    EXPECT_NEAR(*std::max_element(First.begin(), First.end()), 0.5f, 1e-4);
}

TEST(ASIOJack, TheInputIsRecordedIntoAnArmedTracksWAV)
{
    VN_REQUIRE_TOOLS("jackd", "sox", "python3");
    TJackSetUp Jack;
    ASSERT_TRUE(Jack.Client) << "the JACK server did not start";

    TASIORigOn<TRecordingRig> Rig;
    Jack.UseJack(Rig);
    constexpr int32_t Track = 4;
    Rig.T(Track).InputChanNum = 2;  // mono, the first capture port
    Rig.Mixer.Options.Rec32Bit = true;
    Rig.Open(0);
    ASSERT_EQ(Rig.Output.OutputDeviceKind, OutputKind_ASIO) << ::testing::PrintToString(Rig.OutputLinks.ErrorBoxes);
    ASSERT_TRUE(Jack.StartTestClient());
    // Only the master's pair plays.
    ASSERT_NO_FATAL_FAILURE(Jack.ConnectOurPorts(2));

    // The engine hands the open driver's input latency to the recording.
    Rig.Rack.Hosting.Song.ASIOInputLatency = Rig.ASIO.ASIOInLatency;
    Rig.Rec.ArmRecording(Track, true, false);
    Rig.Links.Records = true;
    Rig.Rec.StartFXTrackRecordings();
    ASSERT_NE(Rig.T(Track).WAVStream, nullptr);
    ASSERT_TRUE(Jack.Capture());
    ASSERT_TRUE(Jack.Capture());
    Rig.Output.CloseAudioDevice();
    const std::string File = Rig.EndTake(Track);
    ASSERT_FALSE(File.empty());
    EXPECT_TRUE(Rig.Boxes().empty());

    const std::string Chunks = Rig.Chunks(File);
    EXPECT_EQ(RecordedChunkLine(Chunks, "fmt"), "fmt 16 3 2 48000 384000 8 32") << Chunks;
    const int64_t Frames = RecordedDataBytes(Chunks) / 8;
    EXPECT_GT(Frames, JackTestRate / 2) << Chunks;
    const std::string Sox = vntest::ToolOutput("sox --i '" + File + "'");
    EXPECT_NE(Sox.find("= " + std::to_string(Frames) + " samples"), std::string::npos) << Sox;

    // Both sides hold the fed sine (0.5 at 2 kHz); a loaded machine may drop a few cycles.
    for (const char* Side : {"1", "2"}) {
        SCOPED_TRACE(Side);
        const std::string Stat = vntest::ToolOutput("sox '" + File + "' -n remix " + Side + " stat", true);
        const auto Field = [&](const std::string& Name) {
            const size_t At = Stat.find(Name + ":");
            return At == std::string::npos ? -1.0 : std::stod(Stat.substr(At + Name.size() + 1));
        };
        EXPECT_NEAR(Field("Maximum amplitude"), 0.5, 0.05) << Stat;
        EXPECT_NEAR(Field("RMS     amplitude"), 0.5 / std::sqrt(2.0), 0.06) << Stat;
        EXPECT_NEAR(Field("Rough   frequency"), FeedHz, 100) << Stat;
    }
}
