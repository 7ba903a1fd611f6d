// The strips' meters read while the audio thread writes them: levels and history rows without a
// lock, the GUI moving only its own read row.
#include "Units/gui/DIBmp.h"
#include "engine/mixer/FXMeters.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int32_t BlockFrames = 64;
constexpr int32_t MeterRefreshes = 10000;

void PrepareMeter(TAudioMeter& Meter, int32_t HistoryLength)
{
    Meter.BlockLength = Meter.BlockPos = BlockFrames;
    Meter.PeakSpeed = 0.9f;
    Meter.HoldInc = -0.05f;
    Meter.HoldSpeed = 0.01f;
    Meter.SetHistoryLength(HistoryLength);
}

TEST(FXMeterThreads, AudioWritesWhileTheWindowReads)
{
    constexpr int32_t Height = 60, Rows = Height + 4;
    TFXMeters M;
    for (int32_t Kind : {NormalMeter, CurrentMeter}) {
        M.MeterWidth[size_t(Kind)] = 8;
        M.MeterHeight[size_t(Kind)] = Height;
        M.MeterScaleHeight[size_t(Kind)] = 51;
    }
    M.BuildMeterImages(true, false);
    std::vector<TFXTrack> Tracks(FXTrackCount);
    std::vector<TMeterMarks> Marks(FXTrackCount);
    // A few tracks show histories, the others bars.
    const auto ShowsHistory = [](int32_t T) { return T % 26 == 1; };
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        PrepareMeter(Tracks[size_t(T)].AudioMeter, ShowsHistory(T) ? Rows : 0);
        Marks[size_t(T)].MeterHistory.assign(ShowsHistory(T) ? size_t(Rows) : 0u, {0.0f, 0.0f});
    }

    // The flag carries no data with it, so the audio loop can read it relaxed; the join below is
    // what orders the thread's last meter writes before anything that follows.
    std::atomic<bool> Stop{false};
    std::thread Audio([&] {
        // The buffer is allocated before the trap scope opens, so the loop inside it works on
        // memory it already has: 2 * 64 = 128 floats for a block of 64 frames.
        std::vector<float> Signal(2 * BlockFrames);
        vntest::AudioThreadScope Trap;
        for (int32_t Pass = 0; !Stop.load(std::memory_order_relaxed); ++Pass)
            for (int32_t T = 0; T < FXTrackCount; ++T) {
                // Pass, sample and track all shift the phase, so the levels keep changing while
                // the other thread reads them.
                for (int32_t I = 0; I < 2 * BlockFrames; ++I)
                    Signal[size_t(I)] = std::sin(0.01f * float(Pass * BlockFrames + I + T));
                Tracks[size_t(T)].AudioMeter.Process_32FS(Signal.data(), BlockFrames);
            }
    });
    TDIB Target(8, Height, 32, true);
    int32_t Moved = 0;
    for (int32_t R = 0; R < MeterRefreshes; ++R) {
        M.UpdateFXMeters(Tracks.data());
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            if (ShowsHistory(T))
                M.DrawFXTrackHistory(Target, 0, 0, NormalMeter, Tracks[size_t(T)].AudioMeter, Marks[size_t(T)], true);
            else
                Moved += M.UpdateMeterPositions(T, NormalMeter, Height, Marks[size_t(T)]);
        }
    }
    Stop = true;
    // The join has to come before the checks: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the program. It also keeps Tracks alive for
    // as long as the thread writes to it.
    Audio.join();
    EXPECT_GT(Moved, 0);
    // Both comparisons are false for NaN, so this catches a broken value as well as a mark outside
    // 0 to 60.
    for (int32_t T = 0; T < FXTrackCount; ++T)
        for (float V : Marks[size_t(T)].OutPH)
            ASSERT_TRUE(V >= 0 && V <= Height) << T;
}

} // namespace
