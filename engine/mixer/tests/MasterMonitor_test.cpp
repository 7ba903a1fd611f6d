/*
 * Configures the master monitor against a fake scope view and checks both sides of the result: the
 * monitor's block and overlap lengths, and the scale, duration and step values handed to the
 * scope. Each test sets the scope's fields first, because ConfigureMasterMonitor reads them when
 * called and has to be called again after a change.
 */
#include "engine/mixer/tests/MixTestRig.h"

#include <gtest/gtest.h>

TEST(MasterMonitor, WaveformModeUsesPeriodsOfA65HzWave)
{
    // The block is a whole number of wave periods: at 192 kHz a period is about 2935.5 samples,
    // and two make 5871. The overlap is one period without its fraction.
    struct {
        int32_t Rate, BufferLength;
        double Zoom;
        int32_t Block, Overlap, Duration, Steps;
        double TimeBase;
    } Cases[] = {
        // p = 674.25 at 44.1 kHz: 8 p is the first length reaching 4096; a hop of 15 ms.
        {44100, 4096, 0, 5394, 674, 1800, 33, 15 / 500.0},
        {44100, 256, 1, 5394, 674, 1800, 33, 15 / 500.0},
        {48000, 512, 0, 734, 734, 1800, 33, 15 / 500.0},
        {192000, 4096, 0, 5871, 2935, 1800, 33, 15 / 500.0},
    };
    for (auto C : Cases) {
        TMixTestRig Rig(C.Rate, C.BufferLength);
        Rig.Scope.Wanted = true;
        Rig.Scope.ScopeZoom = C.Zoom;
        Rig.Mix.ConfigureMasterMonitor();
        TWAVMonitor* M = Rig.Mix.MasterMonitor.Monitor.get();
        ASSERT_NE(M, nullptr);
        EXPECT_EQ(M->BlockLength(), C.Block) << C.Rate << " " << C.Zoom;
        EXPECT_EQ(M->OverlapLength(), C.Overlap) << C.Rate;
        EXPECT_EQ(Rig.Scope.ScaleFactor, 1.0);
        // Duration and Steps come from the hop in whole milliseconds: 674 / 44100 is 15 ms, giving
        // 15 x 120 = 1800 and 500 / 15 = 33.
        EXPECT_EQ(Rig.Scope.Duration, C.Duration);
        EXPECT_EQ(Rig.Scope.Steps, C.Steps);
        EXPECT_DOUBLE_EQ(Rig.Scope.TimeBase, C.TimeBase);
        EXPECT_EQ(Rig.Scope.Bound, &Rig.Mix.MasterMonitor.ScopeSample);
        EXPECT_EQ(Rig.Mix.MasterMonitor.ScopeSample.FSmpRate, C.Rate);
        EXPECT_TRUE(Rig.Mix.MasterMonitor.Enabled);
    }
}

TEST(MasterMonitor, SpectrumModeSizesBandsAndBlocksFromTheScope)
{
    TMixTestRig Rig(44100, 4096);
    Rig.Scope.Wanted = true;
    Rig.Scope.ScopeMode = TMasterScopeView::ModeSpectrum;
    Rig.Scope.ScopeWidth = 300;
    Rig.Scope.ScopeHeight = 100;
    Rig.Scope.TimeWindow = 2000;
    Rig.Scope.MinProcessLength = 8192;
    Rig.Mix.ConfigureMasterMonitor();
    TMasterMonitor& MM = Rig.Mix.MasterMonitor;
    EXPECT_EQ(MM.SpecWindow.size(), 300u);
    EXPECT_EQ(MM.SpecBuffer.size(), 300u);
    EXPECT_GT(MM.SpecWindow[150], 0.9f);
    EXPECT_EQ(Rig.Scope.SpecNumBands, 1024);  // 300 / 100 x 400, clamped
    EXPECT_EQ(Rig.Scope.FreqScaleLength, 300);
    EXPECT_EQ(Rig.Scope.ScaleFactor, 2.0);
    EXPECT_EQ(MM.Monitor->BlockLength(), 8192);
    EXPECT_EQ(MM.Monitor->OverlapLength(), 4096);  // the buffer length beats the time window
    EXPECT_EQ(Rig.Scope.Duration, 93 * 120);
    EXPECT_EQ(Rig.Scope.Steps, 5);

    // Small sizes meet the lower limits: a width of 10 still gets 16 points, and 10 / 50 x 400 =
    // 80 bands become 512.
    Rig.Scope.ScopeWidth = 10;
    Rig.Scope.ScopeHeight = 50;
    Rig.Mix.ConfigureMasterMonitor();
    EXPECT_EQ(MM.SpecWindow.size(), 16u);
    EXPECT_EQ(Rig.Scope.SpecNumBands, 512);
}

TEST(MasterMonitor, TheScopeOffFreesTheMonitorAndClosingChangesNothing)
{
    TMixTestRig Rig;
    Rig.Scope.Wanted = true;
    Rig.Mix.ConfigureMasterMonitor();
    ASSERT_NE(Rig.Mix.MasterMonitor.Monitor, nullptr);
    Rig.Scope.Wanted = false;
    Rig.Mix.ConfigureMasterMonitor();
    EXPECT_EQ(Rig.Mix.MasterMonitor.Monitor, nullptr);
    EXPECT_FALSE(Rig.Mix.MasterMonitor.Enabled);
    Rig.Scope.Wanted = true;
    Rig.Scope.Closing = true;
    // Remembered to show that a closing scope isn't placed again, even though it is wanted.
    const int32_t Placed = Rig.Scope.Placed;
    Rig.Mix.ConfigureMasterMonitor();
    EXPECT_EQ(Rig.Mix.MasterMonitor.Monitor, nullptr);
    EXPECT_EQ(Rig.Scope.Placed, Placed);
}

TEST(MasterMonitor, AHopBelowHalfAMillisecondStillGivesATimeBase)
{
    TMixTestRig Rig(192000, 64);
    Rig.Scope.Wanted = true;
    Rig.Scope.ScopeMode = TMasterScopeView::ModeSpectrum;
    Rig.Mix.ConfigureMasterMonitor();
    // 64 samples at 192 kHz last 0.33 ms, which would round to 0; counting it as 1 ms avoids a
    // division by zero and gives 500 steps.
    EXPECT_EQ(Rig.Mix.MasterMonitor.Monitor->OverlapLength(), 64);
    EXPECT_EQ(Rig.Scope.Steps, 500);
    EXPECT_EQ(Rig.Scope.Duration, 120);
}
