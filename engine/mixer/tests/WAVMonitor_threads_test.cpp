#include "engine/mixer/WAVMonitor.h"
#include "engine/mixer/tests/MonitorFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>
#include <xmmintrin.h>

// An hour of numbered frames at 44.1 kHz, fed in random slice sizes by an output thread
// while the GUI thread collects: every block handed out is a run of consecutive input frames,
// and each block starts at least one hop after the one before (later when frames were dropped).
// Like a GUI timer, the GUI side collects about once a block; the output thread waits a little
// while the GUI side is well behind, as a device paces it, but never long: when the GUI side
// stalls, frames are dropped.
TEST(WAVMonitorThreads, AnHourFedInRandomSlicesComesOutInContiguousBlocks)
{
    constexpr int64_t HourFrames = int64_t(44100) * 3600;
    constexpr int32_t Block = 4096, Overlap = 1024;
    TWAVMonitor M;
    M.SetFormat(2, WF_32F);
    M.SetBlockLength(Block);
    M.SetOverlapLength(Overlap);
    std::atomic<bool> Done{false};
    std::atomic<int64_t> Fed{0};        // frames given to Input
    std::atomic<int64_t> Collected{0};  // one past the newest frame the GUI side holds
    std::thread Output([&] {
        std::mt19937 Random(11);
        std::vector<float> Buffer(2 * 4096);
        for (int64_t Next = 0; Next < HourFrames;) {
            const int32_t N = int32_t(std::min<int64_t>(1 + Random() % 4096, HourFrames - Next));
            FillNumberedFrames(Buffer.data(), Next, N);
            M.Input(Buffer.data(), N);
            Next += N;
            Fed.store(Next, std::memory_order_relaxed);
            const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            while (Next - Collected.load(std::memory_order_relaxed) > 2 * Block &&
                   std::chrono::steady_clock::now() < GiveUp)
                _mm_pause();  // a yield may sleep far longer than a buffer lasts
        }
        Done = true;
    });
    int64_t Blocks = 0, BadBlocks = 0, OutOfOrder = 0, LastStart = -Overlap;
    bool Finished = false;
    int64_t FedBefore = 0;
    while (!Finished) {
        Finished = Done;  // one more collection after the last input
        while (!Finished && Fed.load(std::memory_order_relaxed) - FedBefore < Block)
            Finished = Done;
        FedBefore = Fed.load(std::memory_order_relaxed);
        M.GetOutput();
        TWAVSample& Out = M.OutWAVSample();
        if (Out.Length > 0)
            Collected.store(FrameNumber(static_cast<const float*>(Out.GetFrameAt(Out.Length - 1))) + 1,
                            std::memory_order_relaxed);
        if (M.OutNumBlocks == 0)
            continue;
        // The blocks overlap: all of them are runs when the span they cover is one.
        BadBlocks += !IsContiguousRun(static_cast<const float*>(Out.GetFrameAt(0)), M.GetOutTotalLength());
        for (int32_t B = 0; B < M.OutNumBlocks; ++B) {
            const int64_t First = FrameNumber(static_cast<const float*>(Out.GetFrameAt(B * Overlap)));
            OutOfOrder += First < LastStart + Overlap;
            LastStart = First;
            ++Blocks;
        }
    }
    Output.join();
    EXPECT_EQ(BadBlocks, 0);
    EXPECT_EQ(OutOfOrder, 0);
    EXPECT_GT(Blocks, 1000);
    EXPECT_GT(LastStart, HourFrames - 3 * Block);  // the collection reached the end of the hour
    std::printf("%lld blocks handed out, covering %.0f%% of the hour\n", (long long)Blocks,
                100.0 * double(Blocks) * Overlap / double(HourFrames));
}
