#include "engine/mixer/tests/OutputRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Real time on the null device's clock: a render slower than a half of 128 frames (2.9 ms).
TEST(OutputUnderruns, ASlowRenderCountsUnderrunsAndRefreshesTheLabel)
{
    TOutputRig Rig;
    TPluginRack& Slot = *Rig.Mixer.Track(TOutputRig::Track).PluginsT[0];
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID(HeavyFile, PlugClass_NativeEffect)), 0);
    Slot.BrivoPlug->ProcessParam(0, 200000, REC_UpdateValue);
    Rig.MakeDevice = [] { return std::make_unique<TNullOutputStream>(TStreamPacing::Clock); };
    Rig.Output.DS.DSBufferLength = 128;
    Rig.Open(0);
    // A loaded machine renders each slow half more slowly still: the wait is bounded by time.
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Rig.Output.GetUnderrunCount() < 3 && std::chrono::steady_clock::now() < Until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Rig.Output.CloseAudioDevice();
    EXPECT_GE(Rig.Output.GetUnderrunCount(), 3);
    const TRecordingGUIPosts& Posts = Rig.Rack.SongRig.Posts;
    int32_t Refreshes = 0;
    for (int32_t I = 0; I < Posts.PostedCount(); ++I)
        Refreshes += Posts.Posted(I).Id == -1 && Posts.Posted(I).Value == UnderrunRefreshKind;
    EXPECT_GE(Refreshes, 3);
}
