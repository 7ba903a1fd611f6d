/*
 * Checks the message queue and timers on a single thread. Recorders keep what their windows
 * receive, PumpReady dispatches what is due and returns how many messages that was, and the
 * headless clock moves only when a test advances it or GetMessage waits for a timer. Expected
 * times and counts are therefore exact.
 */
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/tests/WindowFixture.h"

using wintest::Headless;
using wintest::PumpReady;

namespace {

// The window's procedure holds this, so a recorder must not be copied or moved. Got is declared
// before Wnd so that it exists when the window is made, and the window goes before Got does.
struct TRecorder {
    std::vector<TMsg> Got;
    HWND Wnd = AllocateHWnd([this](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        Got.push_back(TMsg{W, M, WP, LP});
        return LRESULT(M + WP);
    });
    ~TRecorder() { DeallocateHWnd(Wnd); }
};

} // namespace

TEST(MessageCore, PostedMessagesArriveInOrderAndSendCallsAtOnce)
{
    TRecorder A, B;
    EXPECT_TRUE(PostMessage(A.Wnd, WM_USER + 1, 10, 20));
    EXPECT_TRUE(PostMessage(B.Wnd, WM_USER + 2, 0, 0));
    EXPECT_TRUE(PostMessage(A.Wnd, WM_USER + 3, 0, -1));
    // The recorder answers message plus WParam, here WM_USER + 9 + 1.
    EXPECT_EQ(SendMessage(A.Wnd, WM_USER + 9, 1, 0), LRESULT(WM_USER + 10));
    ASSERT_EQ(A.Got.size(), 1u); // sent on the owner thread: called directly, before the posts

    TMsg Peeked;
    // PM_NOREMOVE leaves the message queued, so the pump below still counts all three posts.
    ASSERT_TRUE(PeekMessage(Peeked, B.Wnd, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(Peeked.message, WM_USER + 2);
    EXPECT_EQ(PumpReady(), 3);
    ASSERT_EQ(A.Got.size(), 3u);
    EXPECT_EQ(A.Got[1].message, WM_USER + 1);
    EXPECT_EQ(A.Got[1].wParam, 10u);
    EXPECT_EQ(A.Got[1].lParam, 20);
    EXPECT_EQ(A.Got[2].lParam, -1);
    ASSERT_EQ(B.Got.size(), 1u);
}

TEST(MessageCore, DestroyedWindowsGetWmDestroyAndLoseTheirMessages)
{
    TRecorder Other;
    std::vector<UINT> Seen;
    HWND Wnd = AllocateHWnd([&](HWND, UINT M, WPARAM, LPARAM) -> LRESULT { Seen.push_back(M); return 0; });
    EXPECT_TRUE(IsWindow(Wnd));
    PostMessage(Wnd, WM_USER, 0, 0);
    PostMessage(Other.Wnd, WM_USER, 0, 0);
    SetTimer(Wnd, 1, 10);
    EXPECT_TRUE(DestroyWindow(Wnd));
    EXPECT_EQ(Seen, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_FALSE(PostMessage(Wnd, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(Wnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(SetTimer(Wnd, 2, 10), 0u);
    // Well past the 10 ms of the timer set above, which must have gone with its window.
    Headless().AdvanceClock(50);
    EXPECT_EQ(PumpReady(), 1); // only the other window's message
    EXPECT_EQ(Seen.size(), 2u);
}

TEST(MessageCore, TimersFollowTheVirtualClock)
{
    TRecorder R;
    ASSERT_EQ(SetTimer(R.Wnd, 7, 100), 7u);
    Headless().AdvanceClock(99);
    EXPECT_EQ(PumpReady(), 0);
    Headless().AdvanceClock(1);
    EXPECT_EQ(PumpReady(), 1);
    ASSERT_EQ(R.Got.size(), 1u);
    EXPECT_EQ(R.Got[0].message, WM_TIMER);
    EXPECT_EQ(R.Got[0].wParam, 7u);

    // A late pump gets one WM_TIMER, not one per missed period; posted messages go first.
    Headless().AdvanceClock(350);
    PostMessage(R.Wnd, WM_USER, 0, 0);
    EXPECT_EQ(PumpReady(), 2);
    EXPECT_EQ(R.Got[1].message, WM_USER);
    EXPECT_EQ(R.Got[2].message, WM_TIMER);

    // Setting it again restarts it; a killed timer stays quiet.
    Headless().AdvanceClock(60);
    SetTimer(R.Wnd, 7, 100);
    // 120 ms have passed since the last tick, but only 60 since the timer was set again.
    Headless().AdvanceClock(60);
    EXPECT_EQ(PumpReady(), 0);
    EXPECT_TRUE(KillTimer(R.Wnd, 7));
    EXPECT_FALSE(KillTimer(R.Wnd, 7));
    Headless().AdvanceClock(500);
    EXPECT_EQ(PumpReady(), 0);
}

TEST(MessageCore, GetMessageWaitsForTimersWithoutSleepingAndEndsOnQuit)
{
    static int ProcCalls = 0;
    TRecorder R;
    // The 200 messages expected over 2000 ms put that minimum at 10 ms.
    SetTimer(R.Wnd, 1, 3);     // raised to the minimum interval
    SetTimer(R.Wnd, 2, 1000, [](HWND, UINT, UINT_PTR, DWORD) { ++ProcCalls; });
    DWORD Start = GetTickCount();
    TMsg Msg;
    int Ticks = 0;
    while (GetMessage(Msg, nullptr, 0, 0)) {
        DispatchMessage(Msg);
        if (ProcCalls == 2)
            PostQuitMessage(3);
        ++Ticks;
    }
    EXPECT_EQ(Msg.message, WM_QUIT);
    EXPECT_EQ(Msg.wParam, 3u);
    EXPECT_EQ(GetTickCount() - Start, 2000u);
    // A timer with its own procedure does not reach the window's, so its two calls are taken off.
    EXPECT_EQ(R.Got.size(), size_t(Ticks - ProcCalls));
    EXPECT_EQ(R.Got.size(), 200u);
    KillTimer(R.Wnd, 1);
    KillTimer(R.Wnd, 2);
}

TEST(MessageCore, FiltersByWindowAndRange)
{
    TRecorder A, B;
    PostMessage(A.Wnd, WM_USER + 5, 0, 0);
    PostMessage(B.Wnd, WM_USER + 1, 0, 0);
    PostMessage(nullptr, WM_APP, 0, 0); // to the thread itself
    TMsg Msg;
    // The range passes over A's older message, WM_USER + 5, which stays queued.
    ASSERT_TRUE(PeekMessage(Msg, nullptr, WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(Msg.hwnd, B.Wnd);
    // B's only message is gone, and a message to the thread does not match a window filter.
    EXPECT_FALSE(PeekMessage(Msg, B.Wnd, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(Msg.hwnd, A.Wnd);
    ASSERT_TRUE(PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(Msg.hwnd, nullptr);
    EXPECT_EQ(Msg.message, WM_APP);
}
