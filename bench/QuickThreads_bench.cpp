// Task groups on the worker-thread bank against a fork and join of std::threads doing the
// same work: an empty round trip, and eight tasks of 50 us each (ideal: the work divided over
// the processors).
#include "Units/base/QuickThreads.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto TaskWork = std::chrono::microseconds(50);
constexpr int WorkTasks = 8;

void Spin(std::chrono::microseconds Time)
{
    auto Until = std::chrono::steady_clock::now() + Time;
    while (std::chrono::steady_clock::now() < Until) {
    }
}

void EmptyTask(void*, TSTBTask*) {}
void WorkTask(void*, TSTBTask*) { Spin(TaskWork); }

TSharedThreadBank* Bank()
{
    static TSharedThreadBank* B = new TSharedThreadBank(std::max(ProcessorCount() - 1, 1), stbAdaptPriority);
    return B;
}

void RunGroup(benchmark::State& State, int Count, void (*Code)(void*, TSTBTask*))
{
    TSTBTaskGroup* Group = nullptr;
    PrepareTaskGroup(Group, Count, 0, {Code, nullptr});
    for (auto _ : State)
        Bank()->RunTaskGroup(Group);
    FreeTaskGroup(Group);
}

void ForkJoin(benchmark::State& State, int Count, void (*Code)(void*, TSTBTask*))
{
    for (auto _ : State) {
        std::vector<std::thread> Threads;
        for (int I = 1; I < Count; ++I)
            Threads.emplace_back([Code] { Code(nullptr, nullptr); });
        Code(nullptr, nullptr); // the caller does its share, as with the bank
        for (std::thread& T : Threads)
            T.join();
    }
}

void BM_EmptyGroupRoundTrip(benchmark::State& State) { RunGroup(State, ProcessorCount(), EmptyTask); }
void BM_EmptyForkJoin(benchmark::State& State) { ForkJoin(State, ProcessorCount(), EmptyTask); }
void BM_Group8x50us(benchmark::State& State) { RunGroup(State, WorkTasks, WorkTask); }
void BM_ForkJoin8x50us(benchmark::State& State) { ForkJoin(State, WorkTasks, WorkTask); }
BENCHMARK(BM_EmptyGroupRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyForkJoin)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group8x50us)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForkJoin8x50us)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("EmptyGroup_vs_fork_join", "BM_EmptyGroupRoundTrip/real_time", "BM_EmptyForkJoin/real_time", 3);
    Reporter.PrintRatio("Group8x50us_vs_fork_join", "BM_Group8x50us/real_time", "BM_ForkJoin8x50us/real_time", 3);
    auto T = [&](const char* Name) { return Reporter.Times[std::string(Name) + "/real_time"]; };
    double Ideal = WorkTasks * double(TaskWork.count()) / std::min(WorkTasks, ProcessorCount());
    if (T("BM_Group8x50us") > 0)
        std::printf("ratio Group8x50us_vs_ideal: %.3f\n", T("BM_Group8x50us") / Ideal);
    return 0;
}
