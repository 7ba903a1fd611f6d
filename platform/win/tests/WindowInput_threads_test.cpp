/*
 * Checks that mouse input fed on one thread is handled on the thread that owns the window under
 * the pointer. The owner thread creates the window, publishes its handle and pumps messages until
 * WM_STOP; the test thread feeds the move, posts WM_STOP and joins before it reads the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr UINT WM_STOP = WM_USER + 1;

} // namespace

// A window made on another thread is hit tested there (the core sends WM_NCHITTEST across) and
// its input lands in that thread's queue.
TEST(WindowInputThreads, InputGoesToTheQueueOfTheWindowsThread)
{
    // Static, because the window procedure is a lambda without captures and can reach no locals.
    static std::atomic<int> Moves{0};
    static std::atomic<std::thread::id> HandledOn{};
    RegisterClass(TWndClass{0, [](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M == WM_MOUSEMOVE) {
            HandledOn = std::this_thread::get_id();
            ++Moves;
        }
        return DefWindowProc(W, M, WP, LP);
    }, 0, 0, "OtherThreadWindow"});
    std::atomic<HWND> Made{nullptr};
    std::thread Owner([&] {
        HWND W = CreateWindowEx(WS_EX_NOACTIVATE, "OtherThreadWindow", u"", WS_POPUP | WS_VISIBLE, 5000, 5000, 100, 100,
                                nullptr, 0, nullptr, nullptr);
        Made = W;
        TMsg Msg;
        while (GetMessage(Msg, nullptr, 0, 0) && Msg.message != WM_STOP)
            DispatchMessage(Msg);
        // A window has to be destroyed by the thread that created it.
        DestroyWindow(W);
    });
    while (!Made)
        std::this_thread::yield();
    EXPECT_EQ(WindowFromPoint({5050, 5050}), Made.load());
    FeedMouseMove({5050, 5050});
    PostMessage(Made, WM_STOP, 0, 0);
    Owner.join();
    EXPECT_EQ(Moves, 1);
    EXPECT_NE(HandledOn.load(), std::this_thread::get_id());
    EXPECT_FALSE(IsWindow(Made));
    FeedMouseMove({-1000, -1000});
}
