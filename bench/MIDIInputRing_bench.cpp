// The input port's ring: bursts of 1,023 short messages written by the port's driver callback
// and drained with GetMIDIEvent, against a bare single-producer ring moving the same items in
// the same run. Target: within 1.5x. (The platform's own part before the callback, its filter
// and packing, is not the ring's and is left out.)
#include "engine/midi/MIDIInput.h"
#include "platform/midi/tests/FakeMIDIBackend.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int Burst = TMIDIInput::EventBufferCount - 1;

uint32_t Stamp()
{
    static uint32_t T = 0;
    return ++T;
}

void BM_InputPort(benchmark::State& State)
{
    auto System = std::make_shared<miditest::TFakeMIDISystem>();
    System->Ports = {miditest::FakePort("Keys", 20, "20:0", true, false)};
    UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    {
        TMIDIInput Input;
        if (Input.Open() != 0 || Input.Start() != 0) {
            State.SkipWithError("the fake port did not open");
            return;
        }
        TMIDIInEvent E;
        uint32_t Sum = 0;
        for (auto _ : State) {
            for (int I = 0; I < Burst; ++I) {
                const uint8_t Note[] = {0x90, uint8_t(I & 0x7F), 0x40};
                TMIDIInput::MIDIInProc(&Input, Stamp(), uint32_t(Note[0]) | uint32_t(Note[1]) << 8 | uint32_t(Note[2]) << 16,
                                       nullptr, 0);
            }
            while (Input.GetMIDIEvent(E))
                Sum += E.Data;
        }
        benchmark::DoNotOptimize(Sum);
    }
    UseMIDIBackend(nullptr);
    State.SetItemsProcessed(State.iterations() * Burst);
}
BENCHMARK(BM_InputPort);

// The same slots through a plain single-producer, single-consumer ring.
void BM_BareRing(benchmark::State& State)
{
    std::vector<TMIDIInItem> Slots(TMIDIInput::EventBufferCount);
    std::atomic<int32_t> Read{0}, Write{0};
    const auto Next = [](int32_t At) { return At + 1 == TMIDIInput::EventBufferCount ? 0 : At + 1; };
    uint32_t Sum = 0;
    for (auto _ : State) {
        for (int I = 0; I < Burst; ++I) {
            const uint8_t Note[] = {0x90, uint8_t(I & 0x7F), 0x40};
            const int32_t W = Write.load(std::memory_order_relaxed);
            if (Next(W) == Read.load(std::memory_order_acquire))
                break;
            Slots[size_t(W)] = {Stamp(), uint32_t(Note[0]) | uint32_t(Note[1]) << 8 | uint32_t(Note[2]) << 16, nullptr};
            Write.store(Next(W), std::memory_order_release);
        }
        TMIDIInEvent E;
        for (int32_t R = Read.load(std::memory_order_relaxed); R != Write.load(std::memory_order_acquire); R = Next(R)) {
            E.TimeStamp = Slots[size_t(R)].TimeStamp;
            E.Data = Slots[size_t(R)].Data;
            E.SysEx.clear();
            Sum += E.Data;
            Read.store(Next(R), std::memory_order_release);
        }
    }
    benchmark::DoNotOptimize(Sum);
    State.SetItemsProcessed(State.iterations() * Burst);
}
BENCHMARK(BM_BareRing);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIInputRing_bursts_vs_bare_ring", "BM_InputPort", "BM_BareRing");
    benchmark::Shutdown();
    return 0;
}
