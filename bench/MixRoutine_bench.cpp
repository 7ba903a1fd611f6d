// The mix routine's own cost. Overhead: 64 held sampler voices rendered through RenderMixToPos
// in 1024-frame buffers (tick slices of about 197 frames) against the same voices' Process
// called in a plain loop over the same slices; target within 1.15x. Idle: the mixer's 104
// tracks processed for an empty song that plays; printed as times real time at 1024-frame
// buffers, target at least 1000x.
#include "RatioReporter.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/tests/MixRoutineRig.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t BufferFrames = 1024;
constexpr int32_t HeldVoices = 64;

// The track the voices play into is emptied after each slice, as the mixer would.
class TBenchRoutineLinks : public TRecordingMixRoutineLinks {
public:
    void RunInputDelayLines(int32_t SliceLength) override
    {
        if (Track)
            std::memset(Track, 0, sizeof(float) * 2 * size_t(SliceLength));
    }
    float* Track = nullptr;
};

struct TBenchSong : TVoiceRig {
    TBenchSong()
    {
        Mix().AllocMixBuffers(Mix().MixBufferLength, true);
        RoutineLinks.Track = TrackBuffer();
        TPublicChannel& C = AddSampler(4410, [](int32_t I) { return 0.5 * std::sin(2 * M_PI * I / 44.1); });
        for (int32_t I = 0; I < HeldVoices; ++I) {
            TVoiceTrigger T = Note(C, 36 + I % 48);
            T.Levels.Vol = 0.1f;
            Start(T);
        }
    }
    void Buffer()
    {
        TPICriticalSectionLock Lock(Mix().MixLock);
        Routine.RenderMixToPos(Routine.MixPos + BufferFrames);
    }

    TBenchRoutineLinks RoutineLinks;
    TRecordingPlaybackLinks PlaybackLinks{*this};
    TMixRoutine Routine{Engine, RoutineLinks, PlaybackLinks};
};

void BM_RenderMixToPos(benchmark::State& State)
{
    TBenchSong Song;
    for (auto _ : State) {
        Song.Buffer();
        benchmark::DoNotOptimize(Song.TrackBuffer()[0]);
    }
    State.counters["voices"] = Song.Engine.ActiveVoiceCount();
}

// The same slices the routine makes, each voice processed straight.
void BM_PlainVoiceLoop(benchmark::State& State)
{
    TBenchSong Song;
    double TickPos = 0;
    int32_t Pos = 0, NextTick = 0;
    for (auto _ : State) {
        const int32_t End = Pos + BufferFrames;
        while (Pos < End) {
            if (Pos >= NextTick) {
                TickPos += Song.Rack.SongRig.Song.SamplesPerTick;
                NextTick = int32_t(std::llrint(TickPos));
            }
            const int32_t Length = std::min(NextTick, End) - Pos;
            Song.Engine.SliceLength = Length;
            for (int32_t I = 0; I < Song.Engine.ActiveVoiceCount(); ++I)
                Song.Engine.Voice(I)->Process(Song.Mix().MainRenderer);
            std::memset(Song.TrackBuffer(), 0, sizeof(float) * 2 * size_t(Length));
            Pos += Length;
        }
        benchmark::DoNotOptimize(Song.TrackBuffer()[0]);
    }
}

struct TIdleSong : TMixRoutineRig {
    TIdleSong()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Routine.Mixer = &Proc;
        Play(true);
    }
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rack.Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
};

void BM_IdleSong(benchmark::State& State)
{
    TIdleSong Song;
    for (auto _ : State) {
        Song.Buffer(BufferFrames);
        benchmark::DoNotOptimize(Song.Mix().MixBlock.BlockStart()[0]);
    }
}

BENCHMARK(BM_RenderMixToPos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVoiceLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleSong)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("mix routine over a plain voice loop (target <= 1.15)", "BM_RenderMixToPos",
                        "BM_PlainVoiceLoop");
    // Times in microseconds: one buffer's worth of real time over what it took.
    Reporter.Times["real time of a buffer"] = BufferFrames * 1e6 / 44100;
    Reporter.PrintRatio("idle song, times real time (target >= 1000)", "real time of a buffer", "BM_IdleSong", 0);
    benchmark::Shutdown();
    return 0;
}
