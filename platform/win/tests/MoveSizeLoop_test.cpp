/*
 * Drives the loop that moves or sizes a window through whole drags, and checks the window's end
 * place, its messages and the command that began the drag. The loop runs inside PumpReady once the
 * press is handled, so later input can't be fed in line. It waits in GMoveSizeSteps instead, and a
 * window timer feeds it from within the loop; steps and timer must be in place before the press is
 * pumped.
 */
#include "platform/win/MoveSizeLoop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/win/Keyboard.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

// The user's steps while the loop runs, one per tick of a thread timer the loop dispatches.
std::deque<std::function<void()>> GMoveSizeSteps;

void NextMoveSizeStep(HWND Wnd, UINT, UINT_PTR ID, DWORD)
{
    if (GMoveSizeSteps.empty()) {
        KillTimer(Wnd, ID);
        return;
    }
    // The step leaves the queue before it runs, so a tick that came during it would take the next
    // step, not this one again.
    auto Step = std::move(GMoveSizeSteps.front());
    GMoveSizeSteps.pop_front();
    Step();
}

class MoveSizeLoop : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    void TearDown() override
    {
        // The steps refer to locals of the test body, so none may stay behind.
        GMoveSizeSteps.clear();
        ResetInput();
    }
    TLog Log;
};

} // namespace

TEST_F(MoveSizeLoop, ThePointerMovesOrSizesTheWindowUntilReleaseOrEscape)
{
    // The window snaps its width to steps of 20 while sized and is at least 250 wide.
    auto Rules = [](HWND, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
        if (M == WM_SIZING) {
            TRect& R = *reinterpret_cast<TRect*>(LP);
            // Rounds the width down: the corner drag proposes 300 + 37 = 337, which becomes 320,
            // so the right edge ends at 420. Returning 1 says the rectangle was handled.
            R.Right = R.Left + (R.Right - R.Left) / 20 * 20;
            return 1;
        }
        if (M == WM_GETMINMAXINFO) {
            // The left-edge drag would leave a width of 200, so the edge stops at 400 - 250 = 150.
            reinterpret_cast<TMinMaxInfo*>(LP)->ptMinTrackSize = {250, 100};
            return 0;
        }
        return std::nullopt;
    };
    const TRect Start{100, 100, 400, 300};
    // Right and bottom edges are exclusive, so 399, 299 is the window's last pixel.
    const TPoint Caption{200, 110}, BottomRight{399, 299}, LeftEdge{100, 200};
    struct TCase {
        const char* Name;
        TPoint Press;
        TPoint By;
        bool Escape;
        WPARAM Command;
        UINT Proposal;
        TRect End;
    } Cases[] = {
        {"caption: moved", Caption, {50, 40}, false, SC_MOVE | HTCAPTION, WM_MOVING, {150, 140, 450, 340}},
        {"corner: sized, the handler's steps kept", BottomRight, {37, 20}, false, SC_SIZE | WMSZ_BOTTOMRIGHT, WM_SIZING,
         {100, 100, 420, 320}},
        {"left edge: held at the least width", LeftEdge, {100, 0}, false, SC_SIZE | WMSZ_LEFT, WM_SIZING, {150, 100, 400, 300}},
        {"Escape: back where it started", Caption, {50, 40}, true, SC_MOVE | HTCAPTION, WM_MOVING, Start},
    };
    for (const TCase& C : Cases) {
        TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 0, Start}, Rules);
        PumpReady();
        Log.Clear();
        // Two moves, half way and all the way, account for the two proposals expected below; the
        // third step ends the loop.
        GMoveSizeSteps = {[&] { FeedMouseMove({C.Press.X + C.By.X / 2, C.Press.Y + C.By.Y / 2}); },
                          [&] { FeedMouseMove({C.Press.X + C.By.X, C.Press.Y + C.By.Y}); },
                          [&] {
                              if (C.Escape)
                                  FeedKey(VK_ESCAPE, true);
                              else
                                  FeedMouseButton(VK_LBUTTON, false);
                          }};
        SetTimer(W.Wnd, 1, 10, NextMoveSizeStep);
        FeedMouseMove(C.Press);
        FeedMouseButton(VK_LBUTTON, true);
        PumpReady();
        // Escape ends the loop with the button still down, so it is let go before the next case.
        if (C.Escape)
            FeedMouseButton(VK_LBUTTON, false);
        PumpReady();
        KillTimer(W.Wnd, 1);
        TRect End;
        GetWindowRect(W.Wnd, End);
        EXPECT_EQ(End, C.End) << C.Name;
        EXPECT_EQ(Log.Of(W.Wnd, {WM_ENTERSIZEMOVE, WM_MOVING, WM_SIZING, WM_EXITSIZEMOVE}),
                  (std::vector<UINT>{WM_ENTERSIZEMOVE, C.Proposal, C.Proposal, WM_EXITSIZEMOVE}))
            << C.Name;
        std::vector<TSeen> Commands;
        for (const TSeen& S : Log.Seen)
            if (S.Wnd == W.Wnd && S.Msg == WM_SYSCOMMAND)
                Commands.push_back(S);
        ASSERT_EQ(Commands.size(), 1u) << C.Name;
        // The low bits of the command tell the part pressed: the hit code for a move, the edge or
        // corner for sizing.
        EXPECT_EQ(Commands[0].WParam, C.Command) << C.Name;
        EXPECT_EQ(GetCapture(), nullptr) << C.Name;
    }
}
