/*
 * Checks where a channel's generator output goes and when a silent generator stops being called.
 * The tests open a plugin in a test channel, call GenRender for one block, then read track 1's
 * buffer, its Used mark or the recorder plugin's call log. Output goes either straight into the
 * track or through a renderer's scratch buffer, from which it is added under the track's lock.
 */
#include "PluginSlotRig.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int32_t Block = 512;

class GenRender : public ::testing::Test, public TPluginSlotRig {
protected:
    GenRender() { Rig.Mix.AllocMixBuffers(Block, true); }
    float* TrackBuffer() { return Rig.Mix.MixBlock.Tracks[1].Buffer; }
    bool TrackSilent()
    {
        // Block counts stereo frames, so the buffer holds 1024 interleaved floats.
        for (int32_t I = 0; I < Block * 2; ++I)
            if (TrackBuffer()[I] != 0)
                return false;
        return true;
    }
    // Runs Render on another thread while this one holds track 1's lock: nothing may reach the
    // track before the lock is released.
    template <class F>
    void RenderWhileTrackLocked(F&& Render)
    {
        TFXTrack& Track = Hosting.FXTracks[1];
        Track.BufferLock.Enter();
        std::atomic<bool> Started{false}, Done{false};
        std::thread Worker([&] {
            Started = true;
            Render();
            Done = true;
        });
        // Waits until the worker is really running, so that the 50 ms below are not spent on
        // starting the thread.
        while (!Started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(Done.load());
        EXPECT_TRUE(TrackSilent());
        // Must come before the join: the worker is waiting for this lock, and joining first would
        // hang both threads.
        Track.BufferLock.Leave();
        Worker.join();
        EXPECT_FALSE(TrackSilent());
        EXPECT_EQ(Track.Used.load(), 2);
    }
};

TEST_F(GenRender, ASilentGeneratorSleepsAfterFourSecondsAndWakesOnAbort)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
    Chan.WantGenRender = true;  // the recorder renders silence through Gen_Render
    Chan.SetWantSD(true);
    ASSERT_TRUE(Chan.IsSD);
    Chan.AbortSD();
    TCallLog* Log = RecorderLog(Chan);
    // True if this one block reached the plugin. The log is cleared first, and a sleeping
    // generator leaves Count at 0, which stops the test before Calls[0] is read.
    auto Called = [&] {
        Log->Count = 0;
        Chan.GenRender(true, Block);
        return Log->Count == 1 && Log->Calls[0].Slot == 8;
    };
    // Rounded up: 176400 / 512 gives 345 calls. After 344 the counter stands at 176128, still
    // short; the 345th brings it to 176640.
    const int32_t AwakeCalls = (4 * 44100 + Block - 1) / Block;  // the last one reaches the threshold
    for (int32_t I = 0; I < AwakeCalls; ++I)
        ASSERT_TRUE(Called()) << I;
    EXPECT_GE(Chan.SDCounter.load(), 4 * 44100);
    EXPECT_FALSE(Called());
    EXPECT_FALSE(Called());
    EXPECT_EQ(Hosting.FXTracks[1].Used.load(), 0);  // silence counts as nothing rendered

    Chan.Voices = 1;  // a playing voice keeps it awake whatever the counter
    EXPECT_TRUE(Called());
    Chan.Voices = 0;
    EXPECT_FALSE(Called());
    Chan.AbortSD();
    EXPECT_TRUE(Called());
}

TEST_F(GenRender, ANonSilentBlockIsAddedUnderTheTrackLock)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    Chan.SetWantSD(true);
    Chan.AbortSD();
    RenderWhileTrackLocked([&] { Chan.GenRender(false, Block); });
    // An audible block leaves the silence counter at zero.
    EXPECT_EQ(Chan.SDCounter.load(), 0);
}

TEST_F(GenRender, AThreadedGeneratorRendersIntoItsWorkersScratchAndAddsUnderTheLock)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    TLocalRenderer Worker(&Rig.Mix.MainRenderer, Rig.Mix.SliceCapacity());
    Worker.AllocTempMixBuffer(Rig.Mix.SliceCapacity());
    Chan.Renderer = &Worker;
    RenderWhileTrackLocked([&] { Chan.GenRender(false, Block); });
    // What the track got is what the worker's scratch holds.
    for (int32_t I = 0; I < Block * 2; ++I)
        ASSERT_EQ(TrackBuffer()[I], Worker.TempMixBuffer[4][I]) << I;
}

TEST_F(GenRender, OnTheMixingThreadTheGeneratorAddsStraightIntoTheTrack)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
    TCallLog* Log = RecorderLog(Chan);
    Log->Count = 0;
    Chan.GenRender(true, Block);
    ASSERT_EQ(Log->Count, 1);
    EXPECT_EQ(Log->Calls[0].Args[0], PtrArg(TrackBuffer()));
    EXPECT_EQ(Log->Calls[0].Args[1], Block);
    Log->Count = 0;
    // With false, even the mixing thread's generator gets the scratch buffer instead of the track.
    Chan.GenRender(false, Block);
    EXPECT_EQ(Log->Calls[0].Args[0], PtrArg(Chan.Renderer->TempMixBuffer[4]));
}

} // namespace
