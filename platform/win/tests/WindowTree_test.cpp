/*
 * Tests the window core's tree and geometry: creation and destruction, positions, z-order, show
 * states, size limits, enabling and the mirroring to a backend. A typical test creates recorded
 * windows, clears the log of their creation messages, makes a call, then compares the logged
 * messages and the state read back. Input state and the backend are shared by the tests, so the
 * fixture resets the input before a test and the mirroring test puts a headless backend back at
 * its end.
 */
#include "platform/win/WindowTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/win/Focus.h"
#include "platform/win/Monitors.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

// Log is a member of the fixture, so it outlives the windows that a test body declares and that
// write into it.
class WindowTree : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    void TearDown() override { PumpReady(); }
    TLog Log;
};

TRect RectOf(HWND Wnd)
{
    TRect R;
    GetWindowRect(Wnd, R);
    return R;
}

// Walks the top-level windows from front to back and keeps only those asked for, so other windows
// can't disturb a comparison. The order of the argument has no effect on the result.
std::vector<HWND> TopLevelOrder(std::initializer_list<HWND> Of)
{
    std::vector<HWND> Order;
    for (HWND W = GetTopWindow(nullptr); W; W = GetWindow(W, GW_HWNDNEXT))
        if (std::find(Of.begin(), Of.end(), W) != Of.end())
            Order.push_back(W);
    return Order;
}

// With these flags SetWindowPos leaves place, size, z-order and activation alone, whatever its
// other arguments say.
constexpr UINT NoChange = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

} // namespace

TEST_F(WindowTree, CreationSendsItsMessagesWithTheParameterAndMayBeRefused)
{
    TRecordedWindow W(Log, {WS_POPUP, 0, {10, 20, 110, 70}});
    ASSERT_NE(W.Wnd, nullptr); // the procedure found its context through the creation parameter
    EXPECT_EQ(Log.Of(W.Wnd), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // Entry 3 is WM_SIZE, which packs the client width into the low word and the height into the
    // high word: 110 - 10 = 100 and 70 - 20 = 50.
    EXPECT_EQ(Log.Seen[3].LParam, LPARAM(100 | (50 << 16)));
    EXPECT_EQ(RectOf(W.Wnd), (TRect{10, 20, 110, 70}));
    EXPECT_FALSE(IsWindowVisible(W.Wnd));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr), nullptr);

    for (UINT Refusing : {WM_NCCREATE, WM_CREATE}) {
        TLog Refused;
        TRecordedWindow R(Refused, {}, [&](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
            // The two messages refuse in different ways: WM_NCCREATE by returning 0, WM_CREATE by
            // returning -1.
            if (M == Refusing)
                return Refusing == WM_CREATE ? -1 : 0;
            return std::nullopt;
        });
        EXPECT_EQ(R.Wnd, nullptr);
        ASSERT_FALSE(Refused.Seen.empty());
        // R.Wnd is null after a refusal, so the handle of the half-made window can only be taken
        // from the log. Its last message must be WM_NCDESTROY.
        EXPECT_EQ(Refused.Seen.back().Msg, WM_NCDESTROY);
        EXPECT_FALSE(IsWindow(Refused.Seen.back().Wnd));
    }
}

TEST_F(WindowTree, FramedWindowsHaveAClientAreaInsideTheFrame)
{
    TRecordedWindow W(Log, {WS_OVERLAPPEDWINDOW, 0, {100, 100, 500, 400}});
    TRect Client;
    GetClientRect(W.Wnd, Client);
    // The window is 500 - 100 = 400 wide and 400 - 100 = 300 high. The frame is taken off on both
    // sides, the caption only once, at the top.
    EXPECT_EQ(Client, (TRect{0, 0, 400 - 2 * FrameThickness, 300 - 2 * FrameThickness - CaptionHeight}));
    TPoint Origin{0, 0};
    ClientToScreen(W.Wnd, Origin);
    EXPECT_EQ(Origin.X, 100 + FrameThickness);
    EXPECT_EQ(Origin.Y, 100 + FrameThickness + CaptionHeight);
}

TEST_F(WindowTree, MessageOnlyWindowsStayOutOfTheTree)
{
    HWND Util = AllocateHWnd([](HWND W, UINT M, WPARAM WP, LPARAM LP) { return DefWindowProc(W, M, WP, LP); });
    TRecordedWindow Top(Log, {});
    // Util is asked for as well, but the walk over the top-level windows must not meet it.
    EXPECT_EQ(TopLevelOrder({Util, Top.Wnd}), std::vector<HWND>{Top.Wnd});
    EXPECT_EQ(WindowFromPoint({5, 5}), Top.Wnd);
    EXPECT_EQ(GetParent(Util), nullptr);
    DeallocateHWnd(Util);
    EXPECT_FALSE(IsWindow(Util));
}

TEST_F(WindowTree, LongPtrsHoldStylesIdsUserDataAndExtraBytes)
{
    // The extra bytes hold two LONG_PTR slots: offset 0 and offset sizeof(LONG_PTR). Offset 2 *
    // sizeof(LONG_PTR) is the first one outside.
    RegisterClass(TWndClass{0, DefWindowProc, 2 * int32_t(sizeof(LONG_PTR)), 0, "WithExtra"});
    HWND Parent = CreateWindowEx(0, "WithExtra", u"", WS_POPUP, 0, 0, 50, 50, nullptr, 0, nullptr, nullptr);
    // For a WS_CHILD window the menu argument is the child's id, here 42.
    HWND Child = CreateWindowEx(WS_EX_TRANSPARENT, "WithExtra", u"", WS_CHILD, 0, 0, 5, 5, Parent, 42, nullptr, nullptr);
    EXPECT_EQ(GetWindowLongPtr(Child, GWLP_ID), 42);
    EXPECT_EQ(GetWindowLongPtr(Child, GWL_EXSTYLE), LONG_PTR(WS_EX_TRANSPARENT));
    // SetWindowLongPtr returns the value it replaces: the fresh slot gives 0, and the next call
    // gives back the 7 stored here.
    EXPECT_EQ(SetWindowLongPtr(Child, int32_t(sizeof(LONG_PTR)), 7), 0);
    EXPECT_EQ(SetWindowLongPtr(Child, int32_t(sizeof(LONG_PTR)), 8), 7);
    EXPECT_EQ(GetWindowLongPtr(Child, 2 * int32_t(sizeof(LONG_PTR))), 0); // past the extra bytes
    EXPECT_EQ(GetParent(Child), Parent);
    EXPECT_TRUE(IsChild(Parent, Child));
    EXPECT_FALSE(UnregisterClass("WithExtra")); // still in use
    // Destroying the parent takes the child along, so no window of the class is left and it can be
    // unregistered.
    DestroyWindow(Parent);
    EXPECT_FALSE(IsWindow(Child));
    EXPECT_TRUE(UnregisterClass("WithExtra"));
}

TEST_F(WindowTree, DestroyingGoesDownThenUpAndTakesOwnedWindows)
{
    TRecordedWindow Parent(Log, {WS_POPUP});
    TRecordedWindow Child(Log, {WS_CHILD, 0, {0, 0, 10, 10}, Parent.Wnd});
    TRecordedWindow Owned(Log, {WS_POPUP, 0, {0, 0, 10, 10}, Parent.Wnd});
    EXPECT_EQ(GetWindow(Owned.Wnd, GW_OWNER), Parent.Wnd);
    Log.Clear();
    DestroyWindow(Parent.Wnd);
    // The owned window is gone completely before its owner hears WM_DESTROY. The child gets
    // WM_DESTROY after its parent, but its WM_NCDESTROY comes before the parent's, so a parent's
    // WM_NCDESTROY is the last of its subtree.
    EXPECT_EQ(Log.Sequence({WM_DESTROY, WM_NCDESTROY}),
              (std::vector<std::pair<HWND, UINT>>{{Owned.Wnd, WM_DESTROY}, {Owned.Wnd, WM_NCDESTROY},
                                                  {Parent.Wnd, WM_DESTROY}, {Child.Wnd, WM_DESTROY},
                                                  {Child.Wnd, WM_NCDESTROY}, {Parent.Wnd, WM_NCDESTROY}}));
}

TEST_F(WindowTree, SetWindowPosAppliesWhatItsFlagsAllow)
{
    // Each case starts at (10, 10) with a size of 100 x 100 and asks for (30, 40) with 200 x 100.
    // With SWP_NOMOVE only the size counts, which gives {10, 10, 210, 110}; with SWP_NOSIZE only
    // the place does, which gives {30, 40, 130, 140}.
    struct TCase {
        UINT Flags;
        TRect Expected;
        bool Moved, Sized;
    } Cases[] = {
        {SWP_NOZORDER | SWP_NOACTIVATE, {30, 40, 230, 140}, true, true},
        {SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE, {10, 10, 210, 110}, false, true},
        {SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE, {30, 40, 130, 140}, true, false},
        {NoChange, {10, 10, 110, 110}, false, false},
    };
    for (const TCase& C : Cases) {
        TLog L;
        TRecordedWindow W(L, {WS_POPUP, 0, {10, 10, 110, 110}});
        L.Clear();
        EXPECT_TRUE(SetWindowPos(W.Wnd, nullptr, 30, 40, 200, 100, C.Flags));
        EXPECT_EQ(RectOf(W.Wnd), C.Expected) << C.Flags;
        // The changing and changed messages are expected even when nothing changes. A new size
        // adds WM_NCCALCSIZE between them and WM_SIZE at the end, after the WM_MOVE of a new
        // place.
        std::vector<UINT> Expected{WM_WINDOWPOSCHANGING};
        if (C.Sized)
            Expected.push_back(WM_NCCALCSIZE);
        Expected.push_back(WM_WINDOWPOSCHANGED);
        if (C.Moved)
            Expected.push_back(WM_MOVE);
        if (C.Sized)
            Expected.push_back(WM_SIZE);
        EXPECT_EQ(L.Of(W.Wnd), Expected) << C.Flags;
    }
    TRecordedWindow Quiet(Log, {});
    Log.Clear();
    // SWP_NOSENDCHANGING leaves out WM_WINDOWPOSCHANGING, and the zero size is ignored because of
    // SWP_NOSIZE.
    SetWindowPos(Quiet.Wnd, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    EXPECT_EQ(Log.Of(Quiet.Wnd), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x7), nullptr, 0, 0, 0, 0, NoChange));
}

TEST_F(WindowTree, AChangingHandlerAltersTheRecordThatIsApplied)
{
    TRecordedWindow W(Log, {WS_POPUP}, [](HWND, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
        if (M == WM_WINDOWPOSCHANGING) {
            // LParam points to the record that the core goes on to apply, so writing to it changes
            // the outcome. The request for x 20 and width 1000 becomes x 500 and width 300, hence
            // 500 to 800; y 30 and height 200 stay as asked.
            auto& Pos = *reinterpret_cast<TWindowPos*>(LP);
            Pos.x = 500;                      // snapped
            Pos.cx = std::min(Pos.cx, 300);   // limited
            Pos.flags |= SWP_NOZORDER;        // kept in place
        }
        return std::nullopt;
    });
    TRecordedWindow Other(Log, {WS_POPUP});
    SetWindowPos(W.Wnd, HWND_BOTTOM, 20, 30, 1000, 200, SWP_NOACTIVATE);
    EXPECT_EQ(RectOf(W.Wnd), (TRect{500, 30, 800, 230}));
    EXPECT_EQ(TopLevelOrder({W.Wnd, Other.Wnd}), (std::vector<HWND>{Other.Wnd, W.Wnd}));
}

TEST_F(WindowTree, ADeferredBatchSendsEveryChangingFirstAndAppliesAsOne)
{
    TRect SeenByFirst;
    HWND Second = nullptr;
    TRecordedWindow A(Log, {WS_POPUP}, [&](HWND, UINT M, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (M == WM_WINDOWPOSCHANGED)
            SeenByFirst = RectOf(Second);
        return std::nullopt;
    });
    TRecordedWindow B(Log, {WS_POPUP});
    // A's handler holds Second by reference, because B does not exist yet when A is created.
    Second = B.Wnd;
    Log.Clear();
    HDWP Batch = BeginDeferWindowPos(2);
    // The batch handle may change with a call, so the returned one has to be used from then on.
    Batch = DeferWindowPos(Batch, A.Wnd, nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    Batch = DeferWindowPos(Batch, B.Wnd, nullptr, 200, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    // Collecting sends nothing; the messages come with EndDeferWindowPos.
    EXPECT_TRUE(Log.Seen.empty());
    EXPECT_TRUE(EndDeferWindowPos(Batch));
    EXPECT_EQ(Log.Sequence({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}),
              (std::vector<std::pair<HWND, UINT>>{{A.Wnd, WM_WINDOWPOSCHANGING}, {B.Wnd, WM_WINDOWPOSCHANGING},
                                                  {A.Wnd, WM_WINDOWPOSCHANGED}, {B.Wnd, WM_WINDOWPOSCHANGED}}));
    EXPECT_EQ(SeenByFirst, (TRect{200, 0, 300, 100})); // the second window had moved already
    EXPECT_EQ(DeferWindowPos(BeginDeferWindowPos(1), reinterpret_cast<HWND>(0x7), nullptr, 0, 0, 0, 0, 0), nullptr);
}

TEST_F(WindowTree, ZOrderFollowsInsertAfterWithOwnedAndTopmostWindowsInFront)
{
    TRecordedWindow A(Log, {WS_POPUP}), B(Log, {WS_POPUP}), C(Log, {WS_POPUP});
    // A new window goes in front of the earlier ones, so the last one created leads.
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd}), (std::vector<HWND>{C.Wnd, B.Wnd, A.Wnd}));
    SetWindowPos(C.Wnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(A.Wnd, B.Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd}), (std::vector<HWND>{B.Wnd, A.Wnd, C.Wnd}));
    SetWindowPos(C.Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HWND_TOP raises A only within the ordinary band, so it stops behind the topmost C.
    SetWindowPos(A.Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd}), (std::vector<HWND>{C.Wnd, A.Wnd, B.Wnd}));
    EXPECT_TRUE(GetWindowLongPtr(C.Wnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    TRecordedWindow Owned(Log, {WS_POPUP, 0, {0, 0, 10, 10}, B.Wnd});
    // Raising an owner keeps its owned window in front of it: Owned and B pass A together, still
    // behind C.
    SetWindowPos(B.Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd, Owned.Wnd}), (std::vector<HWND>{C.Wnd, Owned.Wnd, B.Wnd, A.Wnd}));

    // Behind another window a window joins that window's band; the bottom one is ordinary.
    const auto Topmost = [](HWND W) { return (GetWindowLongPtr(W, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    // A is ordinary, so C loses WS_EX_TOPMOST and lands directly behind it.
    SetWindowPos(C.Wnd, A.Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(Topmost(C.Wnd));
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd, Owned.Wnd}), (std::vector<HWND>{Owned.Wnd, B.Wnd, A.Wnd, C.Wnd}));
    SetWindowPos(A.Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A is topmost by now, so the same call as before gives C the topmost style this time.
    SetWindowPos(C.Wnd, A.Wnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(Topmost(C.Wnd));
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd, Owned.Wnd}), (std::vector<HWND>{A.Wnd, C.Wnd, Owned.Wnd, B.Wnd}));
    SetWindowPos(C.Wnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(Topmost(C.Wnd));
    EXPECT_EQ(TopLevelOrder({A.Wnd, B.Wnd, C.Wnd, Owned.Wnd}), (std::vector<HWND>{A.Wnd, Owned.Wnd, B.Wnd, C.Wnd}));
}

TEST_F(WindowTree, ShowCommandsSetStateVisibilityAndActivation)
{
    struct TCase {
        int32_t Command;
        bool Visible, Iconic, Zoomed, Active;
    } Cases[] = {
        {SW_SHOW, true, false, false, true},
        {SW_SHOWNA, true, false, false, false},
        {SW_SHOWNOACTIVATE, true, false, false, false},
        {SW_SHOWMAXIMIZED, true, false, true, true},
        {SW_SHOWMINIMIZED, true, true, false, true},
        {SW_SHOWMINNOACTIVE, true, true, false, false},
        {SW_HIDE, false, false, false, false},
    };
    TRect Work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
    for (const TCase& C : Cases) {
        // Activation left by the previous case would falsify the Active column, so every case
        // starts from none.
        ResetInput();
        TLog L;
        TRecordedWindow W(L, {WS_OVERLAPPEDWINDOW, 0, {100, 100, 400, 300}});
        L.Clear();
        // ShowWindow returns whether the window was visible before, not whether the call
        // succeeded. The style here lacks WS_VISIBLE, so the answer is false for every command.
        EXPECT_FALSE(ShowWindow(W.Wnd, C.Command)) << C.Command;
        EXPECT_EQ(IsWindowVisible(W.Wnd), C.Visible) << C.Command;
        EXPECT_EQ(IsIconic(W.Wnd), C.Iconic) << C.Command;
        EXPECT_EQ(IsZoomed(W.Wnd), C.Zoomed) << C.Command;
        EXPECT_EQ(GetActiveWindow() == W.Wnd, C.Active) << C.Command;
        // Hiding a window that is hidden already changes nothing, so SW_HIDE sends no
        // WM_SHOWWINDOW.
        EXPECT_EQ(L.Of(W.Wnd, {WM_SHOWWINDOW}).size(), C.Visible ? 1u : 0u) << C.Command;
        if (C.Zoomed) {
            // A maximised window reaches past the work area by the frame's thickness on all four
            // sides, which puts its frame out of view.
            EXPECT_EQ(RectOf(W.Wnd), (TRect{Work.Left - FrameThickness, Work.Top - FrameThickness,
                                            Work.Right + FrameThickness, Work.Bottom + FrameThickness}));
        }
        if (C.Visible) {
            EXPECT_TRUE(ShowWindow(W.Wnd, SW_SHOWNA));
        }
    }
}

TEST_F(WindowTree, PlacementKeepsTheRestoredRectAndTheWayBackToMaximised)
{
    TRecordedWindow W(Log, {WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {100, 100, 400, 300}});
    ShowWindow(W.Wnd, SW_SHOWMAXIMIZED);
    ShowWindow(W.Wnd, SW_MINIMIZE);
    TWindowPlacement P;
    ASSERT_TRUE(GetWindowPlacement(W.Wnd, P));
    EXPECT_EQ(P.showCmd, UINT(SW_SHOWMINIMIZED));
    // The window was maximised when it was minimised, and this flag records that the next restore
    // leads back there. The normal rect still is the one from before both steps.
    EXPECT_EQ(P.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(P.rcNormalPosition, (TRect{100, 100, 400, 300}));
    EXPECT_EQ(RectOf(W.Wnd).Left, MinimizedPosition);
    // Restoring takes two steps: from minimised to maximised, then from maximised to the normal
    // rect.
    ShowWindow(W.Wnd, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(W.Wnd));
    ShowWindow(W.Wnd, SW_RESTORE);
    EXPECT_EQ(RectOf(W.Wnd), (TRect{100, 100, 400, 300}));
    auto Sizes = std::count_if(Log.Seen.begin(), Log.Seen.end(),
                               [](const TSeen& S) { return S.Msg == WM_SIZE && S.WParam == SIZE_MAXIMIZED; });
    // The log was never cleared, so it holds one such WM_SIZE from the first maximising and one
    // from the restore out of the minimised state.
    EXPECT_EQ(Sizes, 2);

    P.showCmd = SW_SHOWNORMAL;
    P.rcNormalPosition = TRect{50, 60, 250, 260};
    ASSERT_TRUE(SetWindowPlacement(W.Wnd, P));
    EXPECT_EQ(RectOf(W.Wnd), P.rcNormalPosition);
    // With this command the normal rect is only stored: the window shows maximised, and the rect
    // takes effect at the restore below.
    P.showCmd = SW_SHOWMAXIMIZED;
    P.rcNormalPosition = TRect{70, 80, 270, 280};
    SetWindowPlacement(W.Wnd, P);
    EXPECT_TRUE(IsZoomed(W.Wnd));
    ShowWindow(W.Wnd, SW_RESTORE);
    EXPECT_EQ(RectOf(W.Wnd), (TRect{70, 80, 270, 280}));
}

TEST_F(WindowTree, MinMaxInfoLimitsSizesAndTheMaximisedPlace)
{
    TRecordedWindow W(Log, {WS_OVERLAPPEDWINDOW | WS_VISIBLE}, [](HWND, UINT M, WPARAM, LPARAM LP) -> std::optional<LRESULT> {
        if (M == WM_GETMINMAXINFO) {
            auto& MinMax = *reinterpret_cast<TMinMaxInfo*>(LP);
            MinMax.ptMinTrackSize = {200, 150};
            MinMax.ptMaxTrackSize = {800, 600};
            MinMax.ptMaxSize = {640, 480};
            MinMax.ptMaxPosition = {10, 20};
        }
        return std::nullopt;
    });
    // The width 50 is raised to the minimum 200 and the height 5000 is cut to the maximum 600.
    SetWindowPos(W.Wnd, nullptr, 0, 0, 50, 5000, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(RectOf(W.Wnd), (TRect{0, 0, 200, 600}));
    ShowWindow(W.Wnd, SW_MAXIMIZE);
    // Place plus maximum size: 10 + 640 = 650 and 20 + 480 = 500.
    EXPECT_EQ(RectOf(W.Wnd), (TRect{10, 20, 650, 500}));
}

TEST_F(WindowTree, DisablingSendsWmEnableAndDropsTheFocus)
{
    TRecordedWindow Top(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, Top.Wnd});
    SetFocus(Child.Wnd);
    EXPECT_EQ(GetFocus(), Child.Wnd);
    Log.Clear();
    // EnableWindow returns whether the window was disabled before, hence false here and true for
    // the two later calls.
    EXPECT_FALSE(EnableWindow(Child.Wnd, false));
    EXPECT_EQ(GetFocus(), nullptr);
    // The focus is taken away before the window hears that it is disabled.
    EXPECT_EQ(Log.Of(Child.Wnd), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_TRUE(EnableWindow(Child.Wnd, false)); // already disabled: nothing more
    EXPECT_EQ(Log.Of(Child.Wnd).size(), 2u);
    EXPECT_EQ(SetFocus(Child.Wnd), nullptr);
    EXPECT_TRUE(EnableWindow(Child.Wnd, true));
    EXPECT_TRUE(IsWindowEnabled(Child.Wnd));
}

namespace {

// Keeps what the desktop would be told.
class TMirrorBackend : public THeadlessBackend {
public:
    // A later state overwrites the earlier one, and ForgetWindow leaves the entry in place, so the
    // last state can still be read after the window is destroyed.
    void MirrorWindow(HWND Wnd, const TWindowMirror& State) override { Mirrored[Wnd] = State; }
    void ForgetWindow(HWND Wnd) override { Forgotten.push_back(Wnd); }
    std::map<HWND, TWindowMirror> Mirrored;
    std::vector<HWND> Forgotten;
};

} // namespace

TEST_F(WindowTree, TheBackendMirrorsTopLevelWindowsButNoChildren)
{
    auto Owned = std::make_unique<TMirrorBackend>();
    // The reference is taken before the ownership moves to the core, and is used only while this
    // backend is installed.
    TMirrorBackend& Backend = *Owned;
    SetWindowBackend(std::move(Owned));
    {
        // The inner block ends the lives of both windows before the backend is exchanged.
        TRecordedWindow Top(Log, {WS_POPUP, WS_EX_NOACTIVATE, {10, 10, 60, 60}});
        TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 5, 5}, Top.Wnd});
        ShowWindow(Top.Wnd, SW_SHOWNA);
        // MoveWindow takes a width and a height, so (20, 30) with 50 x 50 gives {20, 30, 70, 80}.
        MoveWindow(Top.Wnd, 20, 30, 50, 50, true);
        EXPECT_FALSE(Backend.Mirrored.contains(Child.Wnd));
        ASSERT_TRUE(Backend.Mirrored.contains(Top.Wnd));
        EXPECT_TRUE(Backend.Mirrored[Top.Wnd].Visible);
        EXPECT_EQ(Backend.Mirrored[Top.Wnd].Rect, (TRect{20, 30, 70, 80}));
        DestroyWindow(Top.Wnd);
        EXPECT_FALSE(Backend.Mirrored[Top.Wnd].Visible);
        // The child was destroyed along with Top, yet only the top-level window may be reported as
        // forgotten.
        EXPECT_EQ(Backend.Forgotten, std::vector<HWND>{Top.Wnd});
    }
    SetWindowBackend(std::make_unique<THeadlessBackend>());
}
