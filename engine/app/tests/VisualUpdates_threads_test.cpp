// Refresh requests posted from many threads while the GUI thread drains: every kind a thread
// posts runs after its post, and the audio thread posts without allocating or locking, also
// into a full queue.
#include "engine/app/VisualUpdates.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The GUI thread's drain as the main window's refresh does it: one snapshot a pass.
int32_t Drain(TVisualUpdates& Updates, std::array<int32_t, VisualUpdateKindCount>& Runs)
{
    int32_t Taken = 0;
    for (TLFFIFOMsg* M = Updates.VisMsgQueue.PopFirst(); M; M = Updates.VisMsgQueue.PopNext(), ++Taken)
        if (M->ID == VisualUpdateMsg) {
            Updates.MarkHandled(int32_t(M->Index));
            ++Runs[size_t(M->Index)];
        }
    return Taken;
}

TEST(VisualUpdates, EightPostersAndADrainLoseNoKind)
{
    TVisualUpdates Updates;
    std::array<int32_t, VisualUpdateKindCount> Runs{};
    std::atomic<int32_t> Running{8};
    std::vector<std::thread> Posters;
    for (int32_t T = 0; T < 8; ++T)
        Posters.emplace_back([&, T] {
            vntest::AudioThreadScope Audio;
            for (int32_t I = 0; I < 20000; ++I) {
                Updates.PostVisualUpdate((I + T) % VisualUpdateKindCount);
                if (I % 7 == 0)
                    Updates.PushMsg(7, I % 100, 0);
            }
            Running.fetch_sub(1);
        });
    while (Running.load() > 0)
        Drain(Updates, Runs);
    for (std::thread& P : Posters)
        P.join();
    while (Drain(Updates, Runs) > 0) {
    }
    for (int32_t Kind = 0; Kind < VisualUpdateKindCount; ++Kind) {
        EXPECT_GE(Runs[size_t(Kind)], 1) << Kind;
        EXPECT_FALSE(Updates.Pending(Kind)) << Kind << " runs after its last post";
    }
}

TEST(VisualUpdates, TheAudioThreadPostsIntoAFullQueueWithoutAllocating)
{
    TVisualUpdates Updates;
    std::thread Audio([&] {
        vntest::AudioThreadScope Scope;
        for (int32_t I = 0; I < VisMsgQueueCapacity + 100; ++I)
            Updates.PushMsg(1, 0, I);
        for (int32_t Kind = 0; Kind < VisualUpdateKindCount; ++Kind)
            Updates.PostVisualUpdate(Kind);
    });
    Audio.join();
    EXPECT_EQ(Updates.VisMsgQueue.Capacity(), VisMsgQueueCapacity);
    for (int32_t Kind = 0; Kind < VisualUpdateKindCount; ++Kind)
        EXPECT_FALSE(Updates.Pending(Kind)) << "refused requests stay postable";
    std::array<int32_t, VisualUpdateKindCount> Runs{};
    EXPECT_EQ(Drain(Updates, Runs), VisMsgQueueCapacity);
    Updates.PostVisualUpdate(9);
    Drain(Updates, Runs);
    EXPECT_EQ(Runs[9], 1);
}

} // namespace
