#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/channels/tests/ChannelRig.h"
#include "testing/RealtimeTrap.h"

namespace {

// Voices start and stop on the audio thread while the GUI resets the activity: the count is
// never seen below zero, and once the resets stop it counts the voices still sounding.
TEST(ChannelActivityThreads, VoicesCountWhileTheGUIResets)
{
    TChannelRig R;
    TPublicChannel& C = R.Add();
    std::atomic<bool> Done{false};
    std::thread Audio([&] {
        vntest::AudioThreadScope Scope;
        for (int32_t I = 0; I < 20000; ++I) {
            C.RefActivity(1);
            C.RefActivity(-1);
        }
        C.RefActivity(1);
        Done = true;
    });
    int32_t Lowest = 0;
    while (!Done) {
        R.Rack.ResetChannelSmoothers();
        Lowest = std::min(Lowest, C.Activity.Ref.load());
    }
    Audio.join();
    EXPECT_EQ(Lowest, 0);
    EXPECT_LE(C.Activity.Ref.load(), 1);
    R.Rack.ResetChannelSmoothers();
    C.RefActivity(1);
    C.RefActivity(1);
    C.RefActivity(-1);
    EXPECT_EQ(C.Activity.Ref.load(), 1);
}

}
