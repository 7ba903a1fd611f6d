// A control change through the device's message path finding its link among 1,000 links of
// other controls, against the same message with its one link alone in the list. And a played
// note through the whole message path of the program, against the keyboard notes' call the
// path ends in.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/KeyboardNotes.h"
#include "engine/channels/PublicChannel.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/RemoteControlList.h"
#include "engine/mixer/MixResources.h"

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

// A note on and its note off on the first channel, selected alone, with the triggers they
// queue dropped after each pair as no output drains them here.
template <typename TPlayNote>
void PlayNotes(benchmark::State& State, TEngineObjects& E, TPlayNote&& PlayNote)
{
    SelectChannelAlone(E.Rack(), *E.Rack().ChanList.GetChannel(0));
    E.Mix().OutputOpen = true;
    TBufList& Queue = *E.Mix().TriggerQueue;
    for (auto _ : State) {
        PlayNote(60, 100);
        PlayNote(60, -64);
        if (Queue.Count() == 0) {
            State.SkipWithError("the note reached no channel");
            break;
        }
        Queue.SetCount(0);
    }
}

void BM_NoteThroughMessagePath(benchmark::State& State)
{
    TEngineObjects E;
    TMIDIInDevice Keys;
    const std::vector<uint8_t> NoSysEx;
    constexpr TPMEFlags PortFlags = PME_LiveInput | PME_System | PME_PreviewNote | PME_FromMIDI;
    PlayNotes(State, E, [&](int32_t Note, int32_t Velocity) {
        const uint32_t Msg = Velocity > 0 ? 0x90u | uint32_t(Note) << 8 | uint32_t(Velocity) << 16
                                          : 0x80u | uint32_t(Note) << 8 | uint32_t(-Velocity) << 16;
        Keys.ProcessMIDIEvent(Msg, NoSysEx, PortFlags);
    });
}
BENCHMARK(BM_NoteThroughMessagePath);

void BM_NoteOnInternal(benchmark::State& State)
{
    TEngineObjects E;
    TKeyboardNotes& Notes = E.MIDIProcess().Keys();
    TPublicChannel& Channel = *E.Rack().ChanList.GetChannel(0);
    PlayNotes(State, E, [&](int32_t Note, int32_t Velocity) { Notes.MIDINoteOn_Internal(Channel, Note, Velocity, 0); });
}
BENCHMARK(BM_NoteOnInternal);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIDispatch_1000_links_vs_one", "BM_ThousandLinks", "BM_OneLink");
    Reporter.PrintRatio("MIDIDispatch_note_vs_MIDINoteOn_Internal", "BM_NoteThroughMessagePath", "BM_NoteOnInternal");
    benchmark::Shutdown();
    return 0;
}
