// MP3 saving at 128 kbit/s against libmp3lame encoding the same frames at the same settings
// straight to a file: a minute of stereo at 44100 Hz.
#include <benchmark/benchmark.h>

#include <lame/lame.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Units/audio/MP3Files.h"
#include "bench/RatioReporter.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

namespace {

// Times our MP3 saving and libmp3lame on one shared minute of 16-bit stereo and prints the ratio
// of their times. Minute() builds the signal on first use, and both benchmarks call it before
// their timed loops, so synthesis stays out of the figures. Both sides overwrite the same
// temporary file, which main removes after the runs.
constexpr int32_t Frames = 44100 * 60;

TWAVSample& Minute() {
    static TWAVSample S(2, WF_16I, Frames, false);
    static bool Made = false;
    if (!Made) {
        // The fixed seed repeats the same noise from run to run.
        std::mt19937 Random(1);
        std::uniform_real_distribution<double> Noise(-0.01, 0.01);
        auto* p = reinterpret_cast<int16_t*>(S.WAVP);
        for (int32_t i = 0; i < Frames; ++i)
            for (int c = 0; c < 2; ++c) {
                double t = double(i) / 44100;
                // Left carries 220 Hz and right 330 Hz, so the channels differ. The peak is at
                // most 0.3 + 0.2 + 0.01 = 0.51, about 16711 once scaled, which fits 16 bits.
                double x = 0.3 * std::sin(2 * M_PI * (220 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 1375 * t) + Noise(Random);
                p[i * 2 + c] = int16_t(std::lrint(x * 32767));
            }
        Made = true;
    }
    return S;
}

const std::string& OutPath() {
    // The process id keeps benchmarks running side by side off each other's file.
    static const std::string Path = "/tmp/vn_bench_" + std::to_string(getpid()) + "_encode.mp3";
    return Path;
}

void BM_MP3Encode_Ours(benchmark::State& State) {
    TWAVSample& S = Minute();
    const std::u16string Path = Utf8ToUtf16(OutPath());
    for (auto _ : State)
        if (SaveSampleAsMP3(S, Path, 128) != 0) State.SkipWithError("save failed");
}
// UseRealTime adds "/real_time" to the benchmark's name, which the ratio in main must spell out.
BENCHMARK(BM_MP3Encode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The settings our encoder record asks for: joint stereo, 128 kbit/s, quality 2, CRC,
// copyright and original bits, no VBR header.
void BM_MP3Encode_Lame(benchmark::State& State) {
    TWAVSample& S = Minute();
    const auto* Input = reinterpret_cast<const short*>(S.WAVP);
    constexpr int Chunk = 2304;
    // LAME's worst case for one call, 1.25 bytes a sample plus 7200: 10080 bytes here.
    std::vector<unsigned char> Output(Chunk * 5 / 4 + 7200);
    for (auto _ : State) {
        lame_global_flags* gf = lame_init();
        lame_set_in_samplerate(gf, 44100);
        lame_set_out_samplerate(gf, 44100);
        lame_set_num_channels(gf, 2);
        lame_set_mode(gf, JOINT_STEREO);
        lame_set_quality(gf, 2);
        lame_set_error_protection(gf, 1);
        lame_set_copyright(gf, 1);
        lame_set_original(gf, 1);
        lame_set_bWriteVbrTag(gf, 0);
        lame_set_brate(gf, 128);
        FILE* f = std::fopen(OutPath().c_str(), "wb");
        if (lame_init_params(gf) < 0 || !f) State.SkipWithError("lame failed");
        for (int32_t Position = 0; f && Position < Frames; Position += Chunk) {
            // Counts are frames per channel, so the interleaved offset is doubled. The last call
            // gets the remaining 1008 frames. LAME returns 0 while it is still buffering.
            int n = lame_encode_buffer_interleaved(gf, const_cast<short*>(Input + size_t(Position) * 2),
                                                   std::min(Chunk, Frames - Position), Output.data(), int(Output.size()));
            if (n > 0) std::fwrite(Output.data(), 1, size_t(n), f);
        }
        // Drains the frames LAME still holds; without it the end of the song would be lost.
        int n = lame_encode_flush(gf, Output.data(), int(Output.size()));
        if (f && n > 0) std::fwrite(Output.data(), 1, size_t(n), f);
        if (f) {
            std::fflush(f);
            // The wait for the disk counts as part of the save.
            fsync(fileno(f));
            std::fclose(f);
        }
        lame_close(gf);
    }
}
BENCHMARK(BM_MP3Encode_Lame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Speed against libmp3lame alone: above 1 we are faster.
    Reporter.PrintRatio("MP3Encode_speed_vs_lame", "BM_MP3Encode_Lame/real_time", "BM_MP3Encode_Ours/real_time");
    std::remove(OutPath().c_str());
    return 0;
}
