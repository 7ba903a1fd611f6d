// Listeners come and go on two threads while a third tells them: each is told only while listed.
#include "Units/host/VoiceCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Units/host/tests/VoiceCallbackKit.h"

namespace {

// Marked listed before it is added and unlisted after it is removed: a notice while unmarked
// would reach a listener that is not in the list.
class TMarkedListener : public TVoiceCallbackListenerIf {
public:
    std::atomic<bool> Listed{false};
    std::atomic<int> Told{0};
    std::atomic<int> ToldUnlisted{0};
    void Notify(int32_t) override
    {
        ++Told;
        if (!Listed)
            ++ToldUnlisted;
    }
};

} // namespace

TEST(VoiceCallbackThreads, TwoThreadsAddAndRemoveWhileAThirdNotifies)
{
    constexpr int Rounds = 20000, PerThread = 4;
    voicetest::TFixedVoice Voice(nullptr);
    std::vector<TMarkedListener> Listeners(2 * PerThread);
    std::atomic<bool> Done{false};
    std::atomic<int> Notices{0};
    std::thread Teller([&] {
        while (!Done) {
            Voice.NotifyListeners(1);
            ++Notices;
        }
    });
    std::vector<std::thread> Changers;
    for (int T = 0; T < 2; ++T)
        Changers.emplace_back([&, T] {
            for (int Round = 0; Round < Rounds; ++Round) {
                TMarkedListener& L = Listeners[size_t(T * PerThread + Round % PerThread)];
                L.Listed = true;
                EXPECT_GE(Voice.AddListener(&L), 1);
                Voice.AddListener(&L); // twice: still listed once
                EXPECT_GE(Voice.RemoveListener(&L, false), 0);
                L.Listed = false;
            }
        });
    for (std::thread& C : Changers)
        C.join();
    // At least one notice after the changers are done, to an empty list.
    const int Before = Notices;
    while (Notices < Before + 2)
        std::this_thread::yield();
    Done = true;
    Teller.join();
    int Told = 0;
    for (TMarkedListener& L : Listeners) {
        EXPECT_EQ(L.ToldUnlisted, 0);
        Told += L.Told;
    }
    EXPECT_TRUE(Voice.Listeners.empty());
    EXPECT_LE(Told, Notices * 2);
}
