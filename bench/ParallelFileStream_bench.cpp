// An offline render's writes through a stream with reserved blocks, waiting for room before
// each write as the render does, against plain file writes of the same bytes: the wait should
// cost little more than the disk does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/base/ParallelFileStream.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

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

BENCHMARK(BM_WaitForRoomWrites)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileWrites)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("render_writes_waiting_for_room_vs_plain_writes", "BM_WaitForRoomWrites/real_time",
                        "BM_PlainFileWrites/real_time");
    return 0;
}
