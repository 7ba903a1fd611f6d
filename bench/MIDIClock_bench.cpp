// The MIDI clock's steadiness: over 10 s of play at 125 BPM (a clock every 20 ms exactly), the
// 99th percentile of how far the intervals between clock bytes stray from 20 ms, against the
// 99th percentile lateness of a bare 1 ms clock_nanosleep loop in the same run. Each side's
// "time" is that percentile; the ratio is ours over the loop's.
#include "bench/RatioReporter.h"
#include "Units/base/VistaUtil.h"
#include "engine/midi/MIDIClock.h"
#include "engine/midi/MIDIClockPacer.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/MIDIThread.h"
#include "platform/midi/MIDIBackend.h"
#include "platform/midi/MIDIPorts.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double MeasuredSeconds = 10;
constexpr int64_t TickNanoseconds = 5000000;   // 96 ticks a quarter at 125 BPM
constexpr int64_t ClockNanoseconds = 20000000;  // 4 ticks

int64_t NowNs()
{
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec;
}

double Percentile99(std::vector<int64_t> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return double(Values[size_t(double(Values.size() - 1) * 0.99)]) * 1e-9;
}

// One output port that notes when each clock byte reached it.
struct TStampingBackend final : TMIDIBackend {
    struct TOutput final : TMIDIBackendOutput {
        explicit TOutput(TStampingBackend& B) : Backend(B) {}
        bool Send(const uint8_t* Bytes, size_t Length, std::string&) override
        {
            if (Length == 1 && Bytes[0] == 0xF8 && Backend.Stamps.size() < Backend.Stamps.capacity())
                Backend.Stamps.push_back(NowNs());
            return true;
        }
        TStampingBackend& Backend;
    };
    bool Start(std::string&) override { return true; }
    std::vector<TMIDIBackendPort> Ports() override { return {{"Drum machine", 20, "20:0", false, true, false, 0}}; }
    std::unique_ptr<TMIDIBackendInput> OpenInput(const TMIDIBackendPort&, TMIDIBackendSink&, std::string&) override
    {
        return nullptr;
    }
    std::unique_ptr<TMIDIBackendOutput> OpenOutput(const TMIDIBackendPort&, std::string&) override
    {
        return std::make_unique<TOutput>(*this);
    }
    std::vector<int64_t> Stamps;
};

// The heard position runs with the monotonic clock. Its ticks begin half a millisecond off the
// thread's millisecond grid, so that each one is seen at the same place of the grid.
struct TRunningSong final : TMIDIClockLinks {
    int32_t PlayPosTicks() override
    {
        const int64_t Now = NowNs();
        int64_t Expected = 0;
        Origin.compare_exchange_strong(Expected, Now - 500000);
        return int32_t((Now - Origin.load()) / TickNanoseconds);
    }
    int64_t HeardSamplePos() override { return 0; }
    int32_t SampleRate() override { return 48000; }
    void SendMIDISongPos() override {}
    std::atomic<int64_t> Origin{0};
};

void BM_MIDIClockIntervals(benchmark::State& State)
{
    auto Owned = std::make_unique<TStampingBackend>();
    TStampingBackend& Backend = *Owned;
    Backend.Stamps.reserve(size_t(MeasuredSeconds * 1e9 / double(ClockNanoseconds)) + 16);
    UseMIDIBackend(std::move(Owned));
    TMIDIOutDevice Out;
    Out.MIDIOut = std::make_unique<TMidiOutput>();
    Out.MIDIOut->SetDeviceID(0);
    Out.MIDIOut->Open();
    TRWLockRecord OutLock;
    InitRWLock(OutLock);
    const TMIDIOutList Sync{&Out};
    TRunningSong Song;
    TMillisecondPacer Pacer;
    for (auto _ : State) {
        Backend.Stamps.clear();
        Song.Origin = 0;
        TMIDIClock Clock(OutLock, Sync, Sync, Song, Pacer);
        Clock.StartMIDIThread({});
        timespec Wait{time_t(MeasuredSeconds), 0};
        clock_nanosleep(CLOCK_MONOTONIC, 0, &Wait, nullptr);
        Clock.StopMIDIThread();
        std::vector<int64_t> Deviations;
        for (size_t I = 2; I < Backend.Stamps.size(); ++I)  // the first clock comes with the start
            Deviations.push_back(std::abs(Backend.Stamps[I] - Backend.Stamps[I - 1] - ClockNanoseconds));
        State.SetIterationTime(Percentile99(Deviations));
        State.counters["clocks"] = double(Backend.Stamps.size());
    }
    Out.DestroyMIDI();
    DoneRWLock(OutLock);
    UseMIDIBackend(nullptr);
}

int64_t Nanoseconds(const timespec& T) { return int64_t(T.tv_sec) * 1000000000 + T.tv_nsec; }

// The same thread class and priority as the clock's, sleeping to the same kind of deadlines.
void BM_BareSleepLoop(benchmark::State& State)
{
    for (auto _ : State) {
        std::vector<int64_t> Lateness;
        Lateness.reserve(size_t(MeasuredSeconds * 1000) + 16);
        {
            TMIDIThread Loop([&Lateness](const std::atomic<bool>&) {
                timespec Deadline{};
                clock_gettime(CLOCK_MONOTONIC, &Deadline);
                for (int I = 0; I < int(MeasuredSeconds * 1000); ++I) {
                    AddNanoseconds(Deadline, 1000000);
                    while (Nanoseconds(Deadline) < NowNs())
                        AddNanoseconds(Deadline, 1000000);
                    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &Deadline, nullptr);
                    Lateness.push_back(NowNs() - Nanoseconds(Deadline));
                }
            });
        }
        State.SetIterationTime(Percentile99(Lateness));
    }
}

BENCHMARK(BM_MIDIClockIntervals)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSleepLoop)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIClock_p99_interval_deviation_vs_bare_sleep_lateness",
                        "BM_MIDIClockIntervals/iterations:1/manual_time", "BM_BareSleepLoop/iterations:1/manual_time");
}
