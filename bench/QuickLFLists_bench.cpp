// The message handler with four posting threads and one draining thread, against a queue of a
// mutex and a deque doing the same work.
#include "Units/base/QuickLFLists.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <atomic>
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

template <class TPost, class TDrain>
void RunWritersAndReader(benchmark::State& State, TPost Post, TDrain Drain)
{
    for (auto _ : State) {
        std::vector<std::thread> Threads;
        for (int W = 0; W < Writers; ++W)
            Threads.emplace_back([&, W] {
                for (int I = 0; I < PerWriter; ++I)
                    Post(W, I);
            });
        int64_t Received = 0, Sum = 0;
        while (Received < int64_t(Writers) * PerWriter)
            Drain(Received, Sum);
        for (std::thread& T : Threads)
            T.join();
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Writers * PerWriter);
}

void BM_MsgHandlerFourWriters(benchmark::State& State)
{
    TLFMsgHandler_MW Handler(64);
    RunWritersAndReader(
        State, [&](int W, int I) { Handler.PushMsg(W, I, I); },
        [&](int64_t& Received, int64_t& Sum) {
            for (TLFFIFOMsg* M = Handler.PopFirst(); M; M = Handler.PopNext()) {
                Sum += M->Value;
                ++Received;
            }
        });
}
BENCHMARK(BM_MsgHandlerFourWriters)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MutexDequeFourWriters(benchmark::State& State)
{
    std::mutex Lock;
    std::deque<TPlainMsg> Queue, Taken;
    RunWritersAndReader(
        State,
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
    // Throughput: the reference's time over ours.
    Reporter.PrintRatio("MsgHandler_throughput_vs_mutex_deque", "BM_MutexDequeFourWriters/real_time",
                        "BM_MsgHandlerFourWriters/real_time");
    return 0;
}
