// A VST3 plugin's block through the host (16 parameter changes and 8 notes queued, then
// ProcessSeparated) against the same plugin's process called with data filled in by hand.
#include <benchmark/benchmark.h>

#include "Units/host/VST3EventList.h"
#include "Units/host/VST3ParameterChanges.h"
#include "Units/host/tests/VST3InProcessPlugin.h"
#include "bench/RatioReporter.h"

namespace {

constexpr int32_t Frames = 256, Notes = 8, Changes = 16;

// Five channels of 256 samples: two for the stereo input, two for the first output bus and one for
// the mono second bus. The pointers refer to this object's own Data, so a copied struct would
// still point into the original.
struct TBlockBuffers {
    float Data[5][Frames] = {};
    float* In[2] = {Data[0], Data[1]};
    float* Out[3] = {Data[2], Data[3], Data[4]};
};

void BM_VST3HostBlock(benchmark::State& State)
{
    TVST3InProcessPlugin Rig;
    TVST3Plugin& Plugin = *Rig.Plugin;
    Plugin.SetActive(true);
    TBlockBuffers Buffers;
    for (auto _ : State) {
        for (int32_t N = 0; N < Notes; ++N)
            Plugin.ProcessNoteOn(0, N, 0, float(60 + N), 100, 0, 0, 0, N * 16, nullptr);
        // Changes alternate between parameters 100 and 200, eight each, at offsets 0 to 120 with
        // values rising from 0 to 15/16.
        for (int32_t C = 0; C < Changes; ++C)
            Plugin.QueueParamChange(C % 2 ? 200 : 100, -1, C * 8, C / 16.0, true);
        Plugin.ProcessSeparated(Buffers.In, Buffers.Out, Frames);
    }
}

void BM_VST3DirectProcess(benchmark::State& State)
{
    TVST3InProcessPlugin Rig;
    IAudioProcessor* Processor = Rig.Plugin->AudioProcessor;
    TBlockBuffers Buffers;
    auto* Events = new TVST3EventList(1024);
    auto* InChanges = new TVST3ParameterChanges;
    auto* OutChanges = new TVST3ParameterChanges;
    InChanges->Reserve(10, 64);
    OutChanges->Reserve(10, 64);
    // The bus layout has to match the pointers in TBlockBuffers: the second output bus has one
    // channel and starts at the third output pointer.
    AudioBusBuffers Inputs[1] = {{2, 0, {Buffers.In}}};
    AudioBusBuffers Outputs[2] = {{2, 0, {Buffers.Out}}, {1, 0, {Buffers.Out + 2}}};
    ProcessContext Context{};
    for (auto _ : State) {
        for (int32_t N = 0; N < Notes; ++N) {
            Event E{};
            E.sampleOffset = N * 16;
            E.type = kNoteOnEvent;
            E.noteOn.pitch = int16_t(60 + N);
            // The host path is given 100 for the velocity; here it is scaled by hand to 0.78125,
            // since VST3 velocities run from 0 to 1.
            E.noteOn.velocity = 100 / 128.f;
            E.noteOn.noteId = N;
            Events->addEvent(E);
        }
        for (int32_t C = 0; C < Changes; ++C) {
            int32_t Index;
            // Index is just an output slot: the first call stores the queue's index in it, the
            // second the point's.
            InChanges->addParameterData(C % 2 ? 200 : 100, Index)->addPoint(C * 8, C / 16.0, Index);
        }
        // The song position moves on by one block each pass, so the plugin sees continuous time.
        Context.projectTimeSamples += Frames;
        ProcessData Data{kRealtime, kSample32, Frames, 1, 2, Inputs, Outputs, InChanges, OutChanges, Events, nullptr,
                         &Context};
        Processor->process(Data);
        // The lists are reused, so without clearing them every block would also carry the events
        // and changes of those before it.
        Events->Clear();
        InChanges->Clear();
        OutChanges->Clear();
    }
    // These objects are reference counted, so they are released rather than deleted, after the
    // last process call.
    Events->release();
    InChanges->release();
    OutChanges->release();
}

BENCHMARK(BM_VST3HostBlock);
BENCHMARK(BM_VST3DirectProcess);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("VST3Plugin_block_vs_direct_process", "BM_VST3HostBlock", "BM_VST3DirectProcess");
}
