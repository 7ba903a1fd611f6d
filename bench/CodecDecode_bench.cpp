// Ogg Vorbis, FLAC and WavPack loading to float against each codec library decoding the same
// file into one float buffer: a minute of stereo at 44100 Hz.
#include <benchmark/benchmark.h>

#include <FLAC/stream_decoder.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>
#include <wavpack/wavpack.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Units/audio/OggFiles.h"
#include "bench/HeapReuse.h"
#include "bench/RatioReporter.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WavPackFiles.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t Frames = 44100 * 60;

// A chord with a little noise, on the 24-bit grid so that every codec keeps it whole.
TWAVSample& Minute() {
    // Both the sample and the flag are static: the audio is computed on the first call and shared
    // by the three encoders.
    static TWAVSample S(2, WF_32F, Frames, false);
    static bool Made = false;
    if (!Made) {
        std::mt19937 Random(1);
        std::uniform_real_distribution<float> Noise(-0.01f, 0.01f);
        auto* p = reinterpret_cast<float*>(S.WAVP);
        for (int32_t i = 0; i < Frames; ++i)
            for (int c = 0; c < 2; ++c) {
                double t = double(i) / 44100;
                // The channels differ in their lower tone, 220 and 330 Hz, and share the one at
                // 1375 Hz. The peaks add up to at most 0.51, so nothing clips.
                double x = 0.3 * std::sin(2 * M_PI * (220 + 110 * c) * t) + 0.2 * std::sin(2 * M_PI * 1375 * t) + Noise(Random);
                // Rounds to a multiple of 1 / 2^23, which a float holds exactly at this level: 0.1
                // becomes 838861 / 8388608. A 24-bit file can therefore store the values without
                // further rounding.
                p[i * 2 + c] = float(std::lrint(x * 8388608) / 8388608.0);
            }
        Made = true;
    }
    return S;
}

// Encodes the minute on the first request for an extension and returns the remembered path
// afterwards. An empty string means that saving failed; callers must check for it, and the next
// call tries again.
std::string FileFor(const char* Extension) {
    static std::map<std::string, std::string> Files;
    // A reference into a std::map stays valid when other entries are added, so assigning to Path
    // below updates the stored entry.
    std::string& Path = Files[Extension];
    if (Path.empty()) {
        Path = "/tmp/vn_bench_" + std::to_string(getpid()) + "_codec." + Extension;
        const std::u16string Name = Utf8ToUtf16(Path);
        const std::string Ext = Extension;
        int32_t Result = Ext == "wv" ? SaveSampleAsWavPack(Minute(), Name, 0)
                         : Ext == "flac" ? SaveSampleAsFLAC(Minute(), Name, 24, 5)
                                         : SaveSampleAsOggOrFLAC(Minute(), Name, 0.5f);
        if (Result != 0) Path = "";
    }
    return Path;
}

void Ours(benchmark::State& State, const char* Extension) {
    // Encoding happens here, ahead of the loop, and stays out of the measured time.
    const std::string Path = FileFor(Extension);
    const bool WavPack = std::string(Extension) == "wv";
    TWAVSample S;
    for (auto _ : State) {
        // Ogg and FLAC go through the same loader, which takes its arguments in the opposite order
        // to the WavPack one.
        int32_t Result = WavPack ? LoadWavPackFile(S, Utf8ToUtf16(Path)) : LoadOggFile(Utf8ToUtf16(Path), S);
        // Besides the result code, the full length and the float format are checked, so that a
        // short load or one left as integers cannot count as a fast one.
        if (Path.empty() || Result != 0 || S.Length != Frames || S.FFormat != WF_32F) State.SkipWithError("load failed");
        benchmark::DoNotOptimize(S.WAVP);
    }
}

// Decodes into interleaved floats and returns the number of frames, or -1 if the file does not
// open.
int64_t VorbisDecode(const std::string& Path, std::vector<float>& Out) {
    OggVorbis_File File;
    if (ov_fopen(Path.c_str(), &File) != 0) return -1;
    const int Channels = ov_info(&File, -1)->channels;
    Out.resize(size_t(ov_pcm_total(&File, -1)) * Channels);
    int64_t Done = 0;
    for (;;) {
        float** PCM;
        int Section;
        // Returns up to 4096 frames as one array per channel, owned by File and valid until the
        // next read. Zero means the end and a negative value an error; both stop the loop.
        long n = ov_read_float(&File, &PCM, 4096, &Section);
        // The second test keeps the copy inside Out should the stream hold more frames than
        // ov_pcm_total announced.
        if (n <= 0 || size_t(Done + n) * Channels > Out.size()) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c) Out[size_t(Done + i) * Channels + c] = PCM[c][i];
        Done += n;
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&File);
    return Done;
}

// State shared by the decoder's callbacks. They are lambdas without captures, as a C function
// pointer requires, so they reach it through the client-data pointer. Done counts frames, not
// single values.
struct TFLACOut {
    std::vector<float>* Out;
    int64_t Done = 0;
    float Scale = 0;
};

int64_t FLACDecode(const std::string& Path, std::vector<float>& Out) {
    FLAC__StreamDecoder* D = FLAC__stream_decoder_new();
    TFLACOut O{&Out};
    auto Write = [](const FLAC__StreamDecoder*, const FLAC__Frame* F, const FLAC__int32* const Buffer[], void* Data) {
        auto& O = *static_cast<TFLACOut*>(Data);
        const uint32_t Channels = F->header.channels, n = F->header.blocksize;
        // The metadata callback normally sizes the buffer already. FLAC allows a total of 0 for an
        // unknown length, and then this grows it to twice the need, so Out can end up longer than
        // Done frames.
        if (O.Out->size() < size_t(O.Done + n) * Channels) O.Out->resize(size_t(O.Done + n) * Channels * 2);
        float* p = O.Out->data() + O.Done * Channels;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < Channels; ++c) p[i * Channels + c] = float(Buffer[c][i]) * O.Scale;
        O.Done += n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    auto Meta = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* M, void* Data) {
        auto& O = *static_cast<TFLACOut*>(Data);
        // STREAMINFO is the first metadata block of a stream, so Scale and the buffer size are set
        // before any audio arrives.
        if (M->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        // Maps full scale to 1.0: 24-bit samples are multiplied by 1 / 2^23.
        O.Scale = 1.0f / float(1u << (M->data.stream_info.bits_per_sample - 1));
        O.Out->resize(size_t(M->data.stream_info.total_samples) * M->data.stream_info.channels);
    };
    // libFLAC refuses to initialise without an error callback, so this one exists but does
    // nothing.
    auto Error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    // Stays -1 if initialising or decoding fails, which the caller's frame check rejects.
    int64_t Result = -1;
    if (FLAC__stream_decoder_init_file(D, Path.c_str(), Write, Meta, Error, &O) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_stream(D))
        Result = O.Done;
    FLAC__stream_decoder_delete(D);
    return Result;
}

int64_t WavPackDecode(const std::string& Path, std::vector<float>& Out) {
    char Error[80];
    // OPEN_2CH_MAX limits decoding to two channels, so the buffer is sized by the reduced channel
    // count rather than the file's own.
    WavpackContext* C = WavpackOpenFileInput(Path.c_str(), Error, OPEN_2CH_MAX, 0);
    if (!C) return -1;
    const int Channels = WavpackGetReducedChannels(C);
    Out.resize(size_t(WavpackGetNumSamples(C)) * Channels);
    // Counts frames. The loop below asks for at most 65,536 at a time and never more than Out has
    // room for; once Out is full it asks for 0, gets 0 and ends. This minute takes 41 calls that
    // deliver audio.
    int64_t Done = 0;
    // Float files unpack as the float values' bits.
    while (uint32_t n = WavpackUnpackSamples(C, reinterpret_cast<int32_t*>(Out.data()) + Done * Channels,
                                             uint32_t(std::min<int64_t>(65536, int64_t(Out.size()) / Channels - Done))))
        Done += n;
    WavpackCloseFile(C);
    return Done;
}

void Reference(benchmark::State& State, const char* Extension) {
    const std::string Path = FileFor(Extension), Ext = Extension;
    for (auto _ : State) {
        // A new vector per iteration puts allocation and clearing in the library's time too.
        std::vector<float> Out;
        int64_t Done = Ext == "wv" ? WavPackDecode(Path, Out) : Ext == "flac" ? FLACDecode(Path, Out) : VorbisDecode(Path, Out);
        if (Path.empty() || Done != Frames) State.SkipWithError("decode failed");
        benchmark::DoNotOptimize(Out.data());
    }
}

// The second argument becomes part of the name, so this one reports as "Ours/Vorbis/real_time";
// main rebuilds these names from the codec list.
BENCHMARK_CAPTURE(Ours, Vorbis, "ogg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reference, Vorbis, "ogg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Ours, FLAC, "flac")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reference, FLAC, "flac")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Ours, WavPack, "wv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reference, WavPack, "wv")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Each load's block is freed before the next: the library loops reused it while ours was
    // given fresh pages by the system. Now both reuse it.
    KeepFreedBlocksInHeap();
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Speed against the library's own decode: above 1 we are faster.
    for (const char* Codec : {"Vorbis", "FLAC", "WavPack"})
        Reporter.PrintRatio((std::string("CodecDecode_") + Codec + "_speed_vs_library").c_str(),
                            std::string("Reference/") + Codec + "/real_time", std::string("Ours/") + Codec + "/real_time");
    // Goes by extension rather than by codec name, since that is FileFor's key. A format that
    // could not be saved yields an empty path and is passed over.
    for (const char* Extension : {"ogg", "flac", "wv"})
        if (!FileFor(Extension).empty()) std::remove(FileFor(Extension).c_str());
    return 0;
}
