// MP3 decoding to float: the sample loader against libmpg123 decoding the same file from memory
// straight to float. One minute of stereo at 44100 Hz and 192 kbit/s, encoded at set-up.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Units/audio/MP3Files.h"
#include "Units/audio/WAV.h"
#include "bench/HeapReuse.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

const std::string& OneMinute() {
    static const std::string Path = [] {
        const std::string P = "/tmp/vn_bench_" + std::to_string(getpid()) + "_1min.mp3";
        const int32_t Frames = 44100 * 60;
        TWAVSample S(2, WF_16I, Frames, true);
        for (int32_t i = 0; i < Frames; ++i) {
            const double t = i / 44100.0;
            S.SetSampleAt(i, 0, float(0.4 * std::sin(2 * M_PI * 440 * t) + 0.1 * std::sin(2 * M_PI * 3520 * t)));
            S.SetSampleAt(i, 1, float(0.4 * std::sin(2 * M_PI * 660 * t) + 0.1 * std::sin(2 * M_PI * 5000 * t)));
        }
        if (SaveSampleAsMP3(S, Utf8ToUtf16(P), 192) != 0)
            std::fprintf(stderr, "encoding the benchmark file failed\n");
        return P;
    }();
    return Path;
}

void BM_MP3Decode_Ours(benchmark::State& State) {
    const std::u16string Path = Utf8ToUtf16(OneMinute());
    for (auto _ : State) {
        TWAVSample S;
        if (LoadMP3File(Path, S) != 0) {
            State.SkipWithError("load failed");
            break;
        }
        S.ConvertToFormat(S.FNumChans, WF_32F, false, false);
        benchmark::DoNotOptimize(S.WAVP);
    }
}
BENCHMARK(BM_MP3Decode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file read into memory and decoded by libmpg123 to 32-bit float.
void BM_MP3Decode_Mpg123(benchmark::State& State) {
    for (auto _ : State) {
        std::ifstream f(OneMinute(), std::ios::binary);
        const std::vector<unsigned char> File{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        mpg123_format_none(h);
        mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_open_feed(h);
        mpg123_feed(h, File.data(), File.size());
        std::vector<float> Out;
        std::vector<unsigned char> Buffer(1 << 16);
        size_t Done = 0;
        for (int r = MPG123_OK; r == MPG123_OK || r == MPG123_NEW_FORMAT;) {
            r = mpg123_read(h, Buffer.data(), Buffer.size(), &Done);
            const float* v = reinterpret_cast<const float*>(Buffer.data());
            Out.insert(Out.end(), v, v + Done / 4);
        }
        mpg123_delete(h);
        if (Out.empty())
            State.SkipWithError("mpg123 decoded nothing");
        benchmark::DoNotOptimize(Out.data());
    }
}
BENCHMARK(BM_MP3Decode_Mpg123)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Both sides decode into memory the previous load freed, not into fresh pages.
    KeepFreedBlocksInHeap();
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Speed against libmpg123 alone: above 1 we are faster.
    Reporter.PrintRatio("MP3Decode_speed_vs_mpg123", "BM_MP3Decode_Mpg123/real_time", "BM_MP3Decode_Ours/real_time");
    std::remove(OneMinute().c_str());
    return 0;
}
