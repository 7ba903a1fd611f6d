// A script's refresh thread: requests made while it refreshes coalesce into one more refresh,
// which sees every request; stopping joins it.
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/RefreshThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class TCountingScript : public TMIDIInDevice {
public:
    void DoFullRefresh() override
    {
        std::unique_lock Hold(Lock);
        SeenRequests.push_back(Requests.load());
        Changed.notify_all();
        // The first refresh holds until the test lets it go.
        Changed.wait(Hold, [this] { return Released; });
    }
    std::atomic<int32_t> Requests{0};
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<int32_t> SeenRequests;  // requests made when each refresh began
    bool Released = false;
};

TEST(RefreshThread, RequestsDuringARefreshMakeOneMoreAndStopJoins)
{
    TCountingScript Script;
    Script.StartRefreshThread();
    ASSERT_NE(Script.RefreshThread, nullptr);
    TRefreshThread* Thread = Script.RefreshThread.get();
    Script.StartRefreshThread();  // one thread only
    EXPECT_EQ(Script.RefreshThread.get(), Thread);

    ++Script.Requests;
    Script.RequestRefresh();
    {
        std::unique_lock Hold(Script.Lock);
        Script.Changed.wait(Hold, [&] { return !Script.SeenRequests.empty(); });
    }
    for (int32_t I = 1; I < 1000; ++I) {
        ++Script.Requests;
        Script.RequestRefresh();
    }
    {
        std::unique_lock Hold(Script.Lock);
        Script.Released = true;
        Script.Changed.notify_all();
        Script.Changed.wait(Hold, [&] { return Script.SeenRequests.size() >= 2; });
    }
    Script.DeInit();
    EXPECT_EQ(Script.RefreshThread, nullptr);
    EXPECT_EQ(Script.SeenRequests, (std::vector<int32_t>{1, 1000}));
}

TEST(RefreshThread, WithoutAThreadARequestRefreshesAtOnce)
{
    TCountingScript Script;
    Script.Released = true;
    Script.RequestRefresh();
    Script.RequestRefresh();
    EXPECT_EQ(Script.SeenRequests.size(), 2u);
}

} // namespace
