// The engine library loaded and driven by a host of our own, in plugin mode.
#include "host/tests/TestHost.h"

#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

struct THostedEngine {
    vntest::TTempFolder Folder;
    vntest::TScopedEnv Home{"VELVONA_HOME", Folder.Slashed().c_str()};
    vntest::TScopedEnv Temp{"TMPDIR", Folder.Folder.c_str()};
    vntest::TScopedEnv Platform{"VELVONA_PLATFORM", "headless"};
    testhost::TTestHost Host{VN_ENGINE_LIBRARY};
};

TEST(HostedEngine, AHostStartsTheEngineAsAPluginAndPullsBlocks)
{
    THostedEngine Run;
    testhost::TTestHost& Host = Run.Host;
    ASSERT_EQ(Host.Error, "");
    ASSERT_EQ(Host.Result, BrivoStarted);
    ASSERT_NE(Host.Instance, nullptr);
    TBrivoComInstance& Engine = *Host.Instance;
    for (uint8_t I = 0; I < 16; ++I)
        EXPECT_EQ(Engine.MIDIChanMap[I], I);
    Host.Pump();

    EXPECT_GE(Engine.Dispatcher(4, 0, 0), 1) << "the project's channels";
    EXPECT_EQ(Engine.Dispatcher(6, 0, 0), 0);  // separate buffers
    EXPECT_EQ(Engine.Dispatcher(5, 2, 2), 1);
    EXPECT_EQ(Engine.Dispatcher(1000, 0, 0), 0);
    Host.Pump();

    // Two stereo outputs as four buffers; the second output has no track and is silenced.
    std::vector<std::vector<float>> Buffers(4, std::vector<float>(256, 9.0f));
    float* Pointers[4] = {Buffers[0].data(), Buffers[1].data(), Buffers[2].data(), Buffers[3].data()};
    testhost::TTestHost::OnHostThread([&] {
        vntest::AudioThreadScope Audio;
        for (int32_t Block = 0; Block < 8; ++Block) {
            Engine.VSTi_Render_Start(Pointers, 0, 256, 0);
            Engine.VSTi_Render(256);
            Engine.VSTi_Render_End();
        }
    });
    for (const std::vector<float>& B : Buffers)
        EXPECT_TRUE(std::all_of(B.begin(), B.end(), [](float S) { return S == 0.0f; })) << "an empty project is silent";

    // A play request from the host's thread waits for the idle turn.
    testhost::TTestHost::OnHostThread([&] { Engine.SetPlaying(1); });
    // A busy machine may take a few more idle turns.
    for (int32_t Turn = 0; Turn < 100 && Engine.RemoteControl(-1, 0, 1) != 1; ++Turn) {
        Host.Pump(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Engine.RemoteControl(-1, 0, 1), 1);
    Engine.SetPlaying(0);
    EXPECT_EQ(Engine.RemoteControl(-1, 0, 1), 0);
    EXPECT_TRUE(Engine.ShowMainWindow(1));
    EXPECT_FALSE(Engine.ShowMainWindow(2));
}

} // namespace
