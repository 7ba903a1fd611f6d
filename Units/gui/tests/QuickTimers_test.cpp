/*
 * Drives the quick timers with a clock that the tests move by hand. Moving it only puts ticks into
 * the message queue, and a timer's event runs when those messages are dispatched. A test therefore
 * advances first and pumps afterwards, and a pump left out shows up as folded or waiting ticks.
 * The events record what they see in local vectors, which are compared at the end.
 */
#include "Units/gui/QuickTimers.h"

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/VistaUtil.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/Input.h"
#include "platform/win/TimerQueues.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// Goes on until the queue is empty, so it also dispatches ticks that arrive while an event is
// running.
void RunQueuedTicks()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

void Advance(uint32_t Ms)
{
    HeadlessBackend()->AdvanceClock(Ms);
}

// The ticks a timer's events saw: (OverflowCount, Step_MS).
using TStepsSeen = std::vector<std::pair<int32_t, int32_t>>;

} // namespace

// With NoOverflow the ticks at 20, 30 and 40 are counted instead of queued, and the tick at 50
// carries them: count 3, step (3 + 1) * 10 = 40. Without it each tick stays a message of its own,
// so five events see (0, 10).
TEST(QuickTimers, ASlowEventGetsTheTicksItMissedFoldedIntoTheNextOne)
{
    const struct {
        bool NoOverflow;
        TStepsSeen Seen;
    } Cases[] = {{true, {{0, 10}, {3, 40}}}, {false, {{0, 10}, {0, 10}, {0, 10}, {0, 10}, {0, 10}}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.NoOverflow);
        TQuickTimer Timer(nullptr);
        Timer.SetInterval(10);
        Timer.SetNoOverflow(C.NoOverflow);
        TStepsSeen Seen;
        Timer.OnTimer = [&](TObject& Sender) {
            EXPECT_EQ(&Sender, &Timer);
            Seen.emplace_back(Timer.OverflowCount(), Timer.Step_MS());
            // Only the first event is slow. If each one took 35 ms, the case without NoOverflow
            // would queue ticks faster than the loop removes them and never end.
            if (Seen.size() == 1)
                Advance(35); // the first event takes 35 ms: ticks at 20, 30 and 40 come meanwhile
        };
        Timer.SetEnabled(true);
        Advance(10);
        RunQueuedTicks();
        Advance(5); // the tick at 50
        RunQueuedTicks();
        EXPECT_EQ(Seen, C.Seen);
        EXPECT_EQ(Timer.OverflowCount(), 0);
    }
}

TEST(QuickTimers, IntervalRestartsOnlyARunningTimerAndOnlyWhenItChanges)
{
    TQuickTimer Timer(nullptr);
    std::vector<uint32_t> At;
    Timer.OnTimer = [&](TObject&) { At.push_back(GetTickCount()); };
    Timer.SetInterval(30); // disabled: stored only
    Advance(40);
    RunQueuedTicks();
    EXPECT_TRUE(At.empty());
    EXPECT_EQ(Timer.Interval(), 30);

    Timer.SetInterval(10);
    Timer.SetEnabled(true);
    const uint32_t Start = GetTickCount();
    Advance(5);
    // The same value again, half-way through the period. A restart here would move the tick from
    // Start + 10 to Start + 15, and the check below would find nothing.
    Timer.SetInterval(10);
    Advance(5);
    RunQueuedTicks();
    EXPECT_EQ(At, std::vector<uint32_t>{Start + 10});

    Timer.SetInterval(20); // from now on
    Advance(19);
    RunQueuedTicks();
    EXPECT_EQ(At.size(), 1u);
    // The new period counts from the call at Start + 10, so 19 ms were one short and this one
    // reaches Start + 30.
    Advance(1);
    RunQueuedTicks();
    EXPECT_EQ(At, (std::vector<uint32_t>{Start + 10, Start + 30}));
}

TEST(QuickTimers, AtDesignTimeEnablingMakesNoTimer)
{
    TQuickTimer Timer(nullptr);
    Timer.SetDesigning(true);
    int32_t Events = 0;
    Timer.OnTimer = [&](TObject&) { ++Events; };
    Timer.SetInterval(10);
    Timer.SetEnabled(true);
    EXPECT_TRUE(Timer.Enabled());
    Advance(100);
    RunQueuedTicks();
    EXPECT_EQ(Events, 0);
}

TEST(QuickTimers, StopTakesOnlyItsOwnWaitingTicks)
{
    TQuickTimer A(nullptr), B(nullptr);
    for (TQuickTimer* T : {&A, &B}) {
        T->SetInterval(10);
        T->SetEnabled(true);
    }
    Advance(20); // A, B, A, B waiting
    // In Win32 a filtered PeekMessage still hands out WM_QUIT, so taking A's ticks off the queue
    // could swallow it. It must still be there after the stop, with its exit code 3.
    PostQuitMessage(3);
    A.SetEnabled(false);
    EXPECT_FALSE(A.Enabled());
    std::vector<std::pair<UINT, WPARAM>> Left;
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        Left.emplace_back(Msg.message, Msg.wParam);
        if (Msg.message == WM_QUIT)
            break;
    }
    const std::vector<std::pair<UINT, WPARAM>> Expected{
        {WM_QUICKTIMER, WPARAM(&B)}, {WM_QUICKTIMER, WPARAM(&B)}, {WM_QUIT, 3}};
    EXPECT_EQ(Left, Expected);
}

TEST(QuickTimers, ResolutionIsAskedForWithinTheDeviceLimitsUntilEnded)
{
    const std::vector<UINT> Before = ActiveTimerPeriods();
    const auto With = [&](std::vector<UINT> Extra) {
        Extra.insert(Extra.begin(), Before.begin(), Before.end());
        return Extra;
    };
    {
        TQuickTimer Timer(nullptr);
        EXPECT_EQ(Timer.Resolution(), -1);
        Timer.SetResolution(0);
        EXPECT_EQ(ActiveTimerPeriods(), With({1})); // the device's minimum
        Timer.SetResolution(5);
        EXPECT_EQ(ActiveTimerPeriods(), With({5}));
        Timer.SetResolution(-1);
        EXPECT_EQ(ActiveTimerPeriods(), Before);
        // This request is still open when the block ends, so the destructor has to end it.
        Timer.SetResolution(4);
    }
    EXPECT_EQ(ActiveTimerPeriods(), Before); // ended with the timer
}

// A compositor reporting a 60 Hz display whose vertical blanks fall 5 ms after Start, and
// every 1/60 s from there.
struct TFakeVBlanks {
    // Static because the overrides are plain function pointers: their lambdas can capture nothing
    // and so cannot reach an instance.
    static inline int64_t Phase = 0;
    static constexpr int64_t Period = 166667; // counter ticks at 10 MHz
    vntest::TScopedOverride<HRESULT (*)(BOOL&)> Enabled{DwmIsCompositionEnabled, [](BOOL& On) -> HRESULT {
                                                            On = 1;
                                                            return S_OK;
                                                        }};
    vntest::TScopedOverride<HRESULT (*)(HWND, TDwmTimingInfo&)> Timing{
        DwmGetCompositionTimingInfo, [](HWND, TDwmTimingInfo& Info) -> HRESULT {
            int64_t Now = 0;
            QueryPerformanceCounter(Now);
            Info.RefreshNumerator = 60;
            Info.RefreshDenominator = 1;
            Info.RefreshPeriod = Period;
            // At Start + 40 ms, Now - Phase is 350000 and the remainder 16666, so the blank
            // reported lies at 38.3 ms.
            Info.VBlank = uint64_t(Now - (Now - Phase) % Period); // the last one
            return S_OK;
        }};
    explicit TFakeVBlanks(uint32_t Start) { Phase = int64_t(Start + 5) * 10000; }
};

// The first tick comes one plain interval after the start, at 16. From there 16 + 16 = 32 is
// nearest the blank at 38.3, and 2 ms more give 40; 40 + 16 = 56 is nearest 55, giving 57; 57 + 16
// = 73 is nearest 71.7, giving 73.
TEST(QuickTimers, VideoTicksLand2MsAfterTheVerticalBlankNearestAnIntervalAway)
{
    for (bool Composited : {true, false}) {
        SCOPED_TRACE(Composited);
        const uint32_t Start = GetTickCount();
        std::optional<TFakeVBlanks> VBlanks;
        if (Composited)
            VBlanks.emplace(Start);
        TQuickTimer Timer(nullptr);
        Timer.SetMode(TQuickTimerMode::QT_Video);
        Timer.SetInterval(16);
        std::vector<uint32_t> At;
        Timer.OnTimer = [&](TObject&) { At.push_back(GetTickCount() - Start); };
        Timer.SetEnabled(true);
        for (int32_t Ms = 0; Ms < 80; ++Ms) {
            Advance(1);
            RunQueuedTicks();
        }
        // Blanks at 5, 21.7, 38.3, 55, 71.7 ms; without composition timing the period is fixed.
        const std::vector<uint32_t> Expected =
            Composited ? std::vector<uint32_t>{16, 40, 57, 73} : std::vector<uint32_t>{16, 32, 48, 64, 80};
        EXPECT_EQ(At, Expected);
    }
}

// Two clock ticks before the owner's loop runs leave one message. It is reported as (0, 16), and
// the folded tick goes with the next one: count 1, step (1 + 1) * 16 = 32.
TEST(QuickTimers, AParasiteFoldsTheClocksTicksForItsOwnersLoop)
{
    TAnimClockScope Scope;
    Scope.Clock.ClockInterval = 16;
    const HWND Owner = AllocateHWnd(DefWindowProc);
    TQuickTimerParasite Parasite(nullptr);
    Parasite.SetWindow(Owner);
    TStepsSeen Seen;
    Parasite.OnTimer = [&](TObject&) { Seen.emplace_back(Parasite.OverflowCount(), Parasite.Step_MS()); };
    Parasite.ConnectTo(Scope.Clock);
    EXPECT_EQ(Parasite.Interval(), 16);

    Scope.Clock.Tick(16);
    Scope.Clock.Tick(16); // the owner's loop did not run in between
    TMsg Tick;
    ASSERT_TRUE(PeekMessage(Tick, Owner, 0, 0, PM_REMOVE));
    TMsg Another;
    EXPECT_FALSE(PeekMessage(Another, Owner, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(Parasite.ProcessWindowMessage(Tick));
    Scope.Clock.Tick(16); // carries the one folded before
    ASSERT_TRUE(PeekMessage(Tick, Owner, 0, 0, PM_REMOVE));
    EXPECT_TRUE(Parasite.ProcessWindowMessage(Tick));
    EXPECT_EQ(Seen, (TStepsSeen{{0, 16}, {1, 32}}));
    EXPECT_EQ(Parasite.OverflowCount(), 0);

    for (UINT Other : {WM_TIMER, WM_USER, WM_QUICKTIMER - 1})
        EXPECT_FALSE(Parasite.ProcessWindowMessage(TMsg{Owner, Other, WPARAM(&Parasite), 1}));
    EXPECT_EQ(Seen.size(), 2u);

    Parasite.DisconnectFrom(Scope.Clock);
    EXPECT_TRUE(Scope.Clock.SyncConnected.empty());
    DeallocateHWnd(Owner);
}
