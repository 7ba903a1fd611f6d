#include "Units/gui/ThreadedLayeredControlEx.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FontCacheLibrary.h"
#include "testing/ScopedOverride.h"

namespace {

// Animates on its own thread and repaints at every tick.
struct TThreadedFadingControl : TThreadedLayeredControlEx {
    explicit TThreadedFadingControl(std::atomic<bool>& Freed) : TThreadedLayeredControlEx(nullptr), FFreed(Freed)
    {
        FPos = {100, 100, 180, 150};
        SetThreaded(true);
        AnimSpeed = 8; // 50 ms to hide
    }
    ~TThreadedFadingControl() override { FFreed = true; }
    void PaintDIB() override { FDIB->FillRect(FDIB->GetRect(), 0xFF808080, 256); }
    void AnimTick() override
    {
        TThreadedLayeredControlEx::AnimTick();
        Repaint();
    }
    std::atomic<bool>& FFreed;
};

// Handles this thread's messages until Done holds or a minute has passed.
template <class TDone> bool PumpAnimsUntil(TDone Done)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    TMsg Msg;
    while (!Done() && std::chrono::steady_clock::now() < Give)
        if (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Done();
}

} // namespace

// The GUI thread wishes, the control's thread shows, hides and releases; the control is freed
// on the GUI thread.
TEST(LayeredControlAnimThreads, AThreadedHideEndsInAFreeOnTheGuiThread)
{
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> Entry(FontCacheEntries().AcquireSharedAnimTimer,
                                                          &AcquireSharedAnimTimer);
    std::atomic<bool> Freed{false};
    auto* Control = new TThreadedFadingControl(Freed);
    Control->SetVisible_Anim(true);
    Control->Start();
    Control->WaitForWindow();
    ASSERT_NE(Control->Handle(), nullptr);
    ASSERT_TRUE(PumpAnimsUntil([&] { return Control->AnimStep == 0; }));
    Control->SetVisible_Anim(false);
    EXPECT_TRUE(PumpAnimsUntil([&] { return Freed.load(); }));
    DoneAnimClockConnection();
}
