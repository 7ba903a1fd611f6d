// Event channels on the paths that recording, playback and editing take: a million time-ordered
// insertions of notes and of controller values against appending the same records to a vector,
// playback reading tick by tick through SetReadTime against an indexed loop doing the same walk,
// and marking a tenth of the notes and cleaning them against std::remove_if.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <vector>

#include "bench/HeapReuse.h"
#include "bench/RatioReporter.h"
#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/NoteRecChannel.h"

namespace {

// Every workload is built from one event per tick, with times 0 to 999,999 in rising order and no
// duplicates. Each channel operation is followed by its counterpart on a plain vector of the same
// records, and preparation stays outside the loops or between PauseTiming and ResumeTiming. The
// functions are registered as they are defined, and main pairs them by name once all have run.
constexpr int32_t Events = 1000000;

// InitEvent on a throwaway channel fills the record first, so the assignments after it have the
// last word. The note number cycles through 48 to 71: time 25 gives 49.
TNoteEvent NoteAt(int32_t Time)
{
    TNoteEvent E{};
    TNoteRecChannel().InitEvent(&E);
    E.Time = Time;
    E.ID = 0x00014000;
    E.Length = 24;
    E.NoteNum = int16_t(48 + Time % 24);
    return E;
}

std::vector<TNoteEvent> Notes()
{
    std::vector<TNoteEvent> V;
    V.reserve(Events);
    for (int32_t T = 0; T < Events; ++T)
        V.push_back(NoteAt(T));
    return V;
}

void BM_InsertTimedNotes(benchmark::State& State)
{
    const std::vector<TNoteEvent> Src = Notes();
    for (auto _ : State) {
        // A new channel for each pass, so that the growth from empty is timed too, as it is for
        // the vector in BM_VectorPushNotes.
        TNoteRecChannel C;
        for (const TNoteEvent& E : Src)
            C.InsertTimedEvent(&E);
        benchmark::DoNotOptimize(C.EventList());
    }
}
BENCHMARK(BM_InsertTimedNotes)->Unit(benchmark::kMillisecond);

void BM_VectorPushNotes(benchmark::State& State)
{
    const std::vector<TNoteEvent> Src = Notes();
    for (auto _ : State) {
        // Without a reserve, push_back has to reallocate and move the records as the vector grows.
        std::vector<TNoteEvent> V;
        for (const TNoteEvent& E : Src)
            V.push_back(E);
        benchmark::DoNotOptimize(V.data());
    }
}
BENCHMARK(BM_VectorPushNotes)->Unit(benchmark::kMillisecond);

// The value is the low 16 bits of the time, so it starts again at 0 every 65536 ticks: T = 70000
// stores 4464.
void BM_InsertTimedCtrl(benchmark::State& State)
{
    for (auto _ : State) {
        TCtrlRecChannel C;
        for (int32_t T = 0; T < Events; ++T)
            C.AddEventAtTime(T, 0x00010000, T & 0xFFFF);
        benchmark::DoNotOptimize(C.EventList());
    }
}
BENCHMARK(BM_InsertTimedCtrl)->Unit(benchmark::kMillisecond);

void BM_VectorPushCtrl(benchmark::State& State)
{
    for (auto _ : State) {
        std::vector<TRecEvent> V;
        for (int32_t T = 0; T < Events; ++T)
            V.push_back({T, 0x00010000, T & 0xFFFF});
        benchmark::DoNotOptimize(V.data());
    }
}
BENCHMARK(BM_VectorPushCtrl)->Unit(benchmark::kMillisecond);

void BM_ReadTickByTick(benchmark::State& State)
{
    // Filled once before timing; appending is enough because Notes is already in time order.
    TNoteRecChannel C;
    for (const TNoteEvent& E : Notes())
        C.AppendEvent(&E);
    for (auto _ : State) {
        int64_t Sum = 0;
        // Takes reading back to the start; without it a second pass would find the events already
        // taken.
        C.Reset();
        for (int32_t Tick = 0; Tick < Events; ++Tick) {
            // Tick + 1 is the counterpart of Time <= Tick in the indexed loop. The inner loop then
            // takes events until it gets null, which ends the tick.
            C.SetReadTime(Tick + 1);
            while (const void* E = C.TakeReadEvent())
                Sum += static_cast<const TNoteEvent*>(E)->NoteNum;
        }
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(BM_ReadTickByTick)->Unit(benchmark::kMillisecond);

void BM_IndexedTickByTick(benchmark::State& State)
{
    const std::vector<TNoteEvent> V = Notes();
    for (auto _ : State) {
        int64_t Sum = 0;
        size_t I = 0;
        for (int32_t Tick = 0; Tick < Events; ++Tick)
            for (; I < V.size() && V[I].Time <= Tick; ++I)
                Sum += V[I].NoteNum;
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(BM_IndexedTickByTick)->Unit(benchmark::kMillisecond);

void BM_MarkAndClean(benchmark::State& State)
{
    const std::vector<TNoteEvent> Src = Notes();
    TNoteRecChannel C;
    for (auto _ : State) {
        State.PauseTiming();
        // The previous pass left the channel without its marked notes, so the full million is
        // loaded again off the clock. The size is in bytes.
        C.ReadFrom(Src.data(), int64_t(Src.size() * sizeof(TNoteEvent)));
        State.ResumeTiming();
        // Marks notes 0, 10, 20 and so on, 100,000 in all, leaving 900,000 after Clean. Marking is
        // timed on both sides.
        for (int32_t I = 0; I < C.Count(); I += 10)
            C.Note(I).ID = DeletedEventID;
        C.Clean();
        benchmark::DoNotOptimize(C.EventList());
    }
}
BENCHMARK(BM_MarkAndClean)->Unit(benchmark::kMillisecond);

void BM_RemoveIf(benchmark::State& State)
{
    const std::vector<TNoteEvent> Src = Notes();
    std::vector<TNoteEvent> V;
    for (auto _ : State) {
        State.PauseTiming();
        // V is declared outside the loop, so after the first pass this copy can reuse its
        // capacity.
        V = Src;
        State.ResumeTiming();
        for (size_t I = 0; I < V.size(); I += 10)
            V[I].ID = DeletedEventID;
        // remove_if moves the kept notes forward in their order and erase cuts off the leftover
        // tail, in a single walk.
        V.erase(std::remove_if(V.begin(), V.end(), [](const TNoteEvent& E) { return E.ID == DeletedEventID; }),
                V.end());
        benchmark::DoNotOptimize(V.data());
    }
}
BENCHMARK(BM_RemoveIf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    // Called before the benchmarks run, as they allocate and free large event blocks on every
    // pass.
    KeepFreedBlocksInHeap();
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("InsertTimedEvent_notes_vs_push_back", "BM_InsertTimedNotes", "BM_VectorPushNotes");
    Reporter.PrintRatio("InsertTimedEvent_ctrl_vs_push_back", "BM_InsertTimedCtrl", "BM_VectorPushCtrl");
    Reporter.PrintRatio("SetReadTime_vs_indexed_loop", "BM_ReadTickByTick", "BM_IndexedTickByTick");
    Reporter.PrintRatio("mark_and_Clean_vs_remove_if", "BM_MarkAndClean", "BM_RemoveIf");
    return 0;
}
