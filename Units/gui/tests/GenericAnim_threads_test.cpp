#include "Units/gui/GenericAnim.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Units/base/WindowTools.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/Atoms.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/WindowBackend.h"

namespace {

using TShown = THeadlessBackend::TShownWindow;

const char16_t* const WaitAtom = u"Quorvane waiting cursor animation";

// Waits in real time without handling this thread's messages.
template <class TDone> bool WaitAnimBlockUntil(TDone Done)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Done();
}

// A plain window of this program that the test makes the desktop's active one.
struct TOwnWindow {
    TOwnWindow()
    {
        static const bool Registered = RegisterClass(TWndClass{0, DefWindowProc, 0, 0, "WaitAnimTestWindow"}) != 0;
        (void)Registered;
        Wnd = CreateWindowEx(0, "WaitAnimTestWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, 0,
                             nullptr, nullptr);
    }
    ~TOwnWindow() { DestroyWindow(Wnd); }
    HWND Wnd;
};

// The waiting animation's thread ticked by the virtual clock, one tick at a time.
class WaitAnim : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        Clock.Clock.ClockInterval = 16;
    }
    void TearDown() override
    {
        while (WaitAnimForm())
            StopWaitAnim();
        FeedOtherProgramActivated();
    }
    // Started, its window made and the thread on the clock.
    HWND Start()
    {
        StartWaitAnim();
        TWaitAnimForm* Form = WaitAnimForm();
        if (!Form)
            return nullptr;
        Form->WaitForWindow();
        EXPECT_TRUE(WaitAnimBlockUntil([&] { return !Clock.Clock.SyncConnectedNow().empty(); }));
        return Form->Handle();
    }
    // One tick that the thread has drawn, uploaded and finished.
    TShown Tick(HWND Wnd)
    {
        const uint32_t Before = HeadlessBackend()->Shown(Wnd)->Presents;
        Clock.Clock.Tick(16);
        EXPECT_TRUE(WaitAnimBlockUntil([&] { return HeadlessBackend()->Shown(Wnd)->Presents > Before; }));
        SendMessage(Wnd, WM_NULL, 0, 0); // handled once the thread is back in its loop
        return *HeadlessBackend()->Shown(Wnd);
    }

    TGuiServicesScope Services;
    TAnimClockScope Clock;
};

uint8_t MaxAlpha(const TShown& Shown)
{
    uint8_t Max = 0;
    for (uint32_t P : Shown.Pixels)
        Max = std::max(Max, uint8_t(P >> 24));
    return Max;
}

} // namespace

TEST_F(WaitAnim, HiddenWhileAnotherProgramIsInFrontAndFadedInOnReturn)
{
    TOwnWindow Own;
    ASSERT_TRUE(SetForegroundWindow(Own.Wnd));
    const HWND Wnd = Start();
    ASSERT_NE(Wnd, nullptr);
    int32_t Ticks = 0;
    while (Ticks < 40 && MaxAlpha(Tick(Wnd)) < 255)
        ++Ticks;
    const TShown Dots = *HeadlessBackend()->Shown(Wnd);
    EXPECT_EQ(Dots.Alpha, 255);
    ASSERT_EQ(MaxAlpha(Dots), 255); // faded in within the first half second
    // Coloured: some opaque dot pixel is no grey.
    EXPECT_TRUE(std::any_of(Dots.Pixels.begin(), Dots.Pixels.end(), [](uint32_t P) {
        return P >> 24 == 255 && ((P >> 16 & 255) != (P & 255) || (P >> 8 & 255) != (P & 255));
    }));

    FeedOtherProgramActivated();
    EXPECT_FALSE(IsAppInForeground());
    Ticks = 0;
    while (Ticks < 17 && Tick(Wnd).Alpha != 0)
        ++Ticks;
    EXPECT_LT(Ticks, 16);

    ASSERT_TRUE(SetForegroundWindow(Own.Wnd));
    Ticks = 0;
    TShown Back;
    while (Ticks < 17 && (Back = Tick(Wnd)).Alpha == 0)
        ++Ticks;
    EXPECT_LT(Ticks, 16);
    EXPECT_EQ(Back.Alpha, 255);
    EXPECT_EQ(MaxAlpha(Back), 0); // the fade-in starts over
    EXPECT_GT(MaxAlpha(Tick(Wnd)), 0);
}

TEST_F(WaitAnim, NestedStartsAndStopsFreeItAtTheLastStop)
{
    const HWND Wnd = Start();
    ASSERT_NE(Wnd, nullptr);
    StartWaitAnim();
    EXPECT_EQ(WaitAnimForm()->Handle(), Wnd);
    StopWaitAnim();
    ASSERT_NE(WaitAnimForm(), nullptr);
    EXPECT_TRUE(IsWindow(Wnd));
    EXPECT_NE(FindAtom(WaitAtom), 0);
    StopWaitAnim();
    EXPECT_EQ(WaitAnimForm(), nullptr);
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_EQ(FindAtom(WaitAtom), 0);
    StopWaitAnim(); // nothing left to stop
}

TEST_F(WaitAnim, NothingShowsWhileAnotherModuleHoldsTheAtom)
{
    const ATOM Theirs = AddAtom(WaitAtom);
    StartWaitAnim();
    EXPECT_EQ(WaitAnimForm(), nullptr);
    StopWaitAnim();
    EXPECT_EQ(FindAtom(WaitAtom), Theirs); // still theirs
    DeleteAtom(Theirs);
    EXPECT_NE(Start(), nullptr); // free again
}

TEST_F(WaitAnim, TheBusyCursorShowsItFromLevelThree)
{
    const TWindowToolsHooks Saved = WindowToolsHooks();
    InitGenericAnimUnit();
    InstallFancyAnimationLevelHook();
    for (int32_t Level : {2, 3}) {
        SCOPED_TRACE(Level);
        FancyAnimationsLevel = Level;
        BeginBusyCursor();
        BeginBusyCursor();
        EXPECT_EQ(WaitAnimForm() != nullptr, Level == 3);
        EndBusyCursor();
        EndBusyCursor();
        EXPECT_EQ(WaitAnimForm(), nullptr);
    }
    SetWindowToolsHooks(Saved);
}
