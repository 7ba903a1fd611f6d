/*
 * Runs the layered controls against the headless window system and checks what reaches the screen:
 * place, stacking, opacity, uploads and lifetime. A control has its window from Start on, so the
 * tests that look at the handle start it first. A release with a window is finished through this
 * thread's message queue, which has to be drained before the outcome shows. The animation test
 * runs on a virtual clock instead of real time, and an upload log keeps the frames sent, so a test
 * can compare counts before and after a call.
 */
#include "Units/gui/ThreadedLayeredControl.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/VistaUtil.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/tests/LayeredUploadLog.h"
#include "Units/gui/tests/PlainTestWindow.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// Empties the queue without waiting and returns as soon as it finds nothing, so it suits messages
// already posted by this thread.
void DispatchLayeredMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

TRect WindowRectOf(HWND Wnd)
{
    TRect R;
    GetWindowRect(Wnd, R);
    return R;
}

// Counts destructor runs in the caller's variable, which tells a free at once from a deferred or a
// repeated one. The counter is held by reference and must outlive the control.
template <class TBase> struct TCountedFree : TBase {
    explicit TCountedFree(int32_t& Frees) : TBase(nullptr), FFrees(Frees) {}
    ~TCountedFree() override { ++FFrees; }
    int32_t& FFrees;
};

struct TSteppingControl : TThreadedLayeredControl {
    using TThreadedLayeredControl::TThreadedLayeredControl;
    std::vector<std::pair<uint32_t, int32_t>> Steps; // (FStep_MS, GetStep_Frames)
    // Takes the place of the base tick, so nothing is painted; only the step's length and frame
    // count are kept.
    void AnimTick() override { Steps.emplace_back(FStep_MS, GetStep_Frames()); }
};

} // namespace

TEST(LayeredControls, AnEmptyOrInvertedPlaceGivesAOnePixelWindowAndImage)
{
    // The first place is empty, the second has its right and bottom before its left and top. Left
    // and top are kept in both: {80, 90, 40, 30} becomes {80, 90, 81, 91}.
    for (const TRect& R : {TRect{50, 60, 50, 60}, TRect{80, 90, 40, 30}}) {
        TLightweightLayeredControl Control(nullptr);
        Control.Start();
        Control.SetPos(R, true);
        const TRect One{R.Left, R.Top, R.Left + 1, R.Top + 1};
        EXPECT_EQ(Control.Pos(), One);
        EXPECT_EQ(Control.DIB()->Width(), 1);
        EXPECT_EQ(Control.DIB()->Height(), 1);
        EXPECT_EQ(WindowRectOf(Control.Handle()), One);
    }
}

TEST(LayeredControls, AboveAChildMeansJustAboveItsTopLevelWindow)
{
    // Above is made after Below and so lies over it; the control has to land between the two.
    TPlainWindow Below(WS_POPUP | WS_VISIBLE), Above(WS_POPUP | WS_VISIBLE);
    TPlainWindow Child(WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, Below.Wnd);
    TLightweightLayeredControl Control(nullptr);
    Control.Start();
    for (int32_t Pass = 0; Pass < 2; ++Pass) { // again: it stays there
        Control.SetZOrder(Child.Wnd);
        EXPECT_EQ(GetWindow(Control.Handle(), GW_HWNDNEXT), Below.Wnd);
        EXPECT_EQ(GetWindow(Control.Handle(), GW_HWNDPREV), Above.Wnd);
    }
    EXPECT_FALSE(GetWindowLongPtr(Control.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST); // among the ordinary ones
    Control.SetZOrder(HWND_BOTTOM);
    EXPECT_EQ(GetWindow(Control.Handle(), GW_HWNDNEXT), nullptr);
    Control.SetZOrder(HWND_TOPMOST);
    EXPECT_EQ(GetTopWindow(nullptr), Control.Handle());
}

TEST(LayeredControls, ReleaseFreesOnceAndWithoutAWindowAtOnce)
{
    int32_t Frees = 0;
    (new TCountedFree<TLightweightLayeredControl>(Frees))->Release();
    EXPECT_EQ(Frees, 1);
    auto* Threaded = new TCountedFree<TThreadedLayeredControl>(Frees);
    Threaded->SetThreaded(true);
    Threaded->Release(); // not started: nothing else holds it
    EXPECT_EQ(Frees, 2);

    auto* Shown = new TCountedFree<TLightweightLayeredControl>(Frees);
    Shown->Start();
    const HWND Wnd = Shown->Handle();
    Shown->Release();
    // A second release before the message is handled must not free again: the count goes from 2 to
    // 3, not to 4.
    Shown->Release();
    EXPECT_EQ(Frees, 2); // when its window's message comes
    DispatchLayeredMessages();
    EXPECT_EQ(Frees, 3);
    EXPECT_FALSE(IsWindow(Wnd));
}

TEST(LayeredControls, MovingToTheCursorNeedsSomeOpacity)
{
    for (int32_t Alpha : {0, 255}) {
        SCOPED_TRACE(Alpha);
        HeadlessBackend()->SetCursorPos({300, 200});
        TUploadLog Uploads;
        TLightweightLayeredControl Control(nullptr);
        Control.Start();
        Control.SetPos({10, 20, 50, 40}, true);
        Control.SetAlpha(Alpha);
        // Taken after the placing and the alpha change, so that just the move's own upload is
        // counted.
        const size_t Before = Uploads.Seen.size();
        Control.MoveToCursor({5, 6});
        // The cursor at (300, 200) plus the offset (5, 6) gives the new corner (305, 206), and the
        // 40 x 20 size is kept. At alpha 0 the place stays as it was.
        const TRect Expected = Alpha ? TRect{305, 206, 345, 226} : TRect{10, 20, 50, 40};
        EXPECT_EQ(Control.Pos(), Expected);
        EXPECT_EQ(WindowRectOf(Control.Handle()), Expected);
        ASSERT_EQ(Uploads.Seen.size(), Before + 1); // repainted either way
        EXPECT_EQ(Uploads.Seen.back().Alpha, Alpha);
    }
}

TEST(LayeredControls, MouseInputGoesToTheWindowBelow)
{
    std::vector<UINT> Got;
    vntest::TScopedOverride<std::vector<UINT>*> Logging(TPlainWindow::Log, &Got);
    TPlainWindow Below(WS_POPUP | WS_VISIBLE, {400, 400, 500, 500});
    DispatchLayeredMessages();
    TLightweightLayeredControl Control(nullptr);
    Control.Start();
    Control.SetPos({420, 420, 460, 460}, true);
    // Forgets what the setup sent, so a button message found later must come from the fed click.
    Got.clear();
    FeedMouseMove({430, 430});
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseButton(VK_LBUTTON, false);
    DispatchLayeredMessages();
    EXPECT_NE(std::find(Got.begin(), Got.end(), WM_LBUTTONDOWN), Got.end());
    EXPECT_NE(GetActiveWindow(), Control.Handle());
    EXPECT_TRUE(HeadlessBackend()->Shown(Control.Handle())->InputShape.empty()); // other programs' too
}

TEST(LayeredControls, UnthreadedAnimationStepsOnTheSharedClockUntilFreed)
{
    TAnimClockScope Scope;
    Scope.Clock.ClockInterval = 16;
    auto* Control = new TSteppingControl(nullptr);
    Control->Start(); // a first step at once
    Scope.Clock.Tick(32);
    // The step made by Start has 0 ms but still counts as one frame; the tick of 32 ms at an
    // interval of 16 makes two.
    EXPECT_EQ(Control->Steps, (std::vector<std::pair<uint32_t, int32_t>>{{0, 1}, {32, 2}}));
    EXPECT_EQ(Control->GetFrameInterval(), 16);
    delete Control;
    EXPECT_TRUE(Scope.Clock.Connected.empty());
}

TEST(LayeredControls, TheSmoothingCoverChangesOnlyWhatDiffers)
{
    // Installing the cover replaces hooks that other tests share, so they are kept here and put
    // back at the end.
    const TWindowToolsHooks Saved = WindowToolsHooks();
    TUploadLog Uploads;
    InstallSmoothRefreshCoverHook();
    const TRect Area{100, 100, 300, 200}, Moved{120, 100, 320, 200};
    SmoothRefreshRect(Area);
    const HWND Cover = Uploads.Seen.back().Wnd;
    const size_t Made = Uploads.Seen.size();
    SmoothRefreshRect(Area);
    SmoothRefreshRect(Moved);
    ASSERT_EQ(Uploads.Seen.size(), Made + 2);
    // Made is the count after the first refresh, so that upload has index Made - 1 and the next
    // two have Made and Made + 1. A missing place, size or picture means it was left unchanged.
    // The alpha goes 255, 254, 253, so even a repeated refresh of the same area differs from the
    // one before.
    const TUploadSeen& New = Uploads.Seen[Made - 1];
    EXPECT_EQ(New.To->X, 100);
    EXPECT_EQ(New.Size->cx, 200);
    EXPECT_TRUE(New.Picture);
    EXPECT_EQ(New.Alpha, 255);
    const TUploadSeen& Same = Uploads.Seen[Made];
    EXPECT_FALSE(Same.To || Same.Size || Same.Picture);
    EXPECT_EQ(Same.Alpha, 254);
    const TUploadSeen& Shifted = Uploads.Seen[Made + 1];
    EXPECT_TRUE(Shifted.To && !Shifted.Size && !Shifted.Picture);
    EXPECT_EQ(Shifted.Alpha, 253);

    EXPECT_EQ(WindowRectOf(Cover), Moved);
    EXPECT_EQ(GetTopWindow(nullptr), Cover);
    const auto Shown = HeadlessBackend()->Shown(Cover);
    EXPECT_EQ(Shown->Alpha, 253);
    // Pixels that are zero in alpha as well leave the cover invisible, although it is the topmost
    // window with an overall alpha of 253.
    EXPECT_TRUE(std::all_of(Shown->Pixels.begin(), Shown->Pixels.end(), [](uint32_t P) { return P == 0; }));
    FreeSmoothHackControl();
    SetWindowToolsHooks(Saved);
}
