#include "Units/gui/ThreadedLayeredControl.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FontCacheLibrary.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// The font-cache library's own clock (a thread ticking on the window core's clock), for one test.
struct TRealAnimClock {
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> Entry{FontCacheEntries().AcquireSharedAnimTimer,
                                                            &AcquireSharedAnimTimer};
    ~TRealAnimClock() { DoneAnimClockConnection(); }
};

// Uploads a frame at every tick of its thread.
struct TFramingControl : TThreadedLayeredControl {
    explicit TFramingControl(std::atomic<bool>& Freed) : TThreadedLayeredControl(nullptr), FFreed(Freed) {}
    ~TFramingControl() override { FFreed = true; }
    void AnimTick() override
    {
        EXPECT_GE(GetStep_Frames(), 1);
        EXPECT_EQ(GetFrameInterval(), 16); // the clock's own
        Repaint();
    }
    std::atomic<bool>& FFreed;
};

uint32_t PresentsOf(HWND Wnd)
{
    const auto Shown = HeadlessBackend()->Shown(Wnd);
    return Shown ? Shown->Presents : 0;
}

// Waits in real time without handling this thread's messages.
template <class TDone> bool BlockUntil(TDone Done)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Done();
}

} // namespace

TEST(LayeredControlThreads, FramesKeepComingWhileTheGuiThreadIsBlocked)
{
    TRealAnimClock Clock;
    std::atomic<bool> Freed{false};
    auto* Control = new TFramingControl(Freed);
    Control->SetThreaded(true);
    Control->Start();
    Control->WaitForWindow();
    const HWND Wnd = Control->Handle();
    ASSERT_NE(Wnd, nullptr);
    EXPECT_FALSE(IsThreadWindow(Wnd)); // the control's thread owns it
    const uint32_t Shown = PresentsOf(Wnd);
    EXPECT_TRUE(BlockUntil([&] { return PresentsOf(Wnd) >= Shown + 5; }));

    Control->Release();
    Control->Release();
    EXPECT_FALSE(Freed); // freed on this thread, from its queue
    TMsg Msg;
    for (int32_t Spin = 0; !Freed && Spin < 1000000; ++Spin)
        if (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
    EXPECT_TRUE(Freed);
    EXPECT_FALSE(IsWindow(Wnd));
}

TEST(LayeredControlThreads, AWindowThatCannotBeMadeEndsTheWait)
{
    TThreadedLayeredControl Control(nullptr);
    Control.SetThreaded(true);
    UnregisterLayeredClass(); // the next control registers it again
    Control.Start();
    Control.WaitForWindow();
    EXPECT_EQ(Control.Handle(), nullptr);
    EXPECT_EQ(Control.DIB(), nullptr);
}
