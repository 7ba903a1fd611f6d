// Start-up: from spawning the program (empty settings, null audio, on its own Xvfb) until its
// main window's first frame reads back from the server, against a minimal GTK 3 program that
// shows a window of the same size in the same place and paints it once. Each run is ended
// before the next starts (by SIGTERM, which closes the program's main window); only the time
// to the first frame is counted.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "bench/RatioReporter.h"
#include "bench/XvfbServer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

Display* Server = nullptr;
std::string DisplayName;
std::string Home; // settings, temporary and runtime folders, emptied before each run

// Nine points spread over the screen, where both windows lie: a window's first frame changes
// some of them, whatever it shows at any one point (the main window's wallpaper may be as black
// as the empty screen at its centre).
std::vector<unsigned long> ProbePixels()
{
    std::vector<unsigned long> Pixels;
    for (const int Y : {270, 540, 700})
        for (const int X : {480, 960, 1200}) {
            XImage* Image = XGetImage(Server, DefaultRootWindow(Server), X, Y, 1, 1, AllPlanes, ZPixmap);
            Pixels.push_back(Image ? XGetPixel(Image, 0, 0) & 0xFFFFFF : 0);
            if (Image)
                XDestroyImage(Image);
        }
    return Pixels;
}

pid_t Spawn(const std::string& Program)
{
    std::error_code E;
    fs::remove_all(Home, E);
    for (const char* Sub : {"home", "tmp", "run"})
        fs::create_directories(Home + Sub);
    fs::permissions(Home + "run", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> Env{"DISPLAY=" + DisplayName, "VELVONA_HOME=" + Home + "home/", "TMPDIR=" + Home + "tmp",
                                 "XDG_RUNTIME_DIR=" + Home + "run", "VELVONA_AUDIO=null", "VELVONA_PLATFORM=x11",
                                 "HOME=" + Home + "home", std::string("PATH=") + (getenv("PATH") ? getenv("PATH") : "")};
    std::vector<char*> V;
    for (std::string& S : Env)
        V.push_back(S.data());
    V.push_back(nullptr);
    std::string Arg0 = Program;
    char* Argv[] = {Arg0.data(), nullptr};
    pid_t Pid = 0;
    if (posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv, V.data()) != 0)
        return 0;
    return Pid;
}

// Seconds from the spawn to the first frame; 0 when none came within 30 seconds.
double TimeToFirstFrame(const std::string& Program)
{
    const std::vector<unsigned long> Before = ProbePixels();
    const Clock::time_point Start = Clock::now();
    const pid_t Pid = Spawn(Program);
    if (!Pid)
        return 0;
    double Seconds = 0;
    while (Clock::now() - Start < std::chrono::seconds(30)) {
        if (ProbePixels() != Before) {
            Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
    return Seconds;
}

void Run(benchmark::State& State, const std::string& Program)
{
    for (auto _ : State) {
        const double Seconds = TimeToFirstFrame(Program);
        if (Seconds <= 0) {
            State.SkipWithError("no frame within 30 seconds");
            return;
        }
        State.SetIterationTime(Seconds);
    }
}

void BM_ProgramFirstFrame(benchmark::State& State) { Run(State, VN_PROGRAM); }
void BM_MinimalGtkFirstFrame(benchmark::State& State) { Run(State, VN_REFERENCE); }

BENCHMARK(BM_ProgramFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalGtkFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const pid_t Xvfb = StartXvfbServer(DisplayName);
    if (DisplayName.empty()) {
        std::printf("no Xvfb: the start-up benchmark needs an X server of its own\n");
        return 0;
    }
    Server = XOpenDisplay(DisplayName.c_str());
    Home = (fs::temp_directory_path() / ("velvona-startup-bench-" + std::to_string(getpid()))).string() + "/";
    if (Server) {
        TRatioReporter Reporter(TRatioReporter::ctReal);
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        // The target is at most 4.
        Reporter.PrintRatio("startup_first_frame_vs_minimal_gtk", "BM_ProgramFirstFrame/iterations:10/manual_time",
                            "BM_MinimalGtkFirstFrame/iterations:10/manual_time");
        XCloseDisplay(Server);
    }
    std::error_code E;
    fs::remove_all(Home, E);
    kill(Xvfb, SIGTERM);
    waitpid(Xvfb, nullptr, 0);
    benchmark::Shutdown();
}
