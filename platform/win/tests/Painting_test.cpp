/*
 * Drives windows through invalidation, painting, scrolling and shaping, then compares what the
 * headless backend shows with what was drawn. An invalidation only marks an area; PumpReady lets
 * the window procedure paint it, and the result is then presented. Tests therefore pump once first
 * to get the initial paint out of the way, and count later paints and presents from there.
 * Painters with a flat colour tell old pictures from new ones, and a painter with a different
 * colour for each pixel shows where scrolled pixels came from.
 */
#include <gtest/gtest.h>

#include "platform/win/Layered.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/tests/WindowFixture.h"

namespace painting_test {

using namespace wintest;

// Paints the client area in one colour and keeps what each paint was told.
struct TPainter {
    COLORREF Color = RGB(10, 20, 30);
    std::vector<TRect> Painted;
    std::vector<BOOL> Erase;
    THandler Handler()
    {
        // The handler keeps a pointer to this painter, so the painter must outlive the window; the
        // tests declare it before the window for that reason.
        return [this](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (Msg != WM_PAINT)
                return std::nullopt;
            TPaintStruct P;
            HDC DC = BeginPaint(Wnd, P);
            HBRUSH Brush = CreateSolidBrush(Color);
            TRect Client;
            GetClientRect(Wnd, Client);
            FillRect(DC, Client, Brush);
            DeleteObject(Brush);
            // The paint rectangle and erase flag are filled in by BeginPaint, so they are recorded
            // after it and describe this one paint.
            Painted.push_back(P.rcPaint);
            Erase.push_back(P.fErase);
            EndPaint(Wnd, P);
            return 0;
        };
    }
};

// Pixels are stored row by row: (3, 3) in a window 40 wide is index 123. X and Y must lie inside
// the shown size. A window that is not shown gives 0xDEADBEEF, whose top byte is not the 0xFF of
// the painted colours here.
uint32_t ShownPixel(HWND Wnd, int32_t X, int32_t Y)
{
    std::optional<THeadlessBackend::TShownWindow> S = Headless().Shown(Wnd);
    return S ? S->Pixels[size_t(Y * S->Width + X)] : 0xDEADBEEF;
}

// A running count, so tests compare it with an earlier value; it is 0 for a window that is not
// shown.
uint32_t Presents(HWND Wnd)
{
    std::optional<THeadlessBackend::TShownWindow> S = Headless().Shown(Wnd);
    return S ? S->Presents : 0;
}

TEST(Painting, ManyInvalidationsGiveOnePaintAfterPostedMessagesAndBeforeTimers)
{
    TLog Log;
    TPainter Painter;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}}, Painter.Handler());
    PumpReady();
    Log.Clear();
    Painter.Painted.clear();
    Painter.Erase.clear();
    for (int32_t I = 0; I < 10; ++I) {
        const TRect R{I * 10, 0, I * 10 + 5, 5};
        // Only one of the ten calls asks for erasing, yet the single paint must erase, since the
        // request adds up like the area.
        InvalidateRect(W.Wnd, &R, I == 3);
    }
    SetTimer(W.Wnd, 7, 10);
    // The 10 ms timer is already due before the pump starts, so its coming last is a matter of
    // priority and not of time.
    Headless().AdvanceClock(20);
    PostMessage(W.Wnd, WM_USER, 0, 0);
    const uint32_t Before = Presents(W.Wnd);
    PumpReady();
    EXPECT_EQ(Log.Of(W.Wnd, {WM_USER, WM_PAINT, WM_ERASEBKGND, WM_TIMER}),
              (std::vector<UINT>{WM_USER, WM_PAINT, WM_ERASEBKGND, WM_TIMER}));
    ASSERT_EQ(Painter.Painted.size(), 1u);
    // The rectangles run from 0..5 to 90..95 with gaps between them; the paint rectangle is the
    // box around them all.
    EXPECT_EQ(Painter.Painted[0], (TRect{0, 0, 95, 5}));
    EXPECT_EQ(Painter.Erase[0], 1); // DefWindowProc erased nothing
    EXPECT_EQ(GetUpdateRgn(W.Wnd, nullptr, false), NULLREGION);
    // Shown once, only what was painted.
    EXPECT_EQ(Presents(W.Wnd), Before + 1);
    // The gaps are kept: ten separate pieces are presented, not the box.
    EXPECT_EQ(Headless().Shown(W.Wnd)->LastDirty.size(), 10u);
    KillTimer(W.Wnd, 7);
}

TEST(Painting, NoChildrenLeavesChildrenValidAndUpdateNowPaintsAtOnce)
{
    TLog Log;
    TPainter Painter;
    TRecordedWindow Parent(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}}, Painter.Handler());
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {10, 10, 50, 50}, Parent.Wnd}, Painter.Handler());
    PumpReady();
    Log.Clear();
    RedrawWindow(Parent.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Log.Of(Parent.Wnd, {WM_PAINT}).size(), 1u); // before any pumping
    // The child's area was left out of the invalidation, so it has nothing to paint although its
    // parent was repainted.
    EXPECT_EQ(GetUpdateRgn(Child.Wnd, nullptr, false), NULLREGION);
    PumpReady();
    EXPECT_TRUE(Log.Of(Child.Wnd, {WM_PAINT}).empty());

    // Without WS_CLIPCHILDREN the children follow; parents are painted first.
    Log.Clear();
    InvalidateRect(Parent.Wnd, nullptr, false);
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(Child.Wnd, Update, false), SIMPLEREGION);
    TRect Box;
    GetRgnBox(Update, Box);
    // The child is 40 by 40 and its update region is in its own client coordinates, so it starts
    // at 0, 0 and not at 10, 10.
    EXPECT_EQ(Box, (TRect{0, 0, 40, 40}));
    PumpReady();
    EXPECT_EQ(Log.Sequence({WM_PAINT}),
              (std::vector<std::pair<HWND, UINT>>{{Parent.Wnd, WM_PAINT}, {Child.Wnd, WM_PAINT}}));
    DeleteObject(Update);
}

TEST(Painting, FrameOfABorderedWindowGetsNcPaintWithItsRegion)
{
    TLog Log;
    std::vector<TRect> FrameRects;
    TRecordedWindow W(Log, {WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {100, 100, 300, 250}},
                      [&](HWND, UINT Msg, WPARAM WParam, LPARAM) -> std::optional<LRESULT> {
                          if (Msg == WM_NCPAINT)
                              FrameRects = GetRegionRects(reinterpret_cast<HRGN>(WParam));
                          return std::nullopt;
                      });
    PumpReady();
    TRect Outer, Client;
    GetWindowRect(W.Wnd, Outer);
    GetClientRect(W.Wnd, Client);
    // The region of WM_NCPAINT is in screen coordinates, so the client origin is converted before
    // the client area is cut out of the window rectangle.
    TPoint Origin{0, 0};
    ClientToScreen(W.Wnd, Origin);
    HRGN Expected = CreateRectRgnIndirect(Outer), Inner = CreateRectRgn(Origin.X, Origin.Y, Origin.X + Client.Right,
                                                                          Origin.Y + Client.Bottom);
    CombineRgn(Expected, Expected, Inner, RGN_DIFF);
    HRGN Got = ExtCreateRegion(FrameRects);
    EXPECT_TRUE(EqualRgn(Got, Expected));
    // BeginPaint sends it, inside WM_PAINT.
    EXPECT_EQ(Log.Of(W.Wnd, {WM_NCPAINT, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_NCPAINT}));
    // A client invalidation leaves the frame alone.
    Log.Clear();
    InvalidateRect(W.Wnd, nullptr, true);
    PumpReady();
    EXPECT_EQ(Log.Of(W.Wnd, {WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    for (HRGN R : {Expected, Inner, Got})
        DeleteObject(R);
}

TEST(Painting, MovingAndDestroyingAChildUncoverItsParent)
{
    TLog Log;
    TRecordedWindow Parent(Log, {WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, {0, 0, 120, 80}});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {10, 10, 50, 50}, Parent.Wnd});
    PumpReady();
    // GetUpdateRgn copies into an existing region, so one must be created first, even if empty.
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    MoveWindow(Child.Wnd, 60, 10, 40, 40, true);
    GetUpdateRgn(Parent.Wnd, Update, false);
    // The child went from 10..50 to 60..100 across, so its old place is uncovered and the parent
    // has to fill it.
    EXPECT_TRUE(RectInRegion(Update, {10, 10, 50, 50}));
    // This point was never under the child, so the move must not invalidate it.
    EXPECT_FALSE(PtInRegion(Update, 5, 5));
    EXPECT_EQ(GetUpdateRgn(Child.Wnd, nullptr, false), SIMPLEREGION);
    PumpReady();
    DestroyWindow(Child.Wnd);
    EXPECT_EQ(GetUpdateRgn(Parent.Wnd, Update, false), SIMPLEREGION);
    TRect Box;
    GetRgnBox(Update, Box);
    // The place the child held when destroyed, after the move; the pump before it cleared the
    // older area.
    EXPECT_EQ(Box, (TRect{60, 10, 100, 50}));
    DeleteObject(Update);
}

// Each pixel of the client area tells its place: 0xFF, y, x.
struct TPatternPainter {
    THandler Handler()
    {
        return [](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (Msg != WM_PAINT)
                return std::nullopt;
            TPaintStruct P;
            HDC DC = BeginPaint(Wnd, P);
            TRect Client;
            GetClientRect(Wnd, Client);
            for (int32_t Y = 0; Y < Client.Bottom; ++Y)
                for (int32_t X = 0; X < Client.Right; ++X) {
                    HBRUSH B = CreateSolidBrush(RGB(0, uint8_t(Y), uint8_t(X)));
                    FillRect(DC, {X, Y, X + 1, Y + 1}, B);
                    DeleteObject(B);
                }
            EndPaint(Wnd, P);
            return 0;
        };
    }
};

// The pixel the painter leaves at a place: (7, 9) gives 0xFF000907. Both coordinates must stay
// below 256 to fit their bytes, which the 64 by 48 windows ensure.
uint32_t Pattern(int32_t X, int32_t Y) { return 0xFF000000u | uint32_t(Y) << 8 | uint32_t(X); }

TEST(Painting, ScrollWindowExMovesPixelsAndLeavesTheStrip)
{
    TLog Log;
    TPatternPainter Painter;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 64, 48}}, Painter.Handler());
    PumpReady();
    ASSERT_EQ(ShownPixel(W.Wnd, 7, 9), Pattern(7, 9));
    HRGN Uncovered = CreateRectRgn(0, 0, 0, 0);
    TRect Box;
    // Moving 5 right and 3 up uncovers the left 5 columns and the bottom 3 rows, an L shape, hence
    // COMPLEXREGION. Its box is still the whole client area.
    EXPECT_EQ(ScrollWindowEx(W.Wnd, 5, -3, nullptr, nullptr, Uncovered, &Box, 0), COMPLEXREGION);
    PumpReady(); // nothing to paint: the moved pixels are shown
    HRGN Strip = CreateRectRgn(0, 0, 5, 48), Bottom = CreateRectRgn(0, 45, 64, 48);
    CombineRgn(Strip, Strip, Bottom, RGN_OR);
    EXPECT_TRUE(EqualRgn(Uncovered, Strip));
    EXPECT_EQ(Box, (TRect{0, 0, 64, 48}));
    for (int32_t Y = 0; Y < 45; ++Y)
        for (int32_t X = 5; X < 64; ++X)
            ASSERT_EQ(ShownPixel(W.Wnd, X, Y), Pattern(X - 5, Y + 3)) << X << "," << Y;
    // With SW_INVALIDATE the strip is what is to be painted.
    ScrollWindowEx(W.Wnd, 5, -3, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    HRGN Update = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(W.Wnd, Update, false);
    // The first scroll passed no flags and so invalidated nothing; the update region comes from
    // the second one alone.
    EXPECT_TRUE(EqualRgn(Update, Strip));
    for (HRGN R : {Uncovered, Strip, Bottom, Update})
        DeleteObject(R);
}

TEST(Painting, AVerticalScrollMovesRowsEitherWayInsideARectangle)
{
    TLog Log;
    TPatternPainter Painter;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 64, 48}}, Painter.Handler());
    // Source and destination rows overlap, so rows copied in the wrong order would be overwritten
    // before they are read. Which order is right depends on the direction, so both are tried.
    for (int32_t DY : {7, -7}) {
        // Restores the full pattern, which the pass before has shifted inside the rectangle.
        RedrawWindow(W.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpReady();
        const TRect Area{10, 4, 40, 44};
        ScrollWindowEx(W.Wnd, 0, DY, &Area, &Area, nullptr, nullptr, 0);
        PumpReady();
        for (int32_t Y = 0; Y < 48; ++Y)
            for (int32_t X = 0; X < 64; ++X) {
                // A pixel has moved if both it and its source row lie in the area. For 7 these are
                // rows 11 to 43, with 4 to 10 uncovered; for -7 rows 4 to 36, with 37 to 43
                // uncovered.
                const bool Moved = X >= 10 && X < 40 && Y - DY >= 4 && Y - DY < 44 && Y >= 4 && Y < 44;
                const bool Left = X >= 10 && X < 40 && Y >= 4 && Y < 44 && !Moved; // the uncovered strip
                // Without SW_INVALIDATE the strip is not repainted, so nothing is expected of its
                // pixels.
                if (!Left) {
                    ASSERT_EQ(ShownPixel(W.Wnd, X, Y), Moved ? Pattern(X, Y - DY) : Pattern(X, Y)) << DY << ": " << X << "," << Y;
                }
            }
    }
}

TEST(Painting, LockWindowUpdateAndSetRedrawHoldWhatIsShown)
{
    TLog Log;
    TPainter Painter;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 40, 30}}, Painter.Handler());
    PumpReady();
    const uint32_t Before = Presents(W.Wnd);
    ASSERT_TRUE(LockWindowUpdate(W.Wnd));
    EXPECT_FALSE(LockWindowUpdate(W.Wnd)); // one at a time
    Painter.Color = RGB(200, 0, 0);
    InvalidateRect(W.Wnd, nullptr, false);
    PumpReady();
    EXPECT_EQ(Painter.Painted.size(), 2u); // it paints ...
    EXPECT_EQ(Presents(W.Wnd), Before);   // ... and shows nothing
    // Still the first colour, RGB(10, 20, 30), although the window has painted itself red by now.
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), 0xFF0A141Eu);
    LockWindowUpdate(nullptr);
    // Unlocking presents the held picture at once, with no pump and no further paint.
    EXPECT_EQ(Presents(W.Wnd), Before + 1);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), 0xFFC80000u);

    SendMessage(W.Wnd, WM_SETREDRAW, 0, 0);
    InvalidateRect(W.Wnd, nullptr, false);
    PumpReady();
    // Unlike the lock, WM_SETREDRAW with 0 holds back the paint itself, so the count stays at 2.
    EXPECT_EQ(Painter.Painted.size(), 2u);
    SendMessage(W.Wnd, WM_SETREDRAW, 1, 0);
    PumpReady();
    // Turning redraw on is enough for the third paint; the test does not invalidate again.
    EXPECT_EQ(Painter.Painted.size(), 3u);
    EXPECT_EQ(Presents(W.Wnd), Before + 2);
}

TEST(Painting, TheScreenKeepsWhatWasPresentedUntilTheNextPresent)
{
    TLog Log;
    TPainter Painter;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 40, 30}}, Painter.Handler());
    PumpReady();
    const uint32_t Painted = ShownPixel(W.Wnd, 3, 3);
    // Drawing outside WM_PAINT shows when the DC is let go.
    HDC DC = GetDC(W.Wnd);
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(DC, TRect{0, 0, 10, 10}, Red);
    DeleteObject(Red);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), Painted);
    ReleaseDC(W.Wnd, DC);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), 0xFFFF0000u);
    // Scrolled pixels show with the next present.
    ScrollWindowEx(W.Wnd, 0, -10, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), 0xFFFF0000u);
    PumpReady();
    // The red square filled rows 0 to 9 and has moved out at the top; row 3 now shows what was in
    // row 13.
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), Painted);
    // A new size starts a blank buffer; the old picture stays until the new one is painted.
    DC = GetDC(W.Wnd);
    // Red again, so that the old picture can be told from the one painted after the resize.
    Red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(DC, TRect{0, 0, 10, 10}, Red);
    DeleteObject(Red);
    ReleaseDC(W.Wnd, DC);
    SetWindowPos(W.Wnd, nullptr, 0, 0, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Headless().Shown(W.Wnd)->Width, 40);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), 0xFFFF0000u);
    PumpReady();
    EXPECT_EQ(Headless().Shown(W.Wnd)->Width, 60);
    EXPECT_EQ(ShownPixel(W.Wnd, 3, 3), Painted);
}

TEST(Painting, WindowRegionClipsTheScreenAndHitTesting)
{
    ResetInput();
    TLog Log;
    TPainter Painter;
    Painter.Color = RGB(255, 0, 0);
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {300, 300, 360, 360}}, Painter.Handler());
    PumpReady();
    // The region belongs to the window after this call, so it is not deleted here. It is in window
    // coordinates and keeps the left 30 of 60 columns.
    SetWindowRgn(W.Wnd, CreateRectRgn(0, 0, 30, 60), true);
    PumpReady();
    const std::vector<uint32_t> Screen = Headless().ComposeScreen({300, 300, 360, 360});
    // Index 10 * 60 + 10 is screen point (310, 310), inside the region; 10 * 60 + 40 is (340,
    // 310), outside it, where the empty screen shows through.
    EXPECT_EQ(Screen[10 * 60 + 10], 0xFFFF0000u);
    EXPECT_EQ(Screen[10 * 60 + 40], 0xFF202020u);
    EXPECT_EQ(WindowFromPoint({310, 310}), W.Wnd);
    EXPECT_NE(WindowFromPoint({340, 310}), W.Wnd);
    HRGN Shape = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(W.Wnd, Shape), SIMPLEREGION);
    DeleteObject(Shape);
}

// The desktop's input shape of each window agrees with where hit testing finds it.
TEST(Painting, InputShapeMatchesHitTesting)
{
    ResetInput();
    TLog Log;
    const TRect Inner{10, 10, 50, 30};
    TRecordedWindow Layered(Log, {WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, {400, 400, 460, 440}},
                            [&](HWND Wnd, UINT Msg, WPARAM, LPARAM LParam) -> std::optional<LRESULT> {
                                if (Msg != WM_NCHITTEST)
                                    return std::nullopt;
                                // The signed casts keep screen coordinates that are negative, as
                                // they are left of or above the primary monitor.
                                TPoint P{int16_t(LParam & 0xFFFF), int16_t(LParam >> 16 & 0xFFFF)};
                                ScreenToClient(Wnd, P);
                                const bool In = P.X >= Inner.Left && P.X < Inner.Right && P.Y >= Inner.Top && P.Y < Inner.Bottom;
                                return In ? HTCLIENT : HTTRANSPARENT;
                            });
    TRecordedWindow ClickThrough(Log, {WS_POPUP | WS_VISIBLE, WS_EX_TRANSPARENT, {470, 400, 500, 440}});
    HRGN Margin = CreateRectRgn(0, 0, 60, 40), InnerRgn = CreateRectRgnIndirect(Inner);
    // The window minus the inner rectangle: the same area for which the handler answers
    // HTTRANSPARENT. The message below states it as a region, so the input shape can agree with
    // the answers.
    CombineRgn(Margin, Margin, InnerRgn, RGN_DIFF);
    SendMessage(Layered.Wnd, WM_VN_PASSTHROUGH, 0, reinterpret_cast<LPARAM>(Margin));
    for (HWND Wnd : {Layered.Wnd, ClickThrough.Wnd}) {
        const THeadlessBackend::TShownWindow S = *Headless().Shown(Wnd);
        HRGN Input = ExtCreateRegion(S.InputShape);
        for (int32_t Y = 400; Y < 440; Y += 3)
            for (int32_t X = S.Mirror.Rect.Left; X < S.Mirror.Rect.Right; X += 3)
                ASSERT_EQ(WindowFromPoint({X, Y}) == Wnd,
                          PtInRegion(Input, X - S.Mirror.Rect.Left, Y - S.Mirror.Rect.Top))
                    << X << "," << Y;
        DeleteObject(Input);
    }
    // An empty shape also means that the loop above found the window at none of its points.
    EXPECT_TRUE(Headless().Shown(ClickThrough.Wnd)->InputShape.empty());
    DeleteObject(Margin);
    DeleteObject(InnerRgn);
}

// Dispatches at most Limit messages; the paints among them.
int32_t PaintsAmong(int32_t Limit)
{
    int32_t Paints = 0;
    TMsg Msg;
    // The limit matters because WM_PAINT comes back for as long as a window has something to
    // update; a window that never became valid would keep this loop going for ever.
    for (int32_t I = 0; I < Limit && PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE); ++I) {
        Paints += Msg.message == WM_PAINT;
        DispatchMessage(Msg);
    }
    return Paints;
}

TEST(Painting, AFramedChildThatOnlyValidatesAndAShrunkWindowAreNotPaintedAgain)
{
    TLog Log;
    TRecordedWindow Parent(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 300}});
    // Painted by its parent: it validates, with a frame of its own.
    TRecordedWindow Framed(Log, {WS_CHILD | WS_VISIBLE, 0, {10, 10, 110, 110}, Parent.Wnd},
                           [](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> std::optional<LRESULT> {
                               if (Msg == WM_NCCALCSIZE) {
                                   TRect& R = NcCalcSizeRect(WParam, LParam);
                                   // Leaves a frame 2 wide on each side, so the 100 by 100 child
                                   // has a client area of 96 by 96.
                                   R = {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
                                   return 0;
                               }
                               if (Msg != WM_PAINT)
                                   return std::nullopt;
                               // No BeginPaint here, so this call alone has to settle the invalid
                               // frame too; otherwise the count below would run up to the limit.
                               ValidateRect(Wnd, nullptr);
                               return 0;
                           });
    TPainter Painter;
    TRecordedWindow Shrinking(Log, {WS_CHILD | WS_VISIBLE, 0, {150, 10, 250, 110}, Parent.Wnd}, Painter.Handler());
    // SWP_FRAMECHANGED has the client area calculated anew; the paints this and the creation cause
    // are then drained.
    SetWindowPos(Framed.Wnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    PaintsAmong(100);
    RedrawWindow(Framed.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    EXPECT_EQ(PaintsAmong(100), 1);
    InvalidateRect(Shrinking.Wnd, nullptr, false);
    // The whole 100 by 100 client area is waiting when the window shrinks to 40 by 40, and
    // SWP_NOREDRAW adds nothing to it. The part now outside must not stay behind as something to
    // paint.
    SetWindowPos(Shrinking.Wnd, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(PaintsAmong(100), 1);
    TRect Left;
    EXPECT_FALSE(GetUpdateRect(Shrinking.Wnd, &Left, false));
}

} // namespace painting_test
