// A new user's first start on a desktop with a window manager: the README's run command with the
// demo project, settings empty; once with null audio (its screenshot kept for review), once
// through a JACK server, where a client of the test records what the space bar plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/tests/ProgramRun.h"
#include "host/tests/x11/DesktopWindows.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/GoldenPng.h"
#include "testing/JackTestServer.h"
#include "testing/OutsideTools.h"

namespace program_first_start_test {

using namespace programtest;

std::string DemoProject() { return (fs::path(VN_PROGRAM).parent_path() / "Data/Projects/NewStuff.vnp").string(); }

// The window's part on the screen.
TRect WindowArea(unsigned long Window)
{
    const TRect W = XWindowRect(Window);
    const TRect Screen = XWinInfoArea(x11test::RunOnDisplay("xwininfo -root"));
    return {std::max(W.Left, Screen.Left), std::max(W.Top, Screen.Top), std::min(W.Right, Screen.Right),
            std::min(W.Bottom, Screen.Bottom)};
}

// Waits for the program's window to carry the demo's name in its caption: the id.
unsigned long AwaitDemoWindow(const TProgramRun& Run)
{
    unsigned long Window = 0;
    AwaitTrue(
        [&] {
            const auto [Id, Title] = TitledWindowOf(Run.Pid());
            Window = Title.find("NewStuff") != std::string::npos ? Id : 0;
            return Window != 0;
        },
        60000);
    return Window;
}

// Kept in the build folder; a reviewer looks at it and it goes to docs/review/.
void KeepWindowPicture(unsigned long Window, const std::string& FileName)
{
    const TRect Area = WindowArea(Window);
    std::vector<uint32_t> Pixels = x11test::BlendedScreenshot(Area);
    for (uint32_t& P : Pixels)
        P |= 0xFF000000;
    const int32_t Width = Area.Right - Area.Left, Height = Area.Bottom - Area.Top;
    ASSERT_EQ(Pixels.size(), size_t(Width) * size_t(Height));
    std::ofstream(FileName, std::ios::binary)
        << EncodePng(reinterpret_cast<const uint8_t*>(Pixels.data()), Width * 4, Width, Height);
}

// Loudness over 10 ms (441 frames at 44100 Hz) of interleaved stereo, every Hop frames: onsets
// stand out, and a curve finely stepped can be aligned finely.
constexpr size_t LoudnessWindow = 441;
std::vector<double> Loudness(const std::vector<float>& Stereo, size_t From, size_t To, size_t Hop = LoudnessWindow)
{
    std::vector<double> Curve;
    for (size_t At = From; At + LoudnessWindow <= To; At += Hop) {
        double Sum = 0;
        for (size_t F = At; F < At + LoudnessWindow; ++F)
            Sum += Stereo[2 * F] * Stereo[2 * F] + Stereo[2 * F + 1] * Stereo[2 * F + 1];
        Curve.push_back(std::sqrt(Sum / LoudnessWindow));
    }
    return Curve;
}

// The 16-bit stereo frames of a render, as floats.
std::vector<float> RenderedFrames(const std::string& File)
{
    std::ifstream In(File, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::vector<float> Stereo;
    for (size_t At = 12; At + 8 <= Bytes.size();) {
        uint32_t Size = 0;
        std::memcpy(&Size, Bytes.data() + At + 4, 4);
        if (Bytes.compare(At, 4, "data") == 0) {
            for (size_t S = At + 8; S + 2 <= std::min<size_t>(Bytes.size(), At + 8 + Size); S += 2) {
                int16_t V = 0;
                std::memcpy(&V, Bytes.data() + S, 2);
                Stereo.push_back(V / 32768.0f);
            }
            break;
        }
        At += 8 + Size + (Size & 1);
    }
    return Stereo;
}

// The first frame from From on that is not silent; To when none is.
size_t Onset(const std::vector<float>& Stereo, size_t From, size_t To)
{
    while (From < To && std::fabs(Stereo[2 * From]) < 1e-3f && std::fabs(Stereo[2 * From + 1]) < 1e-3f)
        ++From;
    return From;
}

// Pearson's correlation of two stretches of loudness.
double Correlation(const double* A, const double* B, size_t Length)
{
    double Sa = 0, Sb = 0, Saa = 0, Sbb = 0, Sab = 0;
    for (size_t I = 0; I < Length; ++I)
        Sa += A[I], Sb += B[I], Saa += A[I] * A[I], Sbb += B[I] * B[I], Sab += A[I] * B[I];
    const double Var = (Saa - Sa * Sa / Length) * (Sbb - Sb * Sb / Length);
    return Var > 0 ? (Sab - Sa * Sb / Length) / std::sqrt(Var) : -1;
}

// How a take follows the song, both curves stepped by FollowHop from their first sound: each
// quarter second of the song against the take's best match at most 60 ms later than the one
// before (a round the program lost on a busy machine only delays what follows), the mean of
// their correlations.
constexpr size_t FollowHop = 32;
double FollowsSong(const std::vector<double>& Take, const std::vector<double>& Song)
{
    constexpr size_t Chunk = 44100 / 4 / FollowHop, Reach = 44100 * 6 / 100 / FollowHop;
    size_t Lag = 0, Chunks = 0;
    double Sum = 0;
    for (size_t At = 0; At + Chunk <= Song.size(); At += Chunk) {
        if (*std::max_element(Song.begin() + At, Song.begin() + At + Chunk) < 1e-3)
            continue;
        double Best = -1;
        size_t BestLag = Lag;
        for (size_t L = Lag; L <= Lag + Reach && At + L + Chunk <= Take.size(); ++L)
            if (const double R = Correlation(Take.data() + At + L, Song.data() + At, Chunk); R > Best)
                Best = R, BestLag = L;
        Lag = BestLag;
        Sum += Best;
        ++Chunks;
    }
    return Chunks ? Sum / Chunks : -1;
}

// A JACK client of the test's own recording two ports into memory from its process callback.
class TJackRecorder {
public:
    explicit TJackRecorder(vntest::TJackTestServer& Server, size_t Seconds) : FStereo(2 * 44100 * Seconds)
    {
        FClient = Server.Connect("recorder");
        if (!FClient)
            return;
        for (int C = 0; C < 2; ++C)
            FPorts[C] = jack_port_register(FClient, C ? "in_2" : "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(FClient, &TJackRecorder::Process, this);
        jack_activate(FClient);
    }
    ~TJackRecorder()
    {
        if (FClient)
            jack_client_close(FClient);
    }
    bool Connect(const std::string& Left, const std::string& Right)
    {
        return FClient && jack_connect(FClient, Left.c_str(), jack_port_name(FPorts[0])) == 0 &&
               jack_connect(FClient, Right.c_str(), jack_port_name(FPorts[1])) == 0;
    }
    size_t Frames() const { return FFrames.load(); }
    const std::vector<float>& Stereo() const { return FStereo; }

private:
    static int Process(jack_nframes_t Count, void* Arg)
    {
        auto& Self = *static_cast<TJackRecorder*>(Arg);
        const auto* L = static_cast<const float*>(jack_port_get_buffer(Self.FPorts[0], Count));
        const auto* R = static_cast<const float*>(jack_port_get_buffer(Self.FPorts[1], Count));
        size_t At = Self.FFrames.load(std::memory_order_relaxed);
        for (jack_nframes_t F = 0; F < Count && 2 * At + 1 < Self.FStereo.size(); ++F, ++At) {
            Self.FStereo[2 * At] = L[F];
            Self.FStereo[2 * At + 1] = R[F];
        }
        Self.FFrames.store(At, std::memory_order_release);
        return 0;
    }
    jack_client_t* FClient = nullptr;
    jack_port_t* FPorts[2] = {};
    std::vector<float> FStereo;
    std::atomic<size_t> FFrames{0};
};

TEST(ProgramFirstStart, TheDemoOpensInTheMainWindowAndTheWindowManagerClosesIt)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xwininfo");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TUserFolders Folders;
    TProgramRun Run(Folders, {DemoProject()}, Folders.Path("work"), {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11"});
    const unsigned long Window = AwaitDemoWindow(Run);
    ASSERT_NE(Window, 0u) << Run.Errors() << x11test::RunOnDisplay("wmctrl -l -p");

    KeepWindowPicture(Window, "first-start-demo.png");

    x11test::RunOnDisplay("wmctrl -i -c " + std::to_string(Window));
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
    EXPECT_TRUE(Folders.TempEmpty());
}

// Space plays the demo through the JACK device of the settings and space stops it: what a client
// of the server records follows the headless render from the song's start, both times.
TEST(ProgramFirstStart, TheJACKDeviceOfTheSettingsPlaysTheSongFromItsStartEachTime)
{
    VN_REQUIRE_X11("openbox", "wmctrl", "xdotool", "jackd", "jack_lsp");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TUserFolders Folders;
    TProgramRun Render(Folders, {DemoProject(), "--render", "song.wav"}, Folders.Path("work"),
                       {"VELVONA_PLATFORM=headless", "DISPLAY="});
    ASSERT_EQ(Render.Wait(180000), 0) << Render.Errors();
    const std::vector<float> SongFrames = RenderedFrames(Folders.Path("work/song.wav"));

    // A busy machine makes the program late for a period now and then: the server waits for it,
    // as a musician's would not, so that the take keeps the song's time.
    vntest::TJackTestServer Server("vnfirststart" + std::to_string(getpid()), {.Synchronous = true});
    std::ofstream(Folders.Path("home/user.registry")) << "Velvona registry 1\n"
                                                         "[Software\\Quorvane\\Velvona 12\\Devices\\Audio output]\n"
                                                         "\"Device name\"=sz:\"1JACK\"\n"
                                                         "end\n";
    const std::string ServerEnv = "JACK_DEFAULT_SERVER=" + Server.Name;
    TProgramRun Run(Folders, {DemoProject()}, Folders.Path("work"),
                    {"DISPLAY=" + X11->Display, "VELVONA_PLATFORM=x11", "VELVONA_AUDIO=", ServerEnv});
    const unsigned long Window = AwaitDemoWindow(Run);
    ASSERT_NE(Window, 0u) << Run.Errors();
    TJackRecorder Recorder(Server, 20);
    ASSERT_TRUE(AwaitTrue([&] { return Recorder.Connect("Velvona:playback_1", "Velvona:playback_2"); }))
        << vntest::ToolOutput(ServerEnv + " jack_lsp");

    const std::string Id = std::to_string(Window);
    // Where the recording stood when each key went: play, stop, play, stop.
    auto Press = [&] {
        const size_t At = Recorder.Frames();
        x11test::RunOnDisplay("xdotool windowactivate --sync " + Id + " key space");
        return At;
    };
    auto Hold = [](int Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); };
    const size_t Play1 = Press();
    Hold(2000);
    KeepWindowPicture(Window, "playing-demo.png");
    Hold(2000);
    const size_t Stop1 = Press();
    Hold(1000);
    const size_t Play2 = Press();
    Hold(4000);
    const size_t Stop2 = Press();

    // Three seconds of each take from its first sound against the song's, which start together
    // when play starts at the song's start.
    const size_t Seconds3 = 3 * 44100;
    const size_t SongStart = Onset(SongFrames, 0, SongFrames.size() / 2);
    const std::vector<double> Song = Loudness(SongFrames, SongStart, SongStart + Seconds3, FollowHop);
    for (const auto [From, To] : {std::pair{Play1, Stop1}, std::pair{Play2, Stop2}}) {
        const size_t Start = Onset(Recorder.Stereo(), From, To);
        // A loaded machine delays the key's handling (seen: 1.1 s with every core busy).
        EXPECT_LT(Start, From + 3 * 44100) << "silent three seconds after the key";
        const double Took = FollowsSong(Loudness(Recorder.Stereo(), Start, To, FollowHop), Song);
        EXPECT_GE(Took, 0.99) << "take from " << From << " sounding at " << Start;
    }
    // Stopped, the song is silent again.
    Hold(1000);
    const std::vector<double> After = Loudness(Recorder.Stereo(), Stop2 + 44100 / 2, Recorder.Frames());
    EXPECT_TRUE(!After.empty() && *std::max_element(After.begin(), After.end()) < 1e-4);

    x11test::RunOnDisplay("wmctrl -i -c " + Id);
    EXPECT_EQ(Run.Wait(), 0) << Run.Errors();
}

} // namespace program_first_start_test
