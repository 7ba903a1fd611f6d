/*
 * Checks how the song position follows from the output clock, queued jumps and the tempo. Output
 * samples minus the heard base give the heard position. A jump waits in a list with its output
 * time and its new base until the output gets there, and a tempo change has to move the bases so
 * that ticks already mixed stay put.
 */
#include <gtest/gtest.h>

#include "Units/base/Rounding.h"
#include "testing/RealtimeTrap.h"
#include "engine/channels/tests/SongStateFixture.h"

namespace {

class SongPosition : public ::testing::Test, protected TSongFixture {
protected:
    void SetUp() override
    {
        // 140 BPM at 44100 Hz and 96 ticks a beat is 196.875 samples a tick, the literal used by
        // the tests below. The counter kind returns SamplePos unchanged, so a test can place the
        // output directly.
        Song.SetProjectTempo(140, false);
        Song.PlayState = 1;
        Output.Reading.Kind = TOutputPosKind::Counter;
    }
    double MixedTick(int64_t Sample) const { return double(Sample - Song.HeardBase) / Song.SamplesPerTick; }
};

TEST_F(SongPosition, OutputPositionByKindOfOutput)
{
    struct TCase {
        const char* Name;
        TOutputPosReading Reading;
        uint32_t Now;
        int64_t Expected;
    };
    // Timed readings add the elapsed time: 10 ms is 441 samples. The limit of 2890138 samples is
    // 65536 ms, and from 0xFFFFFFF6 to 10 the clock has run 20 ms, or 882 samples. Device readings
    // add 8000 bytes / 8 = 1000 frames, then take off 4096, or 8192 when wrapped. The counter
    // ignores the 500 that the other kinds would subtract.
    const TCase Cases[] = {
        {"timed", {TOutputPosKind::Timed, 10000, 1000, 0, 0, 8, false, 300}, 1010, 10000 + 441 - 300},
        {"timed, elapsed limited", {TOutputPosKind::Timed, 0, 0, 0, 0, 8, false, 0}, 100000, 2890138},
        {"timed across the clock's wrap", {TOutputPosKind::Timed, 0, 0xFFFFFFF6u, 0, 0, 8, false, 0}, 10, 882},
        {"device", {TOutputPosKind::DevicePosition, 0, 0, 50000, 8000, 8, false, 100}, 0, 50000 + 1000 - 4096 - 100},
        {"device, wrapped", {TOutputPosKind::DevicePosition, 0, 0, 50000, 8000, 8, true, 0}, 0, 50000 + 1000 - 8192},
        {"counter", {TOutputPosKind::Counter, 7777, 0, 0, 0, 8, false, 500}, 0, 7777},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Output.Reading = C.Reading;
        Clock.Now = C.Now;
        EXPECT_EQ(Song.GetOutputSamplePos(), C.Expected);
    }
}

TEST_F(SongPosition, JumpsAreHeardOnlyOnceTheOutputReachesThem)
{
    Song.HeardBase = 0;
    Song.AddPositionChange(50000, 40000);
    Output.Reading.SamplePos = 49999;
    EXPECT_EQ(Song.GetHeardSamplePos(), 49999);
    EXPECT_EQ(Song.PositionChangeCount(), 1);

    Output.Reading.SamplePos = 50000;
    EXPECT_EQ(Song.GetHeardSamplePos(), 10000);
    EXPECT_EQ(Song.PositionChangeCount(), 0);
    // The new base of 40000 samples is 203.17 ticks, so the offset is 203 and the MIDI clock gets
    // -203.
    const int32_t D = int32_t(Round(40000 / 196.875));
    EXPECT_EQ(Song.HeardTickOffset, D);
    EXPECT_EQ(Links.MIDIClockTickOffset, -D);
    EXPECT_EQ(Song.GetPlayPosTicks(), int32_t(Round((10000 - 98.4375) / 196.875)));
}

TEST_F(SongPosition, TempoChangeWhilePlayingKeepsTheTicksAlreadyMixed)
{
    Song.MixSampleCount = 100000;
    Song.HeardBase = 20000;
    Song.AddPositionChange(150000, 60000);
    Song.AddPositionChange(160000, 90000);
    const double TickAtMixNow = MixedTick(Song.MixSampleCount);
    const double EntryTicks[] = {(100000.0 - 60000) / Song.SamplesPerTick, (100000.0 - 90000) / Song.SamplesPerTick};

    Song.SetProjectTempo(70, false);
    // The 80000 samples mixed since the base become 160000 at half the tempo, so the base falls to
    // -60000. Queued bases move alike: 60000 was 40000 behind the mix position, becomes 80000
    // behind, and ends at 20000.
    EXPECT_EQ(Song.HeardBase, 100000 - 80000 * 2);
    EXPECT_NEAR(MixedTick(Song.MixSampleCount), TickAtMixNow, 1e-9);
    for (int32_t I = 0; I < 2; ++I) {
        const TPositionChange E = Song.PositionChange(I);
        EXPECT_NEAR((100000.0 - E.Tick0Sample) / Song.SamplesPerTick, EntryTicks[I], 1e-9) << I;
        EXPECT_EQ(E.OutputSample, I == 0 ? 150000 : 160000) << "output times are not rescaled";
    }
    EXPECT_EQ(Song.PositionChange(0).Tick0Sample, 20000);
    EXPECT_EQ(Song.PositionChange(1).Tick0Sample, 80000);
}

TEST_F(SongPosition, PositionChangeListNeverGrowsOnTheAudioThread)
{
    {
        vntest::AudioThreadScope Audio;
        // Runs one past the capacity, so the last call meets a full list.
        for (int32_t I = 0; I <= PositionChangeCapacity; ++I)
            Song.AddPositionChange(I, I * 10);
    }
    EXPECT_EQ(Song.PositionChangeCount(), PositionChangeCapacity);
    EXPECT_EQ(Song.PositionChange(PositionChangeCapacity - 2).Tick0Sample, (PositionChangeCapacity - 2) * 10);
    EXPECT_EQ(Song.PositionChange(PositionChangeCapacity - 1).Tick0Sample, PositionChangeCapacity * 10)
        << "the newest replaces the last";
    Song.ClearPositionChanges();
    EXPECT_EQ(Song.PositionChangeCount(), 0);
}

TEST_F(SongPosition, SongPositionAndRecordTime)
{
    Song.SongPos = 100;
    Song.LastSetPos = 96;
    Song.MixSampleCount = 5000 + 16 * 196.875;
    Song.TickStartSampleCount = 5000;
    // 3150 samples past the tick start are 16 ticks, which this getter adds to SongPos and the
    // integer one does not. A later LastSetPos overrides both.
    EXPECT_NEAR(Song.GetSongPosTicks(), 116, 1e-9);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 100);
    Song.LastSetPos = 200;
    EXPECT_EQ(Song.GetSongPosTicks(), 200);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 200);

    // 50 ticks heard; a MIDI message that arrived 0.1 s ago (22.4 ticks) is recorded earlier,
    // but never before the last jump unless that is allowed.
    Song.HeardBase = 0;
    // The extra half tick cancels the one taken off before rounding: (9942 - 98.4375) / 196.875
    // rounds to 50.
    Output.Reading.SamplePos = int64_t(50 * 196.875 + 98.4375);
    Song.LastSetPos = 0;
    EXPECT_EQ(Song.GetRecordTime(), 50);
    Clock.Now = 1000;
    Song.MIDIMessageTimeMS = 900;
    EXPECT_EQ(Song.GetRecordTime(), 28);
    Song.LastSetPos = 40;
    EXPECT_EQ(Song.GetRecordTime(), 40);
    Song.AllowEarlierRecordTimes = true;
    EXPECT_EQ(Song.GetRecordTime(), 28);

    Output.Reading.SamplePos = 44100;
    // 44100 samples are 1000 ms; the result is lower by the 100 ms between MIDIMessageTimeMS and
    // the clock.
    EXPECT_DOUBLE_EQ(Song.GetPlayTimeMS(), 900);

    Song.PlayState = 0;
    Song.StoppedPos = 12.5;
    EXPECT_EQ(Song.GetSongPosTicks(), 12.5);
    EXPECT_EQ(Song.GetSongPosTicksInt(), 12) << "ties round to even";
}

} // namespace
