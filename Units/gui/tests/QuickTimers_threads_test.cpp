#include "Units/gui/QuickTimers.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/WindowBackend.h"

// The timer queue ticks on a thread of its own while the GUI thread starts, restarts, stops and
// frees timers: no tick of a stopped timer may arrive, and no tick may outlive its timer.
TEST(QuickTimerThreads, StartAndStopWhileTheQueueTicks)
{
    std::atomic<bool> Done{false};
    std::thread Queue([&] {
        while (!Done)
            HeadlessBackend()->AdvanceClock(1);
    });
    int64_t Events = 0;
    for (int32_t Round = 0; Round < 200; ++Round) {
        TQuickTimer Timer(nullptr);
        Timer.SetInterval(1 + Round % 3);
        Timer.SetNoOverflow(Round % 2 == 0);
        int32_t Mine = 0;
        Timer.OnTimer = [&](TObject&) { ++Mine; };
        Timer.SetEnabled(true);
        TMsg Msg;
        for (int32_t Spin = 0; Mine < 2 && Spin < 1000000; ++Spin)
            if (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(Msg);
        Timer.SetInterval(2 + Round % 3); // a restart under way
        if (Round % 4 == 0)
            continue; // freed while running
        Timer.SetEnabled(false);
        while (PeekMessage(Msg, nullptr, WM_QUICKTIMER, WM_QUICKTIMER, PM_REMOVE))
            EXPECT_NE(Msg.wParam, WPARAM(&Timer));
        Events += Mine;
    }
    Done = true;
    Queue.join();
    EXPECT_GT(Events, 0);
}
