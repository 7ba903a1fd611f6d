// The top-level windows hear of display and compositor changes; child and message-only windows
// do not, and nothing is posted when nothing changed.
#include "platform/win/SystemNotices.h"

#include <gtest/gtest.h>

#include "platform/win/Messages.h"
#include "platform/win/tests/WindowFixture.h"

namespace {

using namespace wintest;

TEST(SystemNotices, MonitorAndCompositorChangesReachTheTopLevelWindows)
{
    // The headless desktop is shared state, so its monitors and composition flag are saved here
    // and put back at the end.
    const std::vector<TMonitorDesc> Saved = Headless().Monitors();
    const bool WasComposited = Headless().Composited();
    TLog Log;
    TRecordedWindow Top(Log, {});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, Top.Wnd});
    std::vector<UINT> OnlyMessage;
    const HWND MessageOnly = AllocateHWnd([&](HWND, UINT Msg, WPARAM, LPARAM) {
        OnlyMessage.push_back(Msg);
        return LRESULT(0);
    });
    // Messages from creating the windows are drained and dropped, so the log holds just what the
    // setters cause.
    PumpReady();
    Log.Clear();

    // Both setters run with the values already in force, which must post nothing.
    Headless().SetMonitors(Saved);
    Headless().SetComposited(WasComposited);
    PumpReady();
    EXPECT_TRUE(Log.Of(Top.Wnd, {WM_DISPLAYCHANGE, WM_DWMCOMPOSITIONCHANGED}).empty()) << "nothing changed";

    Headless().SetMonitors({{{0, 0, 1280, 800}, {0, 0, 1280, 760}, 96, 96}});
    Headless().SetComposited(!WasComposited);
    PumpReady();
    EXPECT_EQ(Log.Of(Top.Wnd, {WM_DISPLAYCHANGE, WM_DWMCOMPOSITIONCHANGED}),
              (std::vector<UINT>{WM_DISPLAYCHANGE, WM_DWMCOMPOSITIONCHANGED}));
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(Log.Seen.empty());
    for (const TSeen& S : Log.Seen)
        if (S.Msg == WM_DISPLAYCHANGE) {
            EXPECT_EQ(S.WParam, 32u);
            // The shift binds tighter than the or: width 1280 sits in the low word and height 800
            // in the high word.
            EXPECT_EQ(S.LParam, LPARAM(1280 | 800 << 16));
        }
    EXPECT_TRUE(Log.Of(Child.Wnd, {WM_DISPLAYCHANGE, WM_DWMCOMPOSITIONCHANGED}).empty());
    EXPECT_TRUE(OnlyMessage.empty());

    // The handler writes to OnlyMessage by reference, so its window goes before that vector leaves
    // scope.
    DeallocateHWnd(MessageOnly);
    Headless().SetMonitors(Saved);
    Headless().SetComposited(WasComposited);
    PumpReady();
}

} // namespace
