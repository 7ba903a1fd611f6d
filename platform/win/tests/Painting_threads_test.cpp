/*
 * Checks that invalidating a window from another thread gets it painted by the thread that owns
 * it. The first paint is pumped out beforehand, so the second can only come from the other
 * thread's call. That paint posts the quit message, which ends the GetMessage loop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/win/Painting.h"
#include "platform/win/tests/WindowFixture.h"

namespace painting_threads_test {

using namespace wintest;

// The owner waits in GetMessage with nothing queued; another thread's invalidation wakes it
// into one WM_PAINT.
TEST(PaintingThreads, InvalidationFromAnotherThreadWakesTheOwner)
{
    TLog Log;
    // Needs no atomic: the handler runs on the owner's thread, and the other thread only
    // invalidates.
    int32_t Paints = 0;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 50, 50}},
                      [&](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
                          if (Msg != WM_PAINT)
                              return std::nullopt;
                          TPaintStruct P;
                          BeginPaint(Wnd, P);
                          EndPaint(Wnd, P);
                          if (++Paints == 2)
                              PostQuitMessage(0);
                          return 0;
                      });
    PumpReady(); // the first paint
    ASSERT_EQ(Paints, 1);
    std::thread Other([&] {
        const TRect R{5, 5, 10, 10};
        InvalidateRect(W.Wnd, &R, false);
    });
    TMsg Msg;
    while (GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    Other.join();
    EXPECT_EQ(Paints, 2);
    EXPECT_EQ(GetUpdateRgn(W.Wnd, nullptr, false), NULLREGION);
}

} // namespace painting_threads_test
