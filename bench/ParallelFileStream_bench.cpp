// An offline render's writes through a stream with reserved blocks, waiting for room before
// each write as the render does, against plain file writes of the same bytes: the wait should
// cost little more than the disk does.
// The wait's wake-up: a render asleep on a full stream, from the writer thread starting to hand
// a block back (onto /dev/null, so the write itself costs next to nothing) to the render running
// again, against a plain condition-variable hand-off between two threads. Both wakers run at the
// writer thread's priority and first give the waiter time to fall asleep; the ratio is of the
// median latencies.
#include <benchmark/benchmark.h>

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

#include "bench/RatioReporter.h"
#include "Units/base/ParallelFileStream.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/ThreadPriority.h"

namespace {

constexpr int32_t ChunkBytes = 16384;
constexpr int32_t TotalBytes = 16 << 20;
const std::vector<uint8_t> Chunk(ChunkBytes, 0x5A);

std::u16string TempFile()
{
    return Utf8ToUtf16("/tmp/vn_bench_parallel_" + std::to_string(getpid()) + ".raw");
}

void BM_WaitForRoomWrites(benchmark::State& State)
{
    for (auto _ : State) {
        TParallelFileStream S(TempFile(), fmCreate);
        // Room for four chunks: the render waits about every fourth write.
        S.ReserveBuffer(ChunkBytes, 4 * ChunkBytes);
        for (int32_t Done = 0; Done < TotalBytes; Done += ChunkBytes) {
            S.WaitForRoom(ChunkBytes);
            S.Write(Chunk.data(), ChunkBytes);
        }
        S.Close();
    }
    std::remove(Utf16ToUtf8(TempFile()).c_str());
}

void BM_PlainFileWrites(benchmark::State& State)
{
    for (auto _ : State) {
        TFileStream S(TempFile(), fmCreate);
        for (int32_t Done = 0; Done < TotalBytes; Done += ChunkBytes)
            S.Write(Chunk.data(), ChunkBytes);
    }
    std::remove(Utf16ToUtf8(TempFile()).c_str());
}

// The waker's pause before it makes room, long enough for the waiter to be asleep.
constexpr auto FallAsleep = std::chrono::microseconds(200);
constexpr int64_t WakeUps = 2000;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Median wake-up latencies, in seconds.
std::map<std::string, double> MedianLatency;

// One wake-up's latency into the iteration's time and the median's samples.
void Record(benchmark::State& State, std::vector<double>& Latencies, int64_t MadeAt, int64_t WokeAt)
{
    Latencies.push_back((WokeAt - MadeAt) * 1e-9);
    State.SetIterationTime(Latencies.back());
}

void KeepMedian(benchmark::State& State, std::vector<double>& Latencies, const char* Name)
{
    if (Latencies.empty())
        return;
    std::nth_element(Latencies.begin(), Latencies.begin() + Latencies.size() / 2, Latencies.end());
    const double Median = Latencies[Latencies.size() / 2];
    MedianLatency[Name] = Median;
    State.counters["median_us"] = Median * 1e6;
}

std::atomic<bool> WakeArmed{false};
std::atomic<int64_t> RoomMadeAt{0};

// On the writer thread before a block goes to disk: the first block after arming notes the time.
void NoteRoomMade()
{
    if (!WakeArmed.exchange(false))
        return;
    std::this_thread::sleep_for(FallAsleep);
    RoomMadeAt.store(NowNs());
}

void BM_RenderWaitWakeUp(benchmark::State& State)
{
    TParallelFileStream S(u"/dev/null", fmCreate);
    S.ReserveBuffer(ChunkBytes, ChunkBytes);  // two blocks: two writes fill the stream
    ParallelFileStreamDiskHook = NoteRoomMade;
    std::vector<double> Latencies;
    for (auto _ : State) {
        // A flush of the writer's own between the writes leaves room: then the wait is tried again.
        for (int64_t MadeAt = 0; MadeAt == 0;) {
            S.Write(Chunk.data(), ChunkBytes);
            S.Write(Chunk.data(), ChunkBytes);
            RoomMadeAt.store(0);
            WakeArmed.store(true);
            S.WaitForRoom(ChunkBytes);
            const int64_t WokeAt = NowNs();
            S.GetPosition();  // waits for the writer's round to end
            WakeArmed.store(false);
            if ((MadeAt = RoomMadeAt.load()) != 0)
                Record(State, Latencies, MadeAt, WokeAt);
        }
    }
    ParallelFileStreamDiskHook = nullptr;
    S.Close();
    KeepMedian(State, Latencies, "render wait median");
}

// The waiter asks for room and sleeps on a condition variable until the maker thread gives it.
void BM_ConditionVariableWakeUp(benchmark::State& State)
{
    std::mutex M;
    std::condition_variable Asked, Given;
    bool Waiting = false, Room = false, Quit = false;
    std::atomic<int64_t> MadeAt{0};
    std::thread Maker([&] {
        SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);  // as the stream's writer thread
        std::unique_lock<std::mutex> Lock(M);
        for (;;) {
            Asked.wait(Lock, [&] { return Waiting || Quit; });
            if (Quit)
                return;
            Waiting = false;
            Lock.unlock();
            std::this_thread::sleep_for(FallAsleep);
            MadeAt.store(NowNs());
            Lock.lock();
            Room = true;
            Given.notify_one();
        }
    });
    std::vector<double> Latencies;
    for (auto _ : State) {
        std::unique_lock<std::mutex> Lock(M);
        Room = false;
        Waiting = true;
        Asked.notify_one();
        Given.wait(Lock, [&] { return Room; });
        Lock.unlock();
        Record(State, Latencies, MadeAt.load(), NowNs());
    }
    {
        std::lock_guard<std::mutex> Lock(M);
        Quit = true;
    }
    Asked.notify_one();
    Maker.join();
    KeepMedian(State, Latencies, "condition variable median");
}

BENCHMARK(BM_WaitForRoomWrites)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileWrites)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWaitWakeUp)->UseManualTime()->Iterations(WakeUps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConditionVariableWakeUp)->UseManualTime()->Iterations(WakeUps)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("render_writes_waiting_for_room_vs_plain_writes", "BM_WaitForRoomWrites/real_time",
                        "BM_PlainFileWrites/real_time");
    Reporter.Times.insert(MedianLatency.begin(), MedianLatency.end());
    Reporter.PrintRatio("render_wait_wake_up_median_latency_vs_condition_variable",
                        "render wait median", "condition variable median");
    return 0;
}
