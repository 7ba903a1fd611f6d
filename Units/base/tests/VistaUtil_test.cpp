/*
 * Checks the compositor, cursor, frame timing, power plan and audio thread helpers on a headless
 * backend. The compositor and power services are reached through process-wide function pointers,
 * so a test either leaves one null to see the fallback or installs a lambda that answers and
 * records the call. The backend supplies the composition state, display rate and cursor position.
 * Pointers outlive the test that sets them, so each replaced one has to be put back before the
 * next test runs.
 */
#include "Units/base/VistaUtil.h"
#include "platform/win/WindowBackend.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <vector>

namespace {

// A fake compositor, installed where the system would bind one.
struct TFakeCompositor {
    // Static, because the lambdas below capture nothing, as a plain function pointer requires, and
    // so can reach only static state.
    static inline bool On = false;
    static inline uint32_t Numerator = 0, Denominator = 1;
    static inline std::vector<TDwmBlurBehind> BlurCalls;
    HRESULT (*Bound)(BOOL&) = nullptr;

    TFakeCompositor()
    {
        // Saved before it is overwritten, so that the destructor can bring the backend's own
        // answer back; the other two pointers simply return to null.
        Bound = DwmIsCompositionEnabled;
        DwmIsCompositionEnabled = [](BOOL& Enabled) -> HRESULT { Enabled = On; return S_OK; };
        DwmGetCompositionTimingInfo = [](HWND, TDwmTimingInfo& Info) -> HRESULT {
            Info.RefreshNumerator = Numerator;
            Info.RefreshDenominator = Denominator;
            return S_OK;
        };
        DwmEnableBlurBehindWindow = [](HWND, const TDwmBlurBehind& B) -> HRESULT {
            BlurCalls.push_back(B);
            return S_OK;
        };
        // The list is static and would still hold the calls of an earlier instance. On and
        // Numerator are not reset here, so a test sets the ones it relies on.
        BlurCalls.clear();
    }
    ~TFakeCompositor()
    {
        DwmIsCompositionEnabled = Bound;
        DwmGetCompositionTimingInfo = nullptr;
        DwmEnableBlurBehindWindow = nullptr;
        // A rate of 0 stands for an unknown display rate, which the duration table below shows
        // being treated as 60 Hz.
        HeadlessBackend()->SetDisplayFrequency(0);
    }
};

} // namespace

TEST(VistaUtil, CompositionIsOnWhileACompositorRuns)
{
    EXPECT_TRUE(IsDwmAvailable());
    EXPECT_FALSE(IsCompositionEnabled());
    HeadlessBackend()->SetComposited(true);
    EXPECT_TRUE(IsCompositionEnabled());
    EXPECT_FALSE(EnableBlurBehind(nullptr, true)); // no blur even so
    HeadlessBackend()->SetComposited(false);
}

TEST(VistaUtil, MissingServicesFallBack)
{
    const auto Bound = DwmIsCompositionEnabled;
    // Availability follows from this pointer being set, so clearing it is enough to imitate a
    // system with no compositor service.
    DwmIsCompositionEnabled = nullptr;
    EXPECT_FALSE(IsDwmAvailable());
    EXPECT_FALSE(IsCompositionEnabled());
    DwmIsCompositionEnabled = Bound;
    EXPECT_FALSE(EnableBlurBehind(nullptr, true));
    EXPECT_EQ(SafeDwmEnableMMCSS(true), E_NOTIMPL);
    TDwmTimingInfo Info;
    EXPECT_EQ(SafeDwmGetCompositionTimingInfo(nullptr, Info), E_NOTIMPL);
    TPoint P{3, 4};
    SafeLogicalToPhysicalPoint(nullptr, P);
    // With no conversion service the point must come back unchanged.
    EXPECT_EQ(P.X, 3);
    HeadlessBackend()->SetCursorPos({12, 34});
    ASSERT_TRUE(SafeGetPhysicalCursorPos(P));
    EXPECT_EQ(P.Y, 34);
    SetHighPerformancePowerPlan(true); // no power schemes: nothing happens
}

TEST(VistaUtil, FramesDurationFromCompositorOrDisplay)
{
    TFakeCompositor Fake;
    struct Case { bool Composition; uint32_t CompositorHz; uint32_t DisplayHz; int32_t N; int32_t Expected; };
    // The sign of Expected tells the source: positive from the compositor's rate, negative from
    // the display's. The size is (N + 1) frames in whole milliseconds, multiplied before rounding
    // down: N = 2 at 60 Hz gives 3 * 1000 / 60 = 50, not 3 * 16 = 48.
    const Case Cases[] = {
        {true, 60, 0, 0, 16},
        {true, 60, 0, 1, 33},
        {true, 144, 0, 0, 12},   // 6 doubled to reach 8 per frame
        {true, 30, 30, 0, -16},  // 33 is over 20 per frame; 30 Hz display is too slow
        {true, 30, 75, 0, -13},
        {false, 60, 144, 0, -13}, // 144 halved to 72
        {false, 0, 240, 1, -33},  // 240 -> 120 -> 60
        {false, 0, 0, 0, -16},
        {false, 0, 0, 2, -50},
        {true, 0, 0, 0, -16},     // no rate from the compositor
    };
    for (const Case& C : Cases) {
        TFakeCompositor::On = C.Composition;
        TFakeCompositor::Numerator = C.CompositorHz;
        HeadlessBackend()->SetDisplayFrequency(C.DisplayHz);
        EXPECT_EQ(GetFramesDuration(C.N), C.Expected)
            << "composition " << C.Composition << ", " << C.CompositorHz << " Hz, display "
            << C.DisplayHz << " Hz, N " << C.N;
    }
}

TEST(VistaUtil, BlurBehindSendsARegionOnlyWhenThereIsOne)
{
    TFakeCompositor Fake;
    TFakeCompositor::On = true;
    // A region handle of 1 counts as no region, just like null: both leave out flag 2 and send a
    // null region. Flags 5 is enable (1) plus transition (4); a real handle adds 2 and gives 7.
    EXPECT_TRUE(EnableBlurBehindEx(nullptr, true, false, reinterpret_cast<HRGN>(1)));
    EXPECT_TRUE(EnableBlurBehindEx(nullptr, false, true, nullptr));
    EXPECT_TRUE(EnableBlurBehindEx(nullptr, true, false, reinterpret_cast<HRGN>(0x50)));
    ASSERT_EQ(TFakeCompositor::BlurCalls.size(), 3u);
    EXPECT_EQ(TFakeCompositor::BlurCalls[0].Flags, 5u);
    EXPECT_EQ(TFakeCompositor::BlurCalls[0].RgnBlur, nullptr);
    EXPECT_EQ(TFakeCompositor::BlurCalls[1].Flags, 5u);
    EXPECT_EQ(TFakeCompositor::BlurCalls[1].TransitionOnMaximized, 1);
    EXPECT_EQ(TFakeCompositor::BlurCalls[2].Flags, 7u);
    EXPECT_EQ(TFakeCompositor::BlurCalls[2].RgnBlur, reinterpret_cast<HRGN>(0x50));
    // The fake blur call would still succeed, so the refusal here comes from composition being
    // off.
    TFakeCompositor::On = false;
    EXPECT_FALSE(EnableBlurBehind(nullptr, true));
}

TEST(VistaUtil, HighPerformancePlanRestoresTheSchemeActiveBeforeTheFirstSwitch)
{
    static TGUID Active{0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
    const TGUID Balanced = Active;
    PowerGetActiveScheme = [](TGUID& Scheme) -> DWORD { Scheme = Active; return 0; };
    PowerSetActiveScheme = [](const TGUID& Scheme) -> DWORD { Active = Scheme; return 0; };
    SetHighPerformancePowerPlan(true);
    EXPECT_EQ(Active, HighPerformancePowerScheme);
    // A second switch in a row must not save the high performance scheme as the one to restore, or
    // the next call would leave it active.
    SetHighPerformancePowerPlan(true);
    SetHighPerformancePowerPlan(false);
    EXPECT_EQ(Active, Balanced);
    SetHighPerformancePowerPlan(false); // nothing saved: no change
    EXPECT_EQ(Active, Balanced);
    // A nonzero result means failure. Switching without a known scheme to return to would be
    // irreversible, so the plan has to stay as it is.
    PowerGetActiveScheme = [](TGUID&) -> DWORD { return 5; };
    SetHighPerformancePowerPlan(true); // the active plan cannot be read: unchanged
    EXPECT_EQ(Active, Balanced);
    PowerGetActiveScheme = nullptr;
    PowerSetActiveScheme = nullptr;
}

TEST(VistaUtil, ProAudioRegistrationIsRealTimeOrNothing)
{
    EXPECT_EQ(AvSetMmThreadCharacteristicsA("Games", nullptr), nullptr);
    DWORD Index = 99;
    HANDLE H = AvSetMmThreadCharacteristicsA("Pro Audio", &Index);
    int Policy = -1;
    sched_param Param{};
    // Whether real-time scheduling is granted depends on the rights of the process, so both
    // outcomes pass. With a handle the policy is read again after the revert, which lets the last
    // check serve both paths.
    pthread_getschedparam(pthread_self(), &Policy, &Param);
    if (H) {
        EXPECT_EQ(Policy, SCHED_FIFO);
        EXPECT_TRUE(AvSetMmThreadPriority(H, AVRT_PRIORITY_HIGH));
        EXPECT_TRUE(AvRevertMmThreadCharacteristics(H));
        pthread_getschedparam(pthread_self(), &Policy, &Param);
    }
    EXPECT_EQ(Policy, SCHED_OTHER); // refused: the thread keeps its class
}
