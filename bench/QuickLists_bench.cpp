// Record pool in steady state: adds, inserts and deletes of 72-byte records through a TBufList
// (buffers parked and reused) against one heap block per record. Heap calls are counted while
// each loop runs; the pool must make none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/base/QuickLists.h"

// Count every heap call of the process by standing in front of the C library's allocator.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
size_t HeapCalls = 0;
}

extern "C" void* malloc(size_t N) { ++HeapCalls; return __libc_malloc(N); }
extern "C" void* calloc(size_t N, size_t S) { ++HeapCalls; return __libc_calloc(N, S); }
extern "C" void* realloc(void* P, size_t N) { ++HeapCalls; return __libc_realloc(P, N); }
extern "C" void free(void* P) { if (P) ++HeapCalls; __libc_free(P); }

namespace {

constexpr int RecordSize = 72;
constexpr int Voices = 16;

void BM_BufListSteadyState(benchmark::State& State)
{
    TBufList Pool(RecordSize, false);
    Pool.AllocBuffers(Voices);
    const size_t Before = HeapCalls;
    for (auto _ : State) {
        // A block of voice starts and stops, as the mixer does.
        for (int I = 0; I < 12; ++I)
            std::memset(Pool.AddOne(), I, RecordSize);
        std::memset(Pool.InsertOne(3), 1, RecordSize);
        for (int I = 0; I < 13; ++I)
            Pool.Delete((I * 5) % Pool.Count());
        benchmark::DoNotOptimize(Pool.List());
    }
    const size_t Calls = HeapCalls - Before;
    State.counters["heap_calls"] = double(Calls);
    if (Calls != 0)
        State.SkipWithError("the record pool called the heap in steady state");
}
BENCHMARK(BM_BufListSteadyState);

void BM_HeapRecordsReference(benchmark::State& State)
{
    std::vector<std::unique_ptr<uint8_t[]>> Records;
    Records.reserve(Voices);
    const size_t Before = HeapCalls;
    for (auto _ : State) {
        for (int I = 0; I < 12; ++I) {
            Records.push_back(std::make_unique<uint8_t[]>(RecordSize));
            std::memset(Records.back().get(), I, RecordSize);
        }
        Records.insert(Records.begin() + 3, std::make_unique<uint8_t[]>(RecordSize));
        for (int I = 0; I < 13; ++I) {
            const size_t K = size_t((I * 5) % int(Records.size()));
            std::swap(Records[K], Records.back());
            Records.pop_back();
        }
        benchmark::DoNotOptimize(Records.data());
    }
    State.counters["heap_calls"] = benchmark::Counter(double(HeapCalls - Before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HeapRecordsReference);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("BufList_vs_heap_records", "BM_BufListSteadyState", "BM_HeapRecordsReference");
    return 0;
}
