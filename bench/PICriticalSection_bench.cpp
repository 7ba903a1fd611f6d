// The engine's critical section against a recursive priority-inheriting pthread mutex: an
// uncontended nested enter and leave (the mixer lock per buffer, a track lock per voice), and
// four threads taking turns on one lock with a little work inside.
#include "platform/win/PICriticalSection.h"

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// Times two locks under the same loads and prints how they compare. The benchmarks are templates
// that need only Enter and Leave, so this wrapper gives the pthread mutex the same shape as
// TPICriticalSection. The mutex has to be recursive, because Nested enters twice on one thread and
// would otherwise block itself.
struct TPIMutex {
    pthread_mutex_t M;
    TPIMutex()
    {
        pthread_mutexattr_t A;
        pthread_mutexattr_init(&A);
        pthread_mutexattr_settype(&A, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol(&A, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&M, &A);
        pthread_mutexattr_destroy(&A);
    }
    ~TPIMutex() { pthread_mutex_destroy(&M); }
    void Enter() { pthread_mutex_lock(&M); }
    void Leave() { pthread_mutex_unlock(&M); }
};

// One thread owns the lock throughout, so this shows the cost of the calls without any waiting.
template <class TLock>
void Nested(benchmark::State& State)
{
    TLock Lock;
    int64_t Counter = 0;
    for (auto _ : State) {
        Lock.Enter();
        Lock.Enter();
        ++Counter;
        Lock.Leave();
        Lock.Leave();
    }
    benchmark::DoNotOptimize(Counter);
}

// The lock and the threads are made anew in each iteration, so starting and joining threads is
// timed as well, equally for both locks.
template <class TLock>
void FourThreads(benchmark::State& State)
{
    constexpr int Threads = 4, Rounds = 50000;
    for (auto _ : State) {
        TLock Lock;
        int64_t Counter = 0;
        std::vector<std::thread> Workers;
        for (int T = 0; T < Threads; ++T)
            Workers.emplace_back([&] {
                for (int I = 0; I < Rounds; ++I) {
                    Lock.Enter();
                    // Counter is a plain integer, changed only under the lock. DoNotOptimize on
                    // each step keeps the compiler from merging the 20 increments into one
                    // addition.
                    for (int W = 0; W < 20; ++W)
                        benchmark::DoNotOptimize(++Counter);
                    Lock.Leave();
                }
            });
        for (std::thread& W : Workers)
            W.join();
    }
    // An item is one enter and leave: 4 x 50000 = 200000 per iteration.
    State.SetItemsProcessed(State.iterations() * Threads * Rounds);
}

BENCHMARK(Nested<TPICriticalSection>)->Name("BM_NestedPICriticalSection");
BENCHMARK(Nested<TPIMutex>)->Name("BM_NestedPIMutex");
// Wall-clock time, because the main thread mostly waits in join while the workers run.
BENCHMARK(FourThreads<TPICriticalSection>)->Name("BM_FourThreadsPICriticalSection")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FourThreads<TPIMutex>)->Name("BM_FourThreadsPIMutex")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The nested names carry no suffix, while the threaded ones end in "/real_time" because of
    // UseRealTime.
    Reporter.PrintRatio("PICriticalSection_nested_vs_pthread_pi_mutex", "BM_NestedPICriticalSection",
                        "BM_NestedPIMutex");
    Reporter.PrintRatio("PICriticalSection_four_threads_vs_pthread_pi_mutex", "BM_FourThreadsPICriticalSection/real_time",
                        "BM_FourThreadsPIMutex/real_time");
}
