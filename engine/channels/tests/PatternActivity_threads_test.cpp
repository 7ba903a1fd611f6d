#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/channels/tests/PatternsFixture.h"
#include "testing/RealtimeTrap.h"

namespace {

// Voices start and end on four audio threads while the GUI drains the messages: every start
// is matched by its end, and the queue only ever holds one message per pattern or track.
TEST(PatternActivityThreads, FourAudioThreadsCountTogether)
{
    TPatternsFixture F;
    const int32_t QueueCapacity = F.VisMsgQueue.Capacity();
    constexpr int32_t Rounds = 20000;
    std::vector<std::thread> Audio;
    for (int32_t T = 0; T < 4; ++T)
        Audio.emplace_back([&F, T] {
            vntest::AudioThreadScope Scope;
            const int32_t IDs[] = {0x50010000 + T * 0x10000, 0x50070000, 0x60030000};
            for (int32_t I = 0; I < Rounds; ++I)
                for (int32_t ID : IDs) {
                    F.Patterns.RefPatternActivity(ID, 1);
                    F.Patterns.RefPatternActivity(ID, 0);
                }
            F.Patterns.RefPatternActivity(0x50070000, 1);
        });
    for (int32_t Pass = 0; Pass < 200; ++Pass)
        F.TakeMessages();
    for (std::thread& T : Audio)
        T.join();
    F.TakeMessages();
    EXPECT_EQ(F.VisMsgQueue.Capacity(), QueueCapacity) << "coalesced messages never grow the queue";
    EXPECT_EQ(F.Song.PatternTable[7].Activity.Ref, 4);
    for (int32_t P = 1; P <= 4; ++P)
        EXPECT_EQ(F.Song.PatternTable[size_t(P)].Activity.Ref, 0);
    EXPECT_EQ(F.Song.PLTrackTable[3].Activity.Ref, 0);
}

} // namespace
