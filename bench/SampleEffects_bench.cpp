// The sample effects a channel burns in: reverse, normalise and channel swap over 60 s of
// stereo float at 44.1 kHz, from a file to a file, against sox doing "reverse norm remix 2 1"
// on the same file in the same run (target: within 1.5x of sox).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Units/audio/WAV.h"
#include "bench/RatioReporter.h"
#include "engine/channels/ChannelParams.h"
#include "engine/channels/SampleEffects.h"

namespace {

// 60 x 44100 is 2,646,000 frames. At two 4-byte floats a frame, each raw file holds 21,168,000
// bytes.
constexpr int32_t Frames = 60 * 44100;
// The files have no header, so sox has to be told rate, channels and sample type. The spaces at
// both ends let the string sit between the other words of the command.
const std::string Raw = " -t raw -r 44100 -c 2 -e floating-point -b 32 ";

std::string TempPath(const char* Name)
{
    return (std::filesystem::temp_directory_path() / (std::string("vn-fxbench-") + Name)).string();
}

// The file is written on the first call only. Later calls return the same path, so both contenders
// read identical data.
const std::string& SourceFile()
{
    static const std::string Path = [] {
        const std::string P = TempPath("src.f32");
        std::vector<float> X(2 * size_t(Frames));
        for (int32_t i = 0; i < Frames; ++i) {
            // The two channels differ in level and pitch, so swapping them really changes the
            // data, and their peaks stay below full scale.
            X[2 * size_t(i)] = float(0.4 * std::sin(i * 0.031));
            X[2 * size_t(i) + 1] = float(0.3 * std::sin(i * 0.017));
        }
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(X.data()), std::streamsize(X.size() * 4));
        return P;
    }();
    return Path;
}

void BM_OurReverseNormSwap(benchmark::State& State)
{
    const std::string Out = TempPath("ours.f32");
    TChannelParams P;
    P.FXReverseSample = P.FXNormalize = P.FXReverseStereo = true;
    for (auto _ : State) {
        // Reading and writing the files belong to the timed work, because the sox process has to
        // do both as well.
        std::ifstream F(SourceFile(), std::ios::binary);
        TWAVSample S(2, WF_32F, Frames, false);
        F.read(reinterpret_cast<char*>(S.WAVP), std::streamsize(S.GetSize()));
        ApplySampleEffects(S, P);
        std::ofstream(Out, std::ios::binary).write(reinterpret_cast<const char*>(S.WAVP), std::streamsize(S.GetSize()));
    }
    std::remove(Out.c_str());
}
BENCHMARK(BM_OurReverseNormSwap)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SoxReverseNormSwap(benchmark::State& State)
{
    const std::string Out = TempPath("sox.f32");
    // The format options stand before each file name because sox applies them to the file that
    // follows. "remix 2 1" makes the first output channel from input 2 and the second from input
    // 1.
    const std::string Command = "sox -V1 -q" + Raw + SourceFile() + Raw + Out + " reverse norm remix 2 1";
    for (auto _ : State)
        if (std::system(Command.c_str()) != 0) {
            // SkipWithError only marks the run as failed; the return is what leaves the loop.
            State.SkipWithError("sox failed or is missing");
            return;
        }
    std::remove(Out.c_str());
}
BENCHMARK(BM_SoxReverseNormSwap)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Iterations(5) adds "/iterations:5" to the reported name, so these strings must change along
    // with the registrations.
    Reporter.PrintRatio("reverse_norm_swap_vs_sox", "BM_OurReverseNormSwap/iterations:5",
                        "BM_SoxReverseNormSwap/iterations:5");
    std::remove(SourceFile().c_str());
    benchmark::Shutdown();
}
