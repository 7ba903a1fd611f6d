/*
 * Feeds pointer, wheel and key events into the platform layer and checks which recorded window
 * gets which messages, with what coordinates and flags. A test makes windows that write to a log,
 * feeds its events and calls PumpReady to have them handled, then reads the log; many pump and
 * clear once beforehand so that first paints don't count. Hit testing, capture, activation, hooks
 * and leave or hover tracking are all checked along this path. Input state outlives a test, so the
 * fixture resets it before and after, and the headless clock is stepped by hand wherever time
 * matters.
 */
#include "platform/win/MouseInput.h"

#include <gtest/gtest.h>

#include "platform/win/Hooks.h"
#include "platform/win/KeyboardState.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

class MouseInput : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    void TearDown() override { ResetInput(); }
    // The windows that write here are locals of the test bodies, so the log outlives them and can
    // still take what they record while they are destroyed.
    TLog Log;
};

// Makes a handler that gives one message a fixed result. For the rest it returns nullopt, which
// leaves the message to the usual handling. Both arguments are captured by value because the
// handler is called long after this function has returned.
THandler Answer(UINT Msg, LRESULT Result)
{
    return [=](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (M == Msg)
            return Result;
        return std::nullopt;
    };
}

// Queues a whole click and only then handles it. The move comes first because a button event
// carries no place of its own. The clock is not stepped here, so two calls at one place count as
// close in time unless the test advances the clock between them.
void Click(TPoint At, uint16_t Button = VK_LBUTTON)
{
    FeedMouseMove(At);
    FeedMouseButton(Button, true);
    FeedMouseButton(Button, false);
    PumpReady();
}

TPoint PointOf(LPARAM L)
{
    // Each half is read as a signed 16-bit number, so a place left of or above the origin
    // survives: a low word of 0xFFFB gives -5, not 65531.
    return TPoint{int16_t(L & 0xFFFF), int16_t((L >> 16) & 0xFFFF)};
}

} // namespace

TEST_F(MouseInput, HitTestingPassesThroughTransparentAnswersAndStyles)
{
    // Later windows lie above earlier ones, so the point 60, 70 is covered, from the top down, by
    // Front, Glass, Child and Back.
    TRecordedWindow Back(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 200}});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {50, 50, 150, 150}, Back.Wnd}, Answer(WM_NCHITTEST, HTTRANSPARENT));
    TRecordedWindow Glass(Log, {WS_POPUP | WS_VISIBLE, WS_EX_TRANSPARENT | WS_EX_NOACTIVATE, {0, 0, 200, 200}});
    TRecordedWindow Front(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 100, 100}}, Answer(WM_NCHITTEST, HTTRANSPARENT));
    PumpReady(); // their first paints
    Log.Clear();
    FeedMouseMove({60, 70});
    PumpReady();
    EXPECT_EQ(Log.Of(Glass.Wnd), std::vector<UINT>{});                 // never asked
    EXPECT_EQ(Log.Of(Front.Wnd), std::vector<UINT>{WM_NCHITTEST});     // passes it on
    EXPECT_EQ(Log.Of(Child.Wnd), std::vector<UINT>{WM_NCHITTEST});     // to the child below, which passes too
    EXPECT_EQ(Log.Of(Back.Wnd), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
    // The move is the last message logged, and Back starts at 0, 0, so its client coordinates
    // equal those of the screen.
    EXPECT_EQ(PointOf(Log.Seen.back().LParam).X, 60);
    EXPECT_EQ(WindowFromPoint({60, 70}), Back.Wnd);
    EXPECT_EQ(WindowFromPoint({500, 500}), nullptr);
}

TEST_F(MouseInput, NonClientCodesMakeNonClientMessagesInScreenCoordinates)
{
    // The window spans 100 to 400 across and 100 to 300 down. The points lie two or three pixels
    // inside an edge or corner, in the caption, or well inside the client area.
    struct TCase {
        TPoint At;
        LRESULT Hit;
    } Cases[] = {
        {{102, 150}, HTLEFT}, {{102, 102}, HTTOPLEFT}, {{397, 297}, HTBOTTOMRIGHT},
        {{200, 110}, HTCAPTION}, {{200, 200}, HTCLIENT},
    };
    TRecordedWindow W(Log, {WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {100, 100, 400, 300}});
    for (const TCase& C : Cases) {
        Log.Clear();
        // Steps well past the double-click time, so that a press can't pair with the one of the
        // case before.
        Headless().AdvanceClock(1000);
        Click(C.At);
        std::vector<UINT> Buttons = Log.Of(W.Wnd, {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP});
        if (C.Hit == HTCLIENT) {
            EXPECT_EQ(Buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
            continue;
        }
        // A left press on the caption or a sizing border starts moving or sizing, which takes
        // the release.
        EXPECT_EQ(Buttons, (std::vector<UINT>{WM_NCLBUTTONDOWN})) << C.Hit;
        const TSeen& Down = *std::find_if(Log.Seen.begin(), Log.Seen.end(), [](const TSeen& S) { return S.Msg == WM_NCLBUTTONDOWN; });
        EXPECT_EQ(LRESULT(Down.WParam), C.Hit);
        // Non-client messages carry the fed point unchanged; client coordinates would be smaller
        // by the window's origin, 100 each way.
        EXPECT_EQ(PointOf(Down.LParam).X, C.At.X);
        EXPECT_EQ(PointOf(Down.LParam).Y, C.At.Y);
    }
    Log.Clear();
    Headless().AdvanceClock(1000);
    // A right press on the caption starts no moving, so here the release reaches the window as
    // well.
    Click({200, 110}, VK_RBUTTON);
    EXPECT_EQ(Log.Of(W.Wnd, {WM_NCRBUTTONDOWN, WM_NCRBUTTONUP}), (std::vector<UINT>{WM_NCRBUTTONDOWN, WM_NCRBUTTONUP}));
}

TEST_F(MouseInput, TheCaptureTakesAllInputAndLosesItWithOneNotice)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    TRecordedWindow B(Log, {WS_POPUP | WS_VISIBLE, 0, {200, 0, 300, 100}});
    SetCapture(A.Wnd);
    PumpReady(); // their first paints
    Log.Clear();
    FeedMouseMove({250, 50});
    PumpReady();
    EXPECT_EQ(Log.Of(B.Wnd), std::vector<UINT>{});
    // The move was over B, yet A gets it, and with no WM_NCHITTEST or WM_SETCURSOR before it:
    // captured input skips hit testing.
    ASSERT_EQ(Log.Of(A.Wnd), std::vector<UINT>{WM_MOUSEMOVE});
    // The place is counted from A's origin and not clipped to it, so X is 250 though A is only 100
    // wide.
    EXPECT_EQ(PointOf(Log.Seen.back().LParam).X, 250);
    EXPECT_EQ(SetCapture(B.Wnd), A.Wnd);
    // Capturing again for the window that already holds the capture, and releasing twice, must add
    // no notice: two are expected, one for each window that lost it.
    SetCapture(B.Wnd);
    ReleaseCapture();
    ReleaseCapture();
    auto Changed = Log.Sequence({WM_CAPTURECHANGED});
    EXPECT_EQ(Changed, (std::vector<std::pair<HWND, UINT>>{{A.Wnd, WM_CAPTURECHANGED}, {B.Wnd, WM_CAPTURECHANGED}}));
    // Entry 0 is the move and entry 1 is A's notice, whose LParam names the window that takes
    // over.
    EXPECT_EQ(Log.Seen[1].LParam, reinterpret_cast<LPARAM>(B.Wnd));
    EXPECT_EQ(GetCapture(), nullptr);
}

// A quick drag: the press and the moves are all queued before the press is handled. What the
// press's handler captures gets the moves behind it, client or non-client, in its own coordinates.
TEST_F(MouseInput, MovesQueuedBehindAPressGoToWhatThatPressCaptured)
{
    // The moves and the release inside the form, or past every window (where the server still
    // sends them to the window pressed).
    for (const bool Outside : {false, true})
        for (const LRESULT ChildHit : {LRESULT(HTCLIENT), LRESULT(HTCAPTION)}) {
            SCOPED_TRACE(ChildHit == HTCLIENT ? "client" : "non-client");
            SCOPED_TRACE(Outside ? "outside" : "inside");
            TRecordedWindow Form(Log, {WS_POPUP | WS_VISIBLE, 0, {100, 100, 400, 300}});
            // The child answers the hit test with the code under trial and hands the capture to
            // its parent on the press. Returning 0 keeps the press from the default handling,
            // which for a caption would start moving a window and take the later input itself.
            THandler OnPress = [&](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (M == WM_NCHITTEST)
                    return ChildHit;
                if (M == WM_LBUTTONDOWN || M == WM_NCLBUTTONDOWN) {
                    SetCapture(Form.Wnd);
                    return 0;
                }
                return std::nullopt;
            };
            TRecordedWindow Bar(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 300, 20}, Form.Wnd}, OnPress);
            PumpReady();
            Log.Clear();
            // Outside, the moves land at 570 and 590, beyond the form's right edge at 400.
            const int32_t Past = Outside ? 400 : 0;
            FeedMouseMove({150, 110});
            FeedMouseButton(VK_LBUTTON, true);
            FeedMouseMove({170 + Past, 115});
            FeedMouseMove({190 + Past, 118});
            FeedMouseButton(VK_LBUTTON, false);
            PumpReady();
            const std::vector<UINT> Down{ChildHit == HTCLIENT ? UINT(WM_LBUTTONDOWN) : UINT(WM_NCLBUTTONDOWN)};
            // The child sees only the first move and the press, as client or non-client messages
            // by its own answer. What was queued behind the press must follow the new capture,
            // though it was fed while the child lay under the pointer.
            EXPECT_EQ(Log.Of(Bar.Wnd, {WM_MOUSEMOVE, WM_NCMOUSEMOVE, WM_LBUTTONDOWN, WM_NCLBUTTONDOWN,
                                       WM_LBUTTONUP, WM_NCLBUTTONUP}),
                      (std::vector<UINT>{ChildHit == HTCLIENT ? UINT(WM_MOUSEMOVE) : UINT(WM_NCMOUSEMOVE), Down[0]}));
            std::vector<TPoint> Moves;
            for (const TSeen& S : Log.Seen)
                if (S.Wnd == Form.Wnd && S.Msg == WM_MOUSEMOVE) {
                    Moves.push_back(PointOf(S.LParam));
                    // The release is already queued when these moves are handled, yet each must
                    // show the button as held, since it was held when the move was fed.
                    EXPECT_TRUE(S.WParam & MK_LBUTTON);
                }
            // Both moves arrive, neither merged into the other, less the form's origin of 100,
            // 100: 170, 115 becomes 70, 15 and 190, 118 becomes 90, 18. Outside, the X values are
            // 470 and 490.
            EXPECT_EQ(Moves, (std::vector<TPoint>{{70 + Past, 15}, {90 + Past, 18}}));
            EXPECT_EQ(Log.Of(Form.Wnd, {WM_LBUTTONUP}), std::vector<UINT>{WM_LBUTTONUP});
            // The form still holds the capture after the release, so it is let go before the next
            // round makes new windows.
            ReleaseCapture();
        }
    // With nothing held, a move past every window goes nowhere.
    TRecordedWindow Lone(Log, {WS_POPUP | WS_VISIBLE, 0, {100, 100, 400, 300}});
    // A full click, so that its release has ended the hold that would send outside moves to the
    // pressed window.
    Click({150, 150});
    Log.Clear();
    FeedMouseMove({700, 150});
    PumpReady();
    EXPECT_TRUE(Log.Of(Lone.Wnd, {WM_MOUSEMOVE, WM_NCMOUSEMOVE}).empty());
}

TEST_F(MouseInput, DoubleClicksNeedTheClassStyleAndComeCloseInTimeAndPlace)
{
    // Gap is the clock step between the first two clicks and Moved the sideways distance. The rows
    // sit on both sides of each limit: 500 still pairs and 501 does not, 2 pixels still pair and 3
    // do not.
    struct TCase {
        UINT ClassStyle;
        uint32_t Gap;
        int32_t Moved;
        bool Double;
    } Cases[] = {
        {CS_DBLCLKS, 100, 0, true},  {CS_DBLCLKS, 500, 2, true},  {CS_DBLCLKS, 501, 0, false},
        {CS_DBLCLKS, 100, 3, false}, {0, 100, 0, false},
    };
    for (const TCase& C : Cases) {
        // Forgets the last click of the case before, which could otherwise pair with the first one
        // here.
        ResetInput();
        TLog L;
        TRecordedWindow W(L, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}, nullptr, C.ClassStyle});
        Click({50, 50});
        Headless().AdvanceClock(C.Gap);
        Click({50 + C.Moved, 50});
        Click({50 + C.Moved, 50}); // a third click starts over
        // The third click follows the second at once and in the same place. If the second was a
        // double click, the third is a plain press. If the second came too late, as with a gap of
        // 501, it counts as a first click and the third makes the double. Without the class style
        // all three stay plain.
        std::vector<UINT> Expected{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN};
        if (C.Double)
            Expected[1] = WM_LBUTTONDBLCLK;
        else if (C.ClassStyle)
            Expected[2] = WM_LBUTTONDBLCLK;
        EXPECT_EQ(L.Of(W.Wnd, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), Expected)
            << C.ClassStyle << " " << C.Gap << " " << C.Moved;
    }
}

TEST_F(MouseInput, TheWheelGoesToTheWindowUnderThePointerAndUpToItsParent)
{
    TRecordedWindow Focused(Log, {WS_POPUP | WS_VISIBLE, 0, {300, 0, 400, 100}});
    TRecordedWindow Parent(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 200}});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {10, 10, 50, 50}, Parent.Wnd});
    // The focus is put on a window away from the pointer, to show that the wheel goes by the
    // pointer and not by the focus.
    SetFocus(Focused.Wnd);
    FeedMouseMove({20, 20});
    Log.Clear();
    FeedMouseWheel(-2 * WHEEL_DELTA);
    PumpReady();
    // The child leaves the message unanswered, so the default handling passes it on to the parent.
    EXPECT_EQ(Log.Sequence({WM_MOUSEWHEEL}),
              (std::vector<std::pair<HWND, UINT>>{{Child.Wnd, WM_MOUSEWHEEL}, {Parent.Wnd, WM_MOUSEWHEEL}}));
    const TSeen& Wheel = *std::find_if(Log.Seen.begin(), Log.Seen.end(), [](const TSeen& S) { return S.Msg == WM_MOUSEWHEEL; });
    // The turn is the signed high word: two notches of 120 towards the user give -240.
    EXPECT_EQ(int16_t(Wheel.WParam >> 16), -240);
    // The child starts at 10, 10, so client coordinates would have given 10 here.
    EXPECT_EQ(PointOf(Wheel.LParam).X, 20); // screen coordinates
}

TEST_F(MouseInput, AClickTellsTheModifiersFedBeforeItThoughTheirKeysWereStillQueued)
{
    SetKeyboardState({}); // no key left held by an earlier test
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    SetFocus(W.Wnd);
    FeedMouseMove({10, 10});
    PumpReady();
    Log.Clear();
    // Control goes down before the press and up before the release, and nothing is handled until
    // all four events are queued. The flags must therefore come from the moment each event was
    // fed, not from the keys' state when it is handled.
    FeedKey(VK_CONTROL, true);
    FeedMouseButton(VK_LBUTTON, true);
    FeedKey(VK_CONTROL, false);
    FeedMouseButton(VK_LBUTTON, false);
    PumpReady();
    // Gives the flags of the first such message, which must be in the log, since the result of the
    // search is used unchecked.
    const auto Flags = [&](UINT Msg) {
        return std::find_if(Log.Seen.begin(), Log.Seen.end(), [Msg](const TSeen& S) { return S.Msg == Msg; })->WParam;
    };
    EXPECT_EQ(Flags(WM_LBUTTONDOWN), WPARAM(MK_LBUTTON | MK_CONTROL));
    // A release no longer counts its own button as held, and Control was let go before it.
    EXPECT_EQ(Flags(WM_LBUTTONUP), WPARAM(0));
}

TEST_F(MouseInput, ClicksActivateUnlessTheAnswerOrTheStyleSaysNo)
{
    // The answer settles two things separately: whether the window is activated and whether the
    // press is delivered. WS_EX_NOACTIVATE stops the activation even against MA_ACTIVATE, but not
    // the press.
    struct TCase {
        LRESULT MouseActivate;
        DWORD ExStyle;
        bool Activated, Delivered;
    } Cases[] = {
        {MA_ACTIVATE, 0, true, true},
        {0, 0, true, true}, // a handler that leaves no answer
        {MA_ACTIVATEANDEAT, 0, true, false},
        {MA_NOACTIVATE, 0, false, true},
        {MA_NOACTIVATEANDEAT, 0, false, false},
        {MA_ACTIVATE, WS_EX_NOACTIVATE, false, true},
    };
    for (const TCase& C : Cases) {
        ResetInput();
        TLog L;
        TRecordedWindow W(L, {WS_POPUP | WS_VISIBLE, C.ExStyle, {0, 0, 100, 100}}, Answer(WM_MOUSEACTIVATE, C.MouseActivate));
        // Takes the activation away from the new window; a click into a window that is already
        // active would have nothing to activate. The log is cleared after it so that only the
        // click's messages count.
        FeedOtherProgramActivated();
        L.Clear();
        Click({10, 10});
        EXPECT_EQ(GetActiveWindow() == W.Wnd, C.Activated) << C.MouseActivate;
        EXPECT_EQ(L.Of(W.Wnd, {WM_LBUTTONDOWN}).size(), C.Delivered ? 1u : 0u) << C.MouseActivate;
        // Only the press can be eaten; the release arrives in each case.
        EXPECT_EQ(L.Of(W.Wnd, {WM_LBUTTONUP}).size(), 1u);
        if (C.Activated) {
            auto Activate = std::find_if(L.Seen.begin(), L.Seen.end(), [](const TSeen& S) { return S.Msg == WM_ACTIVATE; });
            // The low word tells how the window became active; the high word is a separate value
            // and is masked off.
            EXPECT_EQ(Activate->WParam & 0xFFFF, WA_CLICKACTIVE);
        }
    }
}

TEST_F(MouseInput, AClickIntoAChildOfTheActiveWindowAsksTheChild)
{
    TRecordedWindow Top(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 200}});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {50, 50, 150, 150}, Top.Wnd});
    // Makes Top active first, so that the next click changes no activation.
    Click({10, 10});
    ASSERT_EQ(GetActiveWindow(), Top.Wnd);
    Log.Clear();
    Click({60, 60});
    EXPECT_EQ(Log.Of(Child.Wnd, {WM_MOUSEACTIVATE}).size(), 1u);
    // The child's default handling asks its parent in turn. No WM_ACTIVATE follows, as Top is
    // active already.
    EXPECT_EQ(Log.Of(Top.Wnd, {WM_MOUSEACTIVATE, WM_ACTIVATE}), std::vector<UINT>{WM_MOUSEACTIVATE}); // from the child
    Log.Clear();
    // A click straight into the active top-level window asks nothing, unlike one into its child.
    Click({10, 10});
    EXPECT_TRUE(Log.Of(Top.Wnd, {WM_MOUSEACTIVATE}).empty());
}

TEST_F(MouseInput, DisabledWindowsHitAsErrorAndGetNoButtons)
{
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE | WS_DISABLED, 0, {0, 0, 100, 100}});
    PumpReady(); // their first paints
    Log.Clear();
    Click({10, 10});
    // One each for the move, the press and the release; no button message gets through.
    EXPECT_EQ(Log.Of(W.Wnd), (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_SETCURSOR}));
    // Entry 1 belongs to the press. The low word holds the hit code, read as signed because
    // HTERROR is negative, and the high word the mouse message that caused it.
    EXPECT_EQ(int16_t(Log.Seen[1].LParam & 0xFFFF), HTERROR);
    EXPECT_EQ(UINT(Log.Seen[1].LParam >> 16), WM_LBUTTONDOWN);
}

TEST_F(MouseInput, AMouseHookSeesTheClickFirstAndMayTakeIt)
{
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    std::vector<std::pair<UINT, size_t>> Hooked; // message, messages the window had seen by then
    // ActiveWhenHooked starts as true so that the check below fails if the hook never sees a
    // press.
    bool Take = false, ActiveWhenHooked = true;
    HHOOK Hook = SetWindowsHookEx(WH_MOUSE, [&](int32_t Code, WPARAM WP, LPARAM LP) -> LRESULT {
        EXPECT_EQ(Code, HC_ACTION);
        EXPECT_EQ(reinterpret_cast<TMouseHookStruct*>(LP)->hwnd, W.Wnd);
        // Notes how many presses the window has logged so far; 0 at the first press proves that
        // the hook ran before the window.
        Hooked.emplace_back(UINT(WP), Log.Of(W.Wnd, {WM_LBUTTONDOWN}).size());
        if (WP == WM_LBUTTONDOWN)
            ActiveWhenHooked = GetActiveWindow() == W.Wnd;
        // A non-zero result takes the message away from the window, here only for the press and
        // only once Take is set.
        return Take && WP == WM_LBUTTONDOWN;
    }, nullptr, GetCurrentThreadId());
    ASSERT_NE(Hook, 0u);
    FeedOtherProgramActivated();
    Click({10, 10});
    // Entry 0 is the move that Click feeds first, so the press is entry 1.
    EXPECT_EQ(Hooked[1], (std::pair<UINT, size_t>{WM_LBUTTONDOWN, 0}));
    EXPECT_EQ(Log.Of(W.Wnd, {WM_LBUTTONDOWN}).size(), 1u);
    // The hook comes before the click's activation; a click it takes activates nothing.
    EXPECT_FALSE(ActiveWhenHooked);
    EXPECT_EQ(GetActiveWindow(), W.Wnd);
    Take = true;
    FeedOtherProgramActivated();
    Headless().AdvanceClock(1000);
    Click({10, 10});
    // The count is still 1 from the first click: the log was not cleared, and the second press
    // never arrived.
    EXPECT_EQ(Log.Of(W.Wnd, {WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_NE(GetActiveWindow(), W.Wnd);
    EXPECT_TRUE(UnhookWindowsHookEx(Hook));
    EXPECT_FALSE(UnhookWindowsHookEx(Hook));
}

TEST_F(MouseInput, ACallWndProcHookSeesSentMessagesOnly)
{
    TRecordedWindow W(Log, {WS_POPUP});
    std::vector<UINT> Hooked;
    HHOOK Hook = SetWindowsHookEx(WH_CALLWNDPROC, [&](int32_t, WPARAM, LPARAM LP) -> LRESULT {
        auto& Call = *reinterpret_cast<TCwpStruct*>(LP);
        // Messages of other windows are left out, so the list holds only what the test itself
        // sends.
        if (Call.hwnd == W.Wnd)
            Hooked.push_back(Call.message);
        return 0;
    }, nullptr, 0);
    // The sent message passes the hook on its way to the window. The posted one is dispatched from
    // the queue and goes round the hook, though both reach the window.
    SendMessage(W.Wnd, WM_USER, 0, 0);
    PostMessage(W.Wnd, WM_USER + 1, 0, 0);
    PumpReady();
    EXPECT_EQ(Hooked, std::vector<UINT>{WM_USER});
    EXPECT_EQ(Log.Of(W.Wnd, {WM_USER, WM_USER + 1}).size(), 2u);
    UnhookWindowsHookEx(Hook);
}

TEST_F(MouseInput, TrackingTellsOfLeavingOnce)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    TRecordedWindow B(Log, {WS_POPUP | WS_VISIBLE, 0, {100, 0, 200, 100}});
    FeedMouseMove({50, 50});
    TTrackMouseEvent Track{TME_LEAVE, A.Wnd};
    EXPECT_TRUE(TrackMouseEvent(Track));
    // The pointer moves within A, then to B, then back to A. The one request is used up by the
    // first leaving, so the return sets up nothing new.
    FeedMouseMove({60, 50});
    FeedMouseMove({150, 50});
    FeedMouseMove({50, 50});
    PumpReady();
    EXPECT_EQ(Log.Of(A.Wnd, {WM_MOUSELEAVE}).size(), 1u);
    TTrackMouseEvent Elsewhere{TME_LEAVE, B.Wnd};
    TrackMouseEvent(Elsewhere); // not over it: told at once
    PumpReady();
    EXPECT_EQ(Log.Of(B.Wnd, {WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(MouseInput, HoverIsToldOnceThePointerRests)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    // Handles what is due, collects the hover places and empties the log, so each call tells only
    // of hovers since the last one.
    auto Hovers = [&] {
        PumpReady();
        std::vector<TPoint> At;
        for (const TSeen& S : Log.Seen)
            if (S.Wnd == A.Wnd && S.Msg == WM_MOUSEHOVER)
                At.push_back(PointOf(S.LParam));
        Log.Clear();
        return At;
    };
    FeedMouseMove({10, 10});
    TTrackMouseEvent Track{TME_HOVER | TME_LEAVE, A.Wnd, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(Track));
    // The default time shows as 400: at 300 + 99 = 399 nothing is told, and one more brings it.
    // The small move in between only changes the place reported.
    Headless().AdvanceClock(300);
    FeedMouseMove({11, 12}); // within the hover rectangle: the time runs on
    Headless().AdvanceClock(99);
    EXPECT_TRUE(Hovers().empty());
    Headless().AdvanceClock(1);
    EXPECT_EQ(Hovers(), (std::vector<TPoint>{{11, 12}}));
    Headless().AdvanceClock(1000);
    EXPECT_TRUE(Hovers().empty()); // once per TrackMouseEvent

    // The earlier request was used up by its hover, so a new one is needed, now with a time of
    // 100.
    Track.dwHoverTime = 100;
    TrackMouseEvent(Track);
    Headless().AdvanceClock(50);
    FeedMouseMove({20, 20}); // out of the rectangle: the time starts again
    // 110 have passed since the request but only 60 since the move that restarted the time; 40
    // more make the 100.
    Headless().AdvanceClock(60);
    EXPECT_TRUE(Hovers().empty());
    Headless().AdvanceClock(40);
    EXPECT_EQ(Hovers(), (std::vector<TPoint>{{20, 20}}));

    TrackMouseEvent(Track);
    FeedMouseMove({500, 500}); // leaving ends hovering
    Headless().AdvanceClock(200);
    EXPECT_TRUE(Hovers().empty());
    FeedMouseMove({20, 20});
    // The time is still 100, so the step of 200 below would bring a hover if the cancel had not
    // removed the request.
    TrackMouseEvent(Track);
    TTrackMouseEvent Cancel{TME_HOVER | TME_CANCEL, A.Wnd};
    TrackMouseEvent(Cancel);
    Headless().AdvanceClock(200);
    EXPECT_TRUE(Hovers().empty());
}

TEST_F(MouseInput, PenAndTouchInputIsMarkedInTheExtraInformation)
{
    std::vector<LPARAM> Marks;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}}, [&](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (M == WM_MOUSEMOVE)
            Marks.push_back(GetMessageExtraInfo());
        return std::nullopt;
    });
    for (TPointerKind Kind : {TPointerKind::Mouse, TPointerKind::Pen, TPointerKind::Touch, TPointerKind::PenWithButton}) {
        // Y grows with the marks collected, 10 to 13, so each kind moves the pointer to a new
        // point and gets a message of its own.
        FeedMouseMove({10, int32_t(Marks.size()) + 10}, Kind);
        PumpReady();
    }
    // Stops here on a wrong count, as the checks below index the marks in the order the kinds were
    // fed.
    ASSERT_EQ(Marks.size(), 4u);
    EXPECT_FALSE(IsPenOrTouchMessage(Marks[0]));
    EXPECT_TRUE(IsPenOrTouchMessage(Marks[1]) && !IsTouchMessage(Marks[1]) && !IsPenButtonMessage(Marks[1]));
    EXPECT_TRUE(IsTouchMessage(Marks[2]) && !IsPenButtonMessage(Marks[2]));
    EXPECT_TRUE(IsPenOrTouchMessage(Marks[3]) && !IsTouchMessage(Marks[3]) && IsPenButtonMessage(Marks[3]));
}
