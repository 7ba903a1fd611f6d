// The message handler with four posting threads and one draining thread, against a queue of a
// mutex and a deque doing the same work: throughput (target: at least the mutex queue's) and
// the reader's time per drain pass, whose 99.9th percentile must not exceed the mutex queue's
// (its reader can wait on a writer holding the lock; ours never waits).
#include "Units/base/QuickLFLists.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Writers = 4;
constexpr int PerWriter = 100000;

struct TPlainMsg {
    intptr_t ID, Index, Value;
};

using TClock = std::chrono::steady_clock;

// The 99.9th percentile of every drain pass's time, in microseconds, by benchmark.
std::map<std::string, double> DrainP999;

template <class TPost, class TDrain>
void RunWritersAndReader(benchmark::State& State, const char* Name, TPost Post, TDrain Drain)
{
    std::vector<float> Passes;
    Passes.reserve(1 << 22);
    for (auto _ : State) {
        std::vector<std::thread> Threads;
        for (int W = 0; W < Writers; ++W)
            Threads.emplace_back([&, W] {
                for (int I = 0; I < PerWriter; ++I)
                    Post(W, I);
            });
        int64_t Received = 0, Sum = 0;
        while (Received < int64_t(Writers) * PerWriter) {
            const TClock::time_point Start = TClock::now();
            Drain(Received, Sum);
            if (Passes.size() < Passes.capacity())
                Passes.push_back(std::chrono::duration<float, std::micro>(TClock::now() - Start).count());
        }
        for (std::thread& T : Threads)
            T.join();
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Writers * PerWriter);
    const size_t At = Passes.size() * 999 / 1000;
    std::nth_element(Passes.begin(), Passes.begin() + At, Passes.end());
    State.counters["drain_p999_us"] = Passes[At];
    DrainP999[Name] = Passes[At];
}

void BM_MsgHandlerFourWriters(benchmark::State& State)
{
    TLFMsgHandler_MW Handler(64);
    RunWritersAndReader(
        State, "MsgHandler", [&](int W, int I) { Handler.PushMsg(W, I, I); },
        [&](int64_t& Received, int64_t& Sum) {
            for (TLFFIFOMsg* M = Handler.PopFirst(); M; M = Handler.PopNext()) {
                Sum += M->Value;
                ++Received;
            }
        });
    // How far the ring grew while the reader fell behind.
    State.counters["ring_items"] = Handler.Capacity() + 1;
}
BENCHMARK(BM_MsgHandlerFourWriters)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MutexDequeFourWriters(benchmark::State& State)
{
    std::mutex Lock;
    std::deque<TPlainMsg> Queue, Taken;
    RunWritersAndReader(
        State, "MutexDeque",
        [&](int W, int I) {
            std::lock_guard<std::mutex> Guard(Lock);
            Queue.push_back({W, I, I});
        },
        [&](int64_t& Received, int64_t& Sum) {
            {
                std::lock_guard<std::mutex> Guard(Lock);
                Taken.swap(Queue);
            }
            for (const TPlainMsg& M : Taken) {
                Sum += M.Value;
                ++Received;
            }
            Taken.clear();
        });
}
BENCHMARK(BM_MutexDequeFourWriters)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Throughput: the reference's time over ours (at least 1 is the target).
    Reporter.PrintRatio("MsgHandler_throughput_vs_mutex_deque", "BM_MutexDequeFourWriters/real_time",
                        "BM_MsgHandlerFourWriters/real_time");
    // Drain time: ours over the reference's (at most 1 is the target).
    const double Ours = DrainP999["MsgHandler"];
    const double Reference = DrainP999["MutexDeque"];
    if (Ours > 0 && Reference > 0)
        std::printf("ratio MsgHandler_drain_p999_vs_mutex_deque: %.2f (%.1f us against %.1f us)\n", Ours / Reference,
                    Ours, Reference);
    return 0;
}
