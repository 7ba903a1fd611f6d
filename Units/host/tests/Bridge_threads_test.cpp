/*
 * Checks that replies reach the thread that asked while the peer calls back into the same process.
 * Eight threads share one bridge side, and the test's own thread pumps until each has counted
 * itself done, then reads the counters after the joins.
 */
#include "Units/host/Bridge.h"

#include <atomic>
#include <thread>
#include <vector>

#include "Units/host/tests/BridgeTestKit.h"

namespace {

using namespace vntest;

TEST(BridgeThreads, EightSendersWhomThePeerCallsBackEachGetTheirOwnReplies)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    constexpr int Senders = 8, Rounds = 20;
    std::atomic<int> Done{0}, Wrong{0}, Failed{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < Senders; ++T)
        Threads.emplace_back([&, T] {
            for (int R = 0; R < Rounds; ++R) {
                // Rounds stay below 1000, so tokens never repeat: thread 3, round 7 sends 3007 and
                // expects 3008.
                const int64_t Token = int64_t(T) * 1000 + R;
                // The peer's handler calls back into this process before it answers.
                auto Reply = Side.Request(cmdCallMeBack, 0, 0, 0, Token);
                if (!Reply->Ok)
                    ++Failed;
                else if (Reply->Msg->Param(3) != Token + 1)
                    ++Wrong;
            }
            ++Done;
        });
    EXPECT_TRUE(PumpUntil([&] { return Done == Senders; }, 60000));
    for (std::thread& T : Threads)
        T.join();
    EXPECT_EQ(Failed, 0);
    EXPECT_EQ(Wrong, 0);
    EXPECT_EQ(Side.CallBacks, Senders * Rounds);
    EXPECT_EQ(Side.CallBacksOnGUIThread, 0);
}

} // namespace
