// A control change through the device's message path finding its link among 1,000 links of
// other controls, against the same message with its one link alone in the list.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/RemoteControlList.h"

namespace {

// Channel 1 without a port: the control id is the controller number.
constexpr int32_t LinkedControl = 64;

class TCountingLinks : public TMIDIProcessLinks, public TRemoteControlTargets {
public:
    explicit TCountingLinks(int32_t LinkCount)
    {
        for (int32_t I = 0; I < LinkCount; ++I) {
            auto Link = NewRemoteControl(RC_MIDILink);
            Link->ControlID = LinkCount == 1 ? LinkedControl : I;
            Link->EventID = 0x10000 + I;
            List.Add(std::move(Link));
        }
        List.Sort();
        InstallMIDIProcessLinks(this);
    }
    ~TCountingLinks() override { InstallMIDIProcessLinks(nullptr); }
    TRemoteControlList* MIDILinks() override { return &List; }
    TRemoteControlTargets* LinkTargets() override { return this; }
    void ProcessControllerValue(int32_t Target, int32_t Value, int32_t, int32_t, int32_t, float, TFormulaEval*) override
    {
        benchmark::DoNotOptimize(Sum += Target + Value);
    }
    TRemoteControlList List;
    int64_t Sum = 0;
};

void Dispatch(benchmark::State& State, int32_t LinkCount)
{
    TCountingLinks Links(LinkCount);
    TMIDIInDevice Device;
    const uint32_t Msg = 0xB0 | uint32_t(LinkedControl) << 8 | 100 << 16;
    const std::vector<uint8_t> NoSysEx;
    for (auto _ : State)
        Device.ProcessMIDIEvent(Msg, NoSysEx, PME_LiveInput);
    benchmark::DoNotOptimize(Links.Sum);
}

void BM_ThousandLinks(benchmark::State& State) { Dispatch(State, 1000); }
BENCHMARK(BM_ThousandLinks);
void BM_OneLink(benchmark::State& State) { Dispatch(State, 1); }
BENCHMARK(BM_OneLink);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIDispatch_1000_links_vs_one", "BM_ThousandLinks", "BM_OneLink");
    benchmark::Shutdown();
    return 0;
}
