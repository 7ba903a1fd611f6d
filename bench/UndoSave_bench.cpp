// Saving an undo step of a pattern holding 100 k notes and 100 k controller events, against
// memcpy of the same bytes into buffers of the same size. Target: within 1.5x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/UndoHistory.h"
#include "engine/channels/UndoLinks.h"
#include "engine/channels/tests/SongStateFixture.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"

namespace {

constexpr int32_t Events = 100000;

// The history's outside calls do nothing here, as a headless engine's would.
class TQuietUndoLinks : public TRecordingUndoLinks {
public:
    void RefreshProjectBrowserHistory() override {}
};

struct TUndoBenchProject {
    TUndoBenchProject()
    {
        TNoteRecChannel& Notes = Patterns.GetPatNoteRecChan(1, false);
        TCtrlRecChannel& Ctrl = Patterns.GetPatCtrlRecChan(1, false);
        for (int32_t T = 0; T < Events; ++T) {
            // Notes start every 6 ticks and last 24, so up to four sound at once. The pitch runs
            // through 48 to 71 before repeating, so overlapping notes never share one.
            Notes.AddNoteEvent(T * 6, PianoRollItemID, 24, 48 + T % 24, 0, DefaultNoteLevels);
            // Four event IDs, 0x10000 to 0x10003, take turns at the same times as the notes, and
            // each event carries its index as its value.
            Ctrl.AddEventAtTime(T * 6, 0x10000 + T % 4, T);
        }
    }
    // Both benchmarks report their throughput from this sum, so it has to cover exactly the two
    // lists that they copy.
    size_t Bytes() const
    {
        const TPatInfo& P = Patterns.Pattern(1);
        return size_t(P.NoteRecChan->BufferSize()) + size_t(P.CtrlRecChan->BufferSize());
    }

    // Members are built in this order and destroyed in reverse. Patterns, Hosting, Rack and Undo
    // take earlier members in their initialisers, so those have to stay above them.
    TSongFixture SongRig;
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{SongRig.Song, SongRig.Mix, PatLinks, VisMsgQueue};
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{SongRig.Mix, SongRig.Posts, PluginLinks};
    TChannelLinks ChannelLinks;
    TChannelRack Rack{Hosting, SongRig.Song, ChannelLinks};
    TQuietUndoLinks UndoLinks;
    TUndoHistory Undo{Patterns, Rack, UndoLinks, SongRig.Clock};
};

TUndoBenchProject& Project()
{
    // Built on first use and shared by both benchmarks, so the undo history carries on from one
    // run to the next.
    static TUndoBenchProject P;
    return P;
}

void BM_SaveProjectUndo(benchmark::State& State)
{
    TUndoBenchProject& P = Project();
    for (auto _ : State) {
        // The two flags select notes and controller events, the same data that BM_MemcpyPattern
        // copies.
        TUndoItem* Step = P.Undo.SaveProjectUndo(u"edit", UF_CtrlEvents | UF_Notes);
        benchmark::DoNotOptimize(Step->NoteRecChan.EventList());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(P.Bytes()));
}
BENCHMARK(BM_SaveProjectUndo)->Unit(benchmark::kMicrosecond);

// The same bytes into one of 20 buffers in turn, as the ring's steps are.
void BM_MemcpyPattern(benchmark::State& State)
{
    TUndoBenchProject& P = Project();
    const TPatInfo& Pat = P.Patterns.Pattern(1);
    std::vector<std::vector<uint8_t>> Notes(DefaultUndoCapacity), Ctrl(DefaultUndoCapacity);
    // resize writes zeros through each buffer, so its memory has been touched before the timed
    // loop begins.
    for (auto& B : Notes)
        B.resize(size_t(Pat.NoteRecChan->BufferSize()));
    for (auto& B : Ctrl)
        B.resize(size_t(Pat.CtrlRecChan->BufferSize()));
    size_t I = 0;
    for (auto _ : State) {
        std::memcpy(Notes[I].data(), Pat.NoteRecChan->EventList(), Notes[I].size());
        std::memcpy(Ctrl[I].data(), Pat.CtrlRecChan->EventList(), Ctrl[I].size());
        benchmark::DoNotOptimize(Notes[I].data());
        benchmark::DoNotOptimize(Ctrl[I].data());
        // Moving to another buffer each time keeps memcpy from writing over a destination that it
        // has just filled.
        I = (I + 1) % Notes.size();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(P.Bytes()));
}
BENCHMARK(BM_MemcpyPattern)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    // An argument that the library doesn't know ends the program with 1 before anything is
    // measured.
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
        return 1;
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // No fixed iteration count is set above, so the names carry no suffix here.
    Reporter.PrintRatio("SaveProjectUndo_vs_memcpy", "BM_SaveProjectUndo", "BM_MemcpyPattern");
    benchmark::Shutdown();
    return 0;
}
