// The mixer thread modes of the callback output: the driver's callback (the test's thread
// here) waits for the mixer thread at most the time-out.
#include "engine/mixer/tests/ASIORig.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

void RunMixerThreadTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

// Long buffers and no song, so that a render is short against the timings even on a loaded
// machine.
struct TASIOThreadRig : TASIORig {
    TASIOThreadRig(bool Triple)
    {
        Song().PlayState = PlayState_Stopped;
        Setup.PreferredSize = 8192;
        ASIO.ASIOTripleBufferSetting = Triple;
        TMixerThread::ThreadGuard = RunMixerThreadTrapped;
    }
    ~TASIOThreadRig() { Output.CloseAudioDevice(); TMixerThread::ThreadGuard = nullptr; }
    void Switch()
    {
        vntest::AudioThreadScope Audio;
        ASSERT_TRUE(Fake->Switch());
    }
    double Period() const { return 8192.0 / Output.Mix.MixSampleRate; }
};

} // namespace

TEST(ASIOOutputThreads, AStuckMixerThreadCostsOneSilentBufferWithinTheTimeout)
{
    TASIOThreadRig Rig(false);
    Rig.FeedTracks({{MasterFXTrack, 0.5f}});
    Rig.Open(0);
    ASSERT_TRUE(Rig.ASIO.Thread);
    Rig.Switch();
    const int32_t Before = Rig.Output.GetUnderrunCount();

    const uint32_t Timeout = Rig.ASIO.ASIOTimeout;
    auto Elapsed = std::chrono::milliseconds(0);
    {
        // The mixer thread waits for the lock that the test holds.
        TPICriticalSectionLock Stuck(Rig.Mix().MixLock);
        for (int32_t Half = 0; Half < 2; ++Half)
            std::fill_n(Rig.Fake->Half(0, Half), 4 * 8192, uint8_t(0x3F));
        const auto Start = std::chrono::steady_clock::now();
        Rig.Switch();
        Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
        for (int32_t Half = 0; Half < 2; ++Half)
            for (float S : Rig.HalfSamples(0, Half))
                ASSERT_EQ(S, 0.0f);
        EXPECT_EQ(Rig.Output.GetUnderrunCount(), Before + 1);
    }
    EXPECT_GE(Elapsed.count() + 1, int64_t(Timeout));
    EXPECT_LT(Elapsed.count(), int64_t(Timeout) + 250) << "the callback returned late";
    // The late buffer still ends.
    EXPECT_TRUE(Rig.ASIO.RenderDone.WaitFor(10000));
}

TEST(ASIOOutputThreads, TripleBufferingAbsorbsARenderOfOneAndAHalfPeriods)
{
    TASIOThreadRig Rig(true);
    std::atomic<bool> SlowNext{false};
    const auto Slow = std::chrono::milliseconds(int64_t(1500 * Rig.Period()));
    Rig.RoutineLinks.OnBassSynth = [&](int32_t) {
        if (SlowNext.exchange(false))
            std::this_thread::sleep_for(Slow);
    };
    Rig.Open(0);
    ASSERT_TRUE(Rig.ASIO.Thread);
    EXPECT_EQ(Rig.ASIO.ASIOOutLatency, 8192) << "one buffer more on the way out";
    SlowNext = true;
    Rig.Switch();  // starts the slow render
    std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(1000 * Rig.Period())));
    Rig.Switch();  // waits the last half period for it
    EXPECT_EQ(Rig.Output.GetUnderrunCount(), 0);
    EXPECT_EQ(Rig.Fake->OutputReadyCount, 2);
    EXPECT_TRUE(Rig.ASIO.RenderDone.WaitFor(10000));
}
