#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/fontcache/FontCache.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"

namespace {

// A connected object that records its calls.
struct TRecorder {
    std::atomic<int32_t> Calls{0};
    std::atomic<bool> OnOtherThread{false};
    std::thread::id Gui = std::this_thread::get_id();
    TSharedAnimTimer* Clock = nullptr;
    int32_t LastFrames = 0, LastMS = 0;
    DWORD LastCalledAt = 0;

    static void Frame(void* Self)
    {
        TRecorder& R = *static_cast<TRecorder*>(Self);
        R.OnOtherThread = R.OnOtherThread || std::this_thread::get_id() != R.Gui;
        if (std::this_thread::get_id() == R.Gui) {
            R.LastFrames = R.Clock->Step_Frames();
            R.LastMS = R.Clock->Step_MS();
            R.LastCalledAt = GetTickCount();
        }
        ++R.Calls;
    }
    TObjProc Proc() { return {&TRecorder::Frame, this}; }
};

void Other(void*) {}

// Handles the GUI thread's messages until Done holds.
template <class TDone>
void PumpUntil(TDone Done)
{
    TMsg Msg;
    while (!Done() && GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
}

class AnimClock : public ::testing::Test {
protected:
    TSharedAnimTimer* Clock = AcquireSharedAnimTimer();
    void TearDown() override { Clock->Release(); }
};


TEST_F(AnimClock, CallbacksTickOnTheGuiThreadAndSyncOnesOnTheClocks)
{
    TRecorder Gui, Sync;
    Gui.Clock = Sync.Clock = Clock;
    EXPECT_EQ(Clock->Interval(), 16);
    EXPECT_EQ(Clock->Connect(Gui.Proc()), 1);
    EXPECT_EQ(Clock->SyncConnect(Sync.Proc()), 1);
    PumpUntil([&] { return Gui.Calls >= 5 && Sync.Calls >= 5; });
    EXPECT_FALSE(Gui.OnOtherThread);
    EXPECT_TRUE(Sync.OnOtherThread);
    EXPECT_GE(Gui.LastMS, 16 * Gui.LastFrames - 16); // virtual milliseconds of the frames stepped
    EXPECT_TRUE(Clock->Disconnect(Gui.Proc()));
    EXPECT_TRUE(Clock->SyncDisconnect(Sync.Proc()));
    const int32_t After = Sync.Calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Sync.Calls, After); // nothing runs once disconnected
}

TEST_F(AnimClock, AStalledGuiThreadGetsOneTickForTheFramesItMissed)
{
    TRecorder Gui;
    Gui.Clock = Clock;
    Clock->SetInterval(10);
    Clock->Connect(Gui.Proc());
    PumpUntil([&] { return Gui.Calls >= 1; });
    // The GUI thread stalls; the clock keeps ticking on its own thread and virtual clock.
    const DWORD Start = GetTickCount();
    const auto Patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetTickCount() - Start < 200 && std::chrono::steady_clock::now() < Patience)
        std::this_thread::yield();
    EXPECT_GT(Clock->OverflowCount(), 0);
    const int32_t Before = Gui.Calls;
    TMsg Msg;
    ASSERT_TRUE(GetMessage(Msg, nullptr, 0, 0));
    DispatchMessage(Msg);
    EXPECT_EQ(Gui.Calls, Before + 1);
    EXPECT_GT(Gui.LastFrames, 1);
    EXPECT_GE(Gui.LastMS, 10 * (Gui.LastFrames - 1));
    Clock->Disconnect(Gui.Proc());
}

// The timer stops while nothing is connected: the first step after it idled counts from the
// connection, so that an animation started then does not jump to its end.
TEST_F(AnimClock, AClockWokenAfterIdlingStepsFromTheConnection)
{
    TRecorder Gui;
    Gui.Clock = Clock;
    Clock->Connect(Gui.Proc());
    PumpUntil([&] { return Gui.Calls >= 2; });
    Clock->Disconnect(Gui.Proc());
    HeadlessBackend()->AdvanceClock(5000);
    const int32_t Before = Gui.Calls;
    // The test clock also runs on while threads wait, more so on a busy machine: the step may
    // span at most the time since the connection, never the pause before it.
    const DWORD ConnectedAt = GetTickCount();
    Clock->Connect(Gui.Proc());
    PumpUntil([&] { return Gui.Calls > Before; });
    EXPECT_LE(Gui.LastMS, int32_t(Gui.LastCalledAt - ConnectedAt));
    Clock->Disconnect(Gui.Proc());
}

TEST_F(AnimClock, ConnectAnswersAndDisconnectsCompareCodeAndObject)
{
    TRecorder A, B;
    A.Clock = B.Clock = Clock;
    EXPECT_EQ(Clock->Connect({nullptr, &A}), 0);
    EXPECT_EQ(Clock->Connect(A.Proc()), 1);
    EXPECT_EQ(Clock->Connect(A.Proc()), 2); // already connected
    EXPECT_EQ(Clock->Connect({&Other, &A}), 1);
    EXPECT_EQ(Clock->Connect(B.Proc()), 1);
    EXPECT_FALSE(Clock->Disconnect({&Other, &B}));
    EXPECT_TRUE(Clock->Disconnect_ByObj(&A)); // both of A's
    EXPECT_FALSE(Clock->Disconnect_ByObj(&A));
    EXPECT_FALSE(Clock->Disconnect(A.Proc()));
    PumpUntil([&] { return B.Calls >= 3; });
    EXPECT_EQ(A.Calls, 0);
    EXPECT_TRUE(Clock->Disconnect(B.Proc()));
    EXPECT_EQ(Clock->SyncConnect(B.Proc()), 1);
    EXPECT_TRUE(Clock->SyncDisconnect_ByObj(&B));
}

TEST_F(AnimClock, EveryAcquireSharesTheOneClock)
{
    TSharedAnimTimer* Again = AcquireSharedAnimTimer();
    EXPECT_EQ(Again, Clock);
    Again->Release();
}

} // namespace
