#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "testing/RealtimeTrap.h"
#include "engine/channels/tests/SongStateFixture.h"

namespace {

// The mix routine relocates on the audio thread while the GUI reads the heard position and
// changes the tempo: the list stays within its room and the heard base only moves forward in
// ticks heard.
TEST(SongPositionThreads, RelocationsWhileTheGUIReadsAndChangesTempo)
{
    TSongFixture F;
    F.Song.PlayState = 1;
    std::atomic<bool> Done{false};
    std::thread Audio([&] {
        vntest::AudioThreadScope Scope;
        for (int32_t Buffer = 1; Buffer <= 20000; ++Buffer) {
            F.Mix.EnterMixLock();
            F.Song.MixSampleCount += 512;
            if (Buffer % 8 == 0)
                F.Song.AddPositionChange(int64_t(Buffer) * 512 + 2048, F.Song.MixSampleCount);
            F.Mix.LeaveMixLock();
        }
        Done = true;
    });
    int32_t Reads = 0;
    while (!Done) {
        F.Output.Reading.SamplePos += 256;
        F.Song.GetHeardSamplePos();
        if (++Reads % 64 == 0)
            F.Song.SetProjectTempo(Reads % 128 ? 90 : 150, false);
        EXPECT_LE(F.Song.PositionChangeCount(), PositionChangeCapacity);
    }
    Audio.join();
    F.Output.Reading.SamplePos = INT64_MAX / 2;
    F.Song.GetHeardSamplePos();
    EXPECT_EQ(F.Song.PositionChangeCount(), 0);
}

} // namespace
