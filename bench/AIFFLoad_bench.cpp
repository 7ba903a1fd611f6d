// AIFF loading against sox converting the same file to raw float: five minutes of 24-bit stereo.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

namespace {

void PutBE(std::vector<uint8_t>& b, uint32_t v, int Bytes) {
    for (int i = Bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

const std::string& FiveMinutes() {
    static const std::string Path = [] {
        const std::string P = "/tmp/vn_bench_" + std::to_string(getpid()) + "_5min.aiff";
        const uint32_t Frames = 44100 * 300, DataBytes = Frames * 6;
        std::vector<uint8_t> h = {'F', 'O', 'R', 'M'};
        PutBE(h, 4 + 26 + 16 + DataBytes, 4);
        h.insert(h.end(), {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'});
        PutBE(h, 18, 4);
        PutBE(h, 2, 2);
        PutBE(h, Frames, 4);
        PutBE(h, 24, 2);
        h.insert(h.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0, 'S', 'S', 'N', 'D'});
        PutBE(h, 8 + DataBytes, 4);
        PutBE(h, 0, 8);
        FILE* f = std::fopen(P.c_str(), "wb");
        std::fwrite(h.data(), 1, h.size(), f);
        std::mt19937 Random(1);
        std::vector<uint8_t> Block(1 << 18);
        for (uint64_t Done = 0; Done < DataBytes; Done += Block.size()) {
            for (uint8_t& v : Block)
                v = uint8_t(Random());
            std::fwrite(Block.data(), 1, std::min<uint64_t>(Block.size(), DataBytes - Done), f);
        }
        std::fclose(f);
        return P;
    }();
    return Path;
}

void BM_LoadAIFF_Ours(benchmark::State& State) {
    TWAVSample S;
    const std::u16string Path = Utf8ToUtf16(FiveMinutes());
    for (auto _ : State) {
        if (LoadAIFFFile(Path, S) != 0)
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(S.WAVP);
    }
}
BENCHMARK(BM_LoadAIFF_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// sox reads the file and writes raw float to a pipe that is drained here.
void BM_LoadAIFF_Sox(benchmark::State& State) {
    const std::string Command = "sox " + FiveMinutes() + " -t f32 -";
    std::vector<char> Buffer(1 << 20);
    for (auto _ : State) {
        FILE* p = popen(Command.c_str(), "r");
        if (!p) {
            State.SkipWithError("sox missing");
            break;
        }
        size_t Total = 0;
        while (size_t n = std::fread(Buffer.data(), 1, Buffer.size(), p))
            Total += n;
        if (pclose(p) != 0 || Total == 0)
            State.SkipWithError("sox failed");
        benchmark::DoNotOptimize(Total);
    }
}
BENCHMARK(BM_LoadAIFF_Sox)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        double Ours = 0, Sox = 0;
        void ReportRuns(const std::vector<Run>& Runs) override {
            for (const Run& R : Runs)
                (R.benchmark_name().find("Ours") != std::string::npos ? Ours : Sox) = R.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(Runs);
        }
    } R;
    benchmark::RunSpecifiedBenchmarks(&R);
    if (R.Ours > 0)
        std::printf("ratio AIFFLoad: %.2f\n", R.Sox / R.Ours);
    std::remove(FiveMinutes().c_str());
    return 0;
}
