// Voices per core: N held sampler voices of a looped mono 16-bit sample, with their filter and
// envelopes on, rendered in 256-frame blocks at 44.1 kHz, against FluidSynth holding N notes
// of a preset that sounds one mono voice per note (reverb and chorus off), with its default
// 4-point and its 7-point interpolation. Ours runs with 6-point Hermite interpolation (quality
// 2), held against FluidSynth's default, and with the default quality (4, 24 points), held
// against its 7-point mode. Apart from them, Hermite voices with the fast low-pass (filter type
// 0, which filters as the envelope moves the cut-off) against the same with the biquad.
#include "RatioReporter.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/SongStateFixture.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

#include <fluidsynth.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t Block = 256;
constexpr int32_t Rate = 44100;
constexpr const char* SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int32_t VoiceCounts[] = {64, 256};
// Both sides hold the same keys: N notes cycling through four octaves from C2 (FluidSynth puts
// each round on its own MIDI channel, as one channel sounds a key once).
constexpr int32_t FirstNote = 36, NoteRange = 48;

// N voices per core in real time, from the time one block takes.
double VoicesPerCore(int32_t N, double SecondsPerBlock) { return N * (double(Block) / Rate) / SecondsPerBlock; }

struct TOurVoices {
    TSongFixture SongRig;
    TMixResources& Mix = SongRig.Mix;
    TSongState& Song = SongRig.Song;
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, SongRig.Posts, PluginLinks};
    TChannelLinks ChannelLinks;
    TChannelRack Rack{Hosting, Song, ChannelLinks};
    TRecordingVoiceLinks VoiceLinks;
    TVoiceEngine Engine{Mix, Hosting, Song, VoiceLinks};
    std::unique_ptr<TPublicChannel> Channel;

    TOurVoices(int32_t N, int32_t Quality, int32_t FilterType)
    {
        Mix.CreateVoicePools();
        Mix.Voices = std::make_unique<TVoicePool<TMixVoice>>(N + 64);
        Mix.SetMixSampleRate(Rate);
        Mix.SetMixBufferLength(4096, false, false);
        Mix.AllocMixBuffers(Block, true);
        Channel = std::make_unique<TPublicChannel>(Rack, 0);
        Rack.ChanList.Add(Channel.get());
        TPublicChannel& C = *Channel;
        C.SetType(ChanType_Sampler, false);
        C.SetTargetFXTrack(1);
        C.FType = FilterType;
        C.Levels.FCut = 0.7f;
        C.Levels.FRes = 0.3f;
        TChanWAVSample& S = *C.WAVSample;
        constexpr int32_t Frames = 4410;  // 100 cycles of 1 kHz
        S.SetFormat(1, WF_16I);
        S.AllocWAVP(Frames, true);
        auto* Data = reinterpret_cast<int16_t*>(S.WAVP);
        for (int32_t I = 0; I < Frames; ++I)
            Data[I] = int16_t(std::lround(20000 * std::sin(2 * M_PI * I / 44.1)));
        S.ComputeSolidLength();
        S.Looped = true;
        S.LoopRegion.SampleStart = 0;
        S.LoopRegion.SampleEnd = Frames - 1;
        for (TEnvelope& Env : S.Envelopes.Env) {
            Env.Enabled = true;
            Env.ModAmt = 32;
            Env.LFOAmt = 16;
            ComputeEnvelopeRates(Env);
        }
        Engine.Mix.OutputOpen = true;
        Engine.ResamplingQuality = Quality;
        Engine.SliceLength = Block;
        for (int32_t I = 0; I < N; ++I) {
            TVoiceTrigger T;
            InitVoiceTrigger(T, &C);
            T.Start = 0;
            T.End = OpenNoteEnd;
            T.CutNum = T.CutByNum = 0;
            T.Levels = {0, 0.1f, float((FirstNote + I % NoteRange) * 100), 0, 0};
            T.FinePitch = I % 7;
            T.Flags = uint32_t(I % 16);
            StartVoiceFromTrigger(Engine, T);
        }
    }
    ~TOurVoices()
    {
        for (int32_t I = Engine.ActiveVoiceCount() - 1; I >= 0; --I)
            KillAndRemove(Engine, I);
        Mix.FreeVoicePools();
    }
    // One block is one tick here: every voice steps and renders into track 1.
    void RenderBlock()
    {
        std::memset(Hosting.FXTracks[1].Buffer(), 0, sizeof(float) * 2 * Block);
        for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
            TMixVoice* V = Engine.Voice(I);
            V->StepTick();
            V->Process(Mix.MainRenderer);
        }
        ++Engine.MixTick;
    }
};

// Filter types: 1 the biquad low-pass, 0 the fast low-pass.
void BM_Ours(benchmark::State& State, int32_t Quality, int32_t FilterType)
{
    const int32_t N = int32_t(State.range(0));
    TOurVoices Ours(N, Quality, FilterType);
    for (auto _ : State) {
        Ours.RenderBlock();
        benchmark::DoNotOptimize(Ours.Hosting.FXTracks[1].Buffer()[0]);
    }
    State.counters["voices"] = Ours.Engine.ActiveVoiceCount();
}

// The fifteen MIDI channels but the drum channel (9).
int MelodicChannel(int32_t Index) { return Index < 9 ? Index : Index + 1; }

struct TFluid {
    fluid_settings_t* Settings = new_fluid_settings();
    fluid_synth_t* Synth = nullptr;
    int Font = -1;

    TFluid(int32_t N, int Interpolation)
    {
        fluid_settings_setnum(Settings, "synth.sample-rate", Rate);
        fluid_settings_setint(Settings, "synth.reverb.active", 0);
        fluid_settings_setint(Settings, "synth.chorus.active", 0);
        fluid_settings_setint(Settings, "synth.polyphony", N + 64);
        fluid_settings_setint(Settings, "synth.cpu-cores", 1);
        Synth = new_fluid_synth(Settings);
        Font = fluid_synth_sfload(Synth, SoundFont, 1);
        fluid_synth_set_interp_method(Synth, -1, Interpolation);
    }
    ~TFluid()
    {
        delete_fluid_synth(Synth);
        delete_fluid_settings(Settings);
    }
    void Render(int32_t Blocks)
    {
        std::vector<float> L(Block), R(Block);
        for (int32_t I = 0; I < Blocks; ++I)
            fluid_synth_write_float(Synth, Block, L.data(), 0, 1, R.data(), 0, 1);
    }
    // Holds the N notes of the first program that sounds exactly one lasting voice for each.
    bool HoldMonoNotes(int32_t N)
    {
        for (int Program = 0; Program < 128; ++Program) {
            for (int Chan = 0; Chan < 16; ++Chan)
                fluid_synth_program_change(Synth, Chan, Program);
            for (int32_t I = 0; I < N; ++I)
                fluid_synth_noteon(Synth, MelodicChannel(I / NoteRange % 15), FirstNote + I % NoteRange, 100);
            Render(100);
            if (fluid_synth_get_active_voice_count(Synth) == N)
                return true;
            fluid_synth_all_sounds_off(Synth, -1);
            Render(1);
        }
        return false;
    }
};

void BM_FluidSynth(benchmark::State& State, int Interpolation)
{
    const int32_t N = int32_t(State.range(0));
    TFluid Fluid(N, Interpolation);
    if (Fluid.Font < 0 || !Fluid.HoldMonoNotes(N)) {
        State.SkipWithError("the sound font or a one-voice preset is missing");
        return;
    }
    std::vector<float> L(Block), R(Block);
    for (auto _ : State) {
        fluid_synth_write_float(Fluid.Synth, Block, L.data(), 0, 1, R.data(), 0, 1);
        benchmark::DoNotOptimize(L[0]);
    }
    State.counters["voices"] = fluid_synth_get_active_voice_count(Fluid.Synth);
}

// About six seconds of audio each, which FluidSynth's held notes outlast (its voices counter
// shows how many still sound at the end).
constexpr int64_t Blocks = 1000;
BENCHMARK_CAPTURE(BM_Ours, hermite, 2, 1)->Arg(VoiceCounts[0])->Arg(VoiceCounts[1])->Iterations(Blocks);
BENCHMARK_CAPTURE(BM_Ours, default_quality, 4, 1)->Arg(VoiceCounts[0])->Arg(VoiceCounts[1])->Iterations(Blocks);
BENCHMARK_CAPTURE(BM_Ours, hermite_fast_low_pass, 2, 0)->Arg(VoiceCounts[1])->Iterations(Blocks);
BENCHMARK_CAPTURE(BM_FluidSynth, default, int(FLUID_INTERP_DEFAULT))
    ->Arg(VoiceCounts[0])->Arg(VoiceCounts[1])->Iterations(Blocks);
BENCHMARK_CAPTURE(BM_FluidSynth, seventh_order, int(FLUID_INTERP_7THORDER))
    ->Arg(VoiceCounts[0])->Arg(VoiceCounts[1])->Iterations(Blocks);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const int32_t N : VoiceCounts) {
        const std::string Arg = "/" + std::to_string(N) + "/iterations:" + std::to_string(Blocks);
        const auto Seconds = [&](const std::string& Name) {
            const auto It = Reporter.Times.find(Name + Arg);
            return It == Reporter.Times.end() ? 0.0 : It->second * 1e-9;
        };
        const double Hermite = Seconds("BM_Ours/hermite"), Default = Seconds("BM_Ours/default_quality");
        const double Fluid = Seconds("BM_FluidSynth/default"), Fluid7 = Seconds("BM_FluidSynth/seventh_order");
        if (Hermite > 0 && Default > 0 && Fluid > 0 && Fluid7 > 0)
            std::printf("voices per core at N = %d: ours %.0f (hermite), %.0f (default quality), "
                        "FluidSynth %.0f (4-point), %.0f (7-point)\n",
                        N, VoicesPerCore(N, Hermite), VoicesPerCore(N, Default), VoicesPerCore(N, Fluid),
                        VoicesPerCore(N, Fluid7));
        // Voices per core of ours over FluidSynth's (the inverse of the time ratio): targets 2 and 1.
        const std::string Voices = " at N = " + std::to_string(N);
        Reporter.PrintRatio(("voices per core, hermite over FluidSynth" + Voices).c_str(),
                            "BM_FluidSynth/default" + Arg, "BM_Ours/hermite" + Arg);
        Reporter.PrintRatio(("voices per core, default quality over FluidSynth 7-point" + Voices).c_str(),
                            "BM_FluidSynth/seventh_order" + Arg, "BM_Ours/default_quality" + Arg);
    }
    const std::string Arg = "/" + std::to_string(VoiceCounts[1]) + "/iterations:" + std::to_string(Blocks);
    Reporter.PrintRatio("voices per core, hermite with the fast low-pass over the biquad",
                        "BM_Ours/hermite" + Arg, "BM_Ours/hermite_fast_low_pass" + Arg);
    benchmark::Shutdown();
    return 0;
}
