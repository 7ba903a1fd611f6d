// Task groups on the worker-thread bank against a persistent worker pool (threads made once,
// woken through a condition variable, tasks taken from a shared counter) and against a fork and
// join of std::threads doing the same work: an empty round trip, the same after the workers have
// gone to sleep (as between the mixer's blocks), and eight tasks of 50 us each (ideal: the waves
// of tasks the processors this process may use can run at once).
#include "Units/base/QuickThreads.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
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
    // The caller takes tasks while it waits, as the mixer does and as the pool's caller does.
    Group->Flags = stgfHelpInWait;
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

class TPersistentPool {
public:
    explicit TPersistentPool(int Workers)
    {
        for (int I = 0; I < Workers; ++I)
            Threads.emplace_back([this] { Work(); });
    }
    ~TPersistentPool()
    {
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Stop = true;
        }
        Wake.notify_all();
        for (std::thread& T : Threads)
            T.join();
    }

    // Runs Count tasks, the caller taking its share, and returns when all are done and every
    // worker is idle again.
    void Run(int Count, void (*Code)(void*, TSTBTask*))
    {
        {
            std::lock_guard<std::mutex> Guard(Lock);
            Job = Code;
            Tasks = Count;
            // Done first: a late worker of the last run that takes a new task counts it after.
            Done.store(0);
            Next.store(0);
            ++Generation;
        }
        Wake.notify_all();
        RunTasks(Code, Count);
        while (Done.load(std::memory_order_acquire) < Count || Busy.load(std::memory_order_acquire) > 0)
            std::this_thread::yield();
    }

private:
    void RunTasks(void (*Code)(void*, TSTBTask*), int Count)
    {
        while (Next.fetch_add(1) < Count) {
            Code(nullptr, nullptr);
            Done.fetch_add(1, std::memory_order_release);
        }
    }
    void Work()
    {
        uint64_t Seen = 0;
        for (;;) {
            std::unique_lock<std::mutex> Guard(Lock);
            Wake.wait(Guard, [&] { return Stop || Generation != Seen; });
            if (Stop)
                return;
            Seen = Generation;
            void (*Code)(void*, TSTBTask*) = Job;
            const int Count = Tasks;
            Busy.fetch_add(1);
            Guard.unlock();
            RunTasks(Code, Count);
            Busy.fetch_sub(1, std::memory_order_release);
        }
    }

    std::mutex Lock;
    std::condition_variable Wake;
    std::vector<std::thread> Threads;
    void (*Job)(void*, TSTBTask*) = nullptr;
    int Tasks = 0;
    uint64_t Generation = 0;
    bool Stop = false;
    std::atomic<int> Next{0}, Done{0}, Busy{0};
};

TPersistentPool* Pool()
{
    static TPersistentPool* P = new TPersistentPool(std::max(ProcessorCount() - 1, 1));
    return P;
}

void PoolRun(benchmark::State& State, int Count, void (*Code)(void*, TSTBTask*))
{
    for (auto _ : State)
        Pool()->Run(Count, Code);
}

// Longer than the bank's workers spin, so every round starts with the workers asleep.
constexpr auto IdleGap = std::chrono::milliseconds(2);

template <class TRound> void TimeAfterIdle(benchmark::State& State, TRound Round)
{
    for (auto _ : State) {
        std::this_thread::sleep_for(IdleGap);
        auto Start = std::chrono::steady_clock::now();
        Round();
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
}

void BM_EmptyGroupRoundTrip(benchmark::State& State) { RunGroup(State, ProcessorCount(), EmptyTask); }
void BM_EmptyForkJoin(benchmark::State& State) { ForkJoin(State, ProcessorCount(), EmptyTask); }
void BM_EmptyPoolRoundTrip(benchmark::State& State) { PoolRun(State, ProcessorCount(), EmptyTask); }
void BM_EmptyGroupAfterIdle(benchmark::State& State)
{
    TSTBTaskGroup* Group = nullptr;
    PrepareTaskGroup(Group, ProcessorCount(), 0, {EmptyTask, nullptr});
    TimeAfterIdle(State, [&] { Bank()->RunTaskGroup(Group); });
    FreeTaskGroup(Group);
}
void BM_EmptyPoolAfterIdle(benchmark::State& State)
{
    TimeAfterIdle(State, [] { Pool()->Run(ProcessorCount(), EmptyTask); });
}
void BM_Group8x50us(benchmark::State& State) { RunGroup(State, WorkTasks, WorkTask); }
void BM_Pool8x50us(benchmark::State& State) { PoolRun(State, WorkTasks, WorkTask); }
void BM_ForkJoin8x50us(benchmark::State& State) { ForkJoin(State, WorkTasks, WorkTask); }
BENCHMARK(BM_EmptyGroupRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyPoolRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyForkJoin)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyGroupAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyPoolAfterIdle)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Group8x50us)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pool8x50us)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForkJoin8x50us)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("EmptyGroup_vs_persistent_pool", "BM_EmptyGroupRoundTrip/real_time",
                        "BM_EmptyPoolRoundTrip/real_time", 3);
    Reporter.PrintRatio("EmptyGroup_vs_fork_join", "BM_EmptyGroupRoundTrip/real_time", "BM_EmptyForkJoin/real_time", 3);
    Reporter.PrintRatio("EmptyGroupAfterIdle_vs_persistent_pool", "BM_EmptyGroupAfterIdle/manual_time",
                        "BM_EmptyPoolAfterIdle/manual_time", 3);
    Reporter.PrintRatio("Group8x50us_vs_persistent_pool", "BM_Group8x50us/real_time", "BM_Pool8x50us/real_time", 3);
    Reporter.PrintRatio("Group8x50us_vs_fork_join", "BM_Group8x50us/real_time", "BM_ForkJoin8x50us/real_time", 3);
    auto T = [&](const char* Name) { return Reporter.Times[std::string(Name) + "/real_time"]; };
    // Tasks run in waves of as many as there are processors to use; the time unit is microseconds.
    const int Waves = (WorkTasks + ProcessorCount() - 1) / ProcessorCount();
    const double Ideal = Waves * double(TaskWork.count());
    if (T("BM_Group8x50us") > 0)
        std::printf("ratio Group8x50us_vs_ideal: %.3f (%d processors usable, ideal %.0f us)\n",
                    T("BM_Group8x50us") / Ideal, ProcessorCount(), Ideal);
    return 0;
}
