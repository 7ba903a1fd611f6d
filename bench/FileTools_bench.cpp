// Tagged-event stream: writing and reading back a 100 MB synthetic stream (a project-like mix of
// fixed-size events, texts and data blocks) against a plain byte-copy loop over the same bytes
// in both directions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/base/FileTools.h"
#include "platform/vcl/Classes.h"

namespace {

constexpr int64_t StreamBytes = 100 << 20;

// One round of the mix: what a channel or a pattern of a project writes.
void WriteRound(TEventsHandler_Write& W, const std::vector<uint8_t>& Block, int Round)
{
    W.StoreByte(0, uint8_t(Round));
    W.StoreByte(21, 1);
    W.StoreWord(64, uint16_t(Round));
    W.StoreWord(99, 960);
    W.StoreInt(128, Round);
    W.StoreInt(145, -Round);
    W.StoreString(192, u"Sampler #12");
    W.StoreBuffer(224, Block.data(), 24 + Round % 40);
    if (Round % 16 == 0)
        W.StoreBuffer(225, Block.data(), int64_t(Block.size()));
}

int64_t WriteStream(TMemoryStream& S, const std::vector<uint8_t>& Block)
{
    S.SetPosition(0);
    TEventsHandler_Write W(&S);
    W.Unicode = true;
    int Round = 0;
    while (S.GetPosition() < StreamBytes)
        WriteRound(W, Block, Round++);
    return S.GetPosition();
}

// Walks every event, touching each value and the first byte of each data event.
int64_t ReadStream(TStream& S)
{
    S.SetPosition(0);
    TEventsHandler_Read R(&S);
    int64_t Sum = 0;
    while (!R.HasEnded() && R.NextItem()) {
        Sum += R.ItemID < 192 ? R.ItemData : R.ItemPtr()[0];
        R.FPos += R.ItemSize;
    }
    return Sum;
}

const std::vector<uint8_t> Block(4096, 0x5A);

void BM_EventStreamWriteRead(benchmark::State& State)
{
    TMemoryStream S;
    S.SetSize(StreamBytes + (1 << 20)); // written in place, as a sized project buffer would be
    int64_t Bytes = 0;
    for (auto _ : State) {
        Bytes = WriteStream(S, Block);
        benchmark::DoNotOptimize(ReadStream(S));
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BM_EventStreamWriteRead)->Unit(benchmark::kMillisecond);

// The two halves on their own: writing into a stream whose memory is already there, and
// reading, which buffers the stream in a new block each time.
void BM_EventStreamWrite(benchmark::State& State)
{
    TMemoryStream S;
    S.SetSize(StreamBytes + (1 << 20));
    int64_t Bytes = 0;
    for (auto _ : State)
        Bytes = WriteStream(S, Block);
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BM_EventStreamWrite)->Unit(benchmark::kMillisecond);

void BM_EventStreamRead(benchmark::State& State)
{
    TMemoryStream S;
    S.SetSize(StreamBytes + (1 << 20));
    const int64_t Bytes = WriteStream(S, Block);
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadStream(S));
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BM_EventStreamRead)->Unit(benchmark::kMillisecond);

void BM_ByteCopyReference(benchmark::State& State)
{
    TMemoryStream S;
    S.SetSize(StreamBytes + (1 << 20));
    const int64_t Bytes = WriteStream(S, Block);
    const auto* Source = static_cast<const uint8_t*>(S.Memory());
    std::vector<uint8_t> Out(static_cast<size_t>(Bytes)), Back(static_cast<size_t>(Bytes));
    for (auto _ : State) {
        for (int64_t I = 0; I < Bytes; ++I)
            Out[size_t(I)] = Source[I];
        benchmark::ClobberMemory();
        for (int64_t I = 0; I < Bytes; ++I)
            Back[size_t(I)] = Out[size_t(I)];
        benchmark::DoNotOptimize(Back.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BM_ByteCopyReference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("EventStream_vs_bytecopy", "BM_EventStreamWriteRead", "BM_ByteCopyReference");
    return 0;
}
