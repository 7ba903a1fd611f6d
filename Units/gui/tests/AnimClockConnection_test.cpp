/*
 * Tests the shared animation clock against a virtual one that is ticked by hand. Each clock test
 * opens a TAnimClockScope first, connects procedures and then checks run counts, smoothing values
 * or what reached the clock. The last test covers the animation level, whose global hooks it has
 * to put back itself.
 */
#include "Units/gui/AnimClockConnection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/WindowTools.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/FontCacheLibrary.h"
#include "Units/gui/tests/VirtualAnimClock.h"

namespace {

// Counts its own calls. Proc pairs the static Step with this object, so the counter has to outlive
// its connection.
struct TAnimRunCounter {
    int32_t Runs = 0;
    static void Step(void* Self) { ++static_cast<TAnimRunCounter*>(Self)->Runs; }
    TObjProc Proc() { return {&TAnimRunCounter::Step, this}; }
};

} // namespace

TEST(AnimClockConnection, CallNowRunsOnceUnlessTheClockAnswers2)
{
    // Answer 1 connects and runs at once, 2 connects without the immediate run, and 0 refuses the
    // connection but still runs once. The last row shows that CallNow false suppresses that run.
    const struct {
        int32_t Answer;
        bool CallNow;
        int32_t RunsAtOnce;
        bool Connected;
    } Cases[] = {{1, true, 1, true}, {2, true, 0, true}, {0, true, 1, false}, {1, false, 0, true}};
    for (const auto& C : Cases) {
        // Labels a failure with both inputs: 21 is answer 2 with CallNow, 10 is answer 1 without
        // it.
        SCOPED_TRACE(C.Answer * 10 + C.CallNow);
        TAnimClockScope Scope;
        Scope.Clock.ConnectAnswer = C.Answer;
        TAnimRunCounter Counter;
        EXPECT_EQ(ConnectSharedAnimTimer(Counter.Proc(), C.CallNow), C.Connected);
        EXPECT_EQ(Counter.Runs, C.RunsAtOnce);
        EXPECT_EQ(AnimClockAcquires, 1);
        Scope.Clock.Tick(16);
        // A connected procedure gains one run from the tick; a refused one stays at its count.
        EXPECT_EQ(Counter.Runs, C.RunsAtOnce + (C.Connected ? 1 : 0));
    }
}

TEST(AnimClockConnection, DisconnectingFirstAcquiresNothing)
{
    TAnimClockScope Scope;
    TAnimRunCounter A, B;
    // Nothing is connected yet, so these calls must report false and leave the clock library
    // unacquired.
    EXPECT_FALSE(DisconnectSharedAnimTimer(A.Proc()));
    EXPECT_FALSE(DisconnectSharedAnimTimer_ByObj(&A));
    ResetSharedAnimOverflow();
    SetSharedAnimInterval(20);
    EXPECT_EQ(AnimClockAcquires, 0);
    EXPECT_EQ(SharedAnimInterval, 20);
    EXPECT_EQ(Scope.Clock.ClockInterval, 0); // not handed over on acquiring either

    ASSERT_TRUE(ConnectSharedAnimTimer(A.Proc(), false));
    EXPECT_EQ(Scope.Clock.ClockInterval, 0);
    // B was not connected, so its pair must not match that of A.
    EXPECT_FALSE(DisconnectSharedAnimTimer(B.Proc()));
    ResetSharedAnimOverflow();
    EXPECT_EQ(Scope.Clock.OverflowResets, 1);
    SetSharedAnimInterval(16);
    EXPECT_EQ(Scope.Clock.ClockInterval, 16);

    // A second pair with the same object but another procedure. Disconnecting the first pair must
    // leave this one in place, so A.Runs stays 0 on the tick.
    ASSERT_TRUE(ConnectSharedAnimTimer({[](void*) {}, &A}, false));
    EXPECT_TRUE(DisconnectSharedAnimTimer(A.Proc()));
    Scope.Clock.Tick(16);
    EXPECT_EQ(A.Runs, 0);
    EXPECT_TRUE(DisconnectSharedAnimTimer_ByObj(&A)); // the other pair of A
    EXPECT_TRUE(Scope.Clock.Connected.empty());
    EXPECT_EQ(AnimClockAcquires, 1);

    DoneAnimClockConnection();
    EXPECT_EQ(Scope.Clock.Releases, 1);
    EXPECT_FALSE(DisconnectSharedAnimTimer(A.Proc()));
    // A repeated shutdown must not release the clock a second time.
    DoneAnimClockConnection();
    EXPECT_EQ(Scope.Clock.Releases, 1);
}

TEST(AnimClockConnection, WithoutTheLibraryNothingAnimates)
{
    TAnimClockScope Scope(false);
    TAnimRunCounter Counter;
    // Even the immediate run asked for by CallNow is left out.
    EXPECT_FALSE(ConnectSharedAnimTimer(Counter.Proc(), true));
    EXPECT_EQ(Counter.Runs, 0);
    EXPECT_FALSE(DisconnectSharedAnimTimer_ByObj(&Counter));
}

TEST(AnimClockConnection, SmoothingCoefficientFollowsIntervalAndFactor)
{
    TAnimClockScope Scope;
    SetSharedAnimInterval(16);
    // The remaining distance falls to one percent in 137.5 ms, so a 16 ms tick keeps 0.01^(16 /
    // 137.5) = 0.585 of it and covers 0.415.
    EXPECT_EQ(AnimSmoothingCoef, float(1 - std::exp(std::log(0.01) * 16 / 137.5)));
    EXPECT_NEAR(AnimSmoothingCoef, 0.4148, 1e-4);
    // A factor of 0 or less gives a coefficient of 1: the whole distance in one tick.
    for (int32_t Off : {0, -3}) {
        SetAnimSmoothingFactor(Off);
        EXPECT_EQ(AnimSmoothingCoef, 1.0f);
    }
    SetAnimSmoothingFactor(256);
    SetSharedAnimInterval(32); // the same distance in the same time
    // Interval and duration are both doubled, so the exponent equals that of 16 / 137.5.
    EXPECT_EQ(AnimSmoothingCoef, float(1 - std::exp(std::log(0.01) * 32 / 275.0)));

    HeadlessBackend()->SetDisplayFrequency(100);
    InitAnimClockConnection();
    // 1000 ms / 100 Hz = 10 ms.
    EXPECT_EQ(SharedAnimInterval, 10); // one refresh period
    HeadlessBackend()->SetDisplayFrequency(0);
}

TEST(AnimClockConnection, DecayFactorOfTheCurrentTick)
{
    TAnimClockScope Scope;
    std::vector<double> Factors;
    // The probe has to become a plain function pointer, so it cannot capture Factors; a static
    // pointer can be used without a capture.
    static std::vector<double>* Seen;
    Seen = &Factors;
    TObjProc Probe{[](void*) {
                       for (int32_t T : {0, 1, 160})
                           Seen->push_back(SharedAnimDecayFactor(T));
                       Seen->push_back(GetSharedAnimStep_Frames());
                   },
                   nullptr};
    ASSERT_TRUE(ConnectSharedAnimTimer(Probe, false));
    SetSharedAnimInterval(16);
    Scope.Clock.Tick(0);
    // A duration of 0 gives factor 0 even when no time has passed; the other durations have not
    // decayed at all, and the step counts as one frame.
    EXPECT_EQ(Factors, (std::vector<double>{0, 1, 1, 1}));
    Factors.clear();
    Scope.Clock.Tick(32);
    ASSERT_EQ(Factors.size(), 4u);
    EXPECT_EQ(Factors[0], 0);
    // 32 ms of a 160 ms duration is a fifth of it, so 0.01^0.2, about 0.398, is left. The same 32
    // ms make two frames of 16 ms.
    EXPECT_NEAR(Factors[2], std::pow(0.01, 0.2), 1e-12);
    EXPECT_EQ(Factors[3], 2);
}

TEST(AnimationSettings, LevelChangesReachTheMenusAndTheBusyCursor)
{
    std::vector<int32_t> Levels;
    FancyAnimationsLevelHook = [&](int32_t Level) { Levels.push_back(Level); };
    // The level is 2 beforehand, so the hook must stay silent here and report just the two real
    // changes.
    SetFancyAnimationsLevel(2); // unchanged
    SetFancyAnimationsLevel(3);
    SetFancyAnimationsLevel(0);
    EXPECT_EQ(Levels, (std::vector<int32_t>{3, 0}));

    TWindowToolsHooks Hooks;
    Hooks.HasSystemFont = [](const std::string&) { return true; };
    SetWindowToolsHooks(Hooks);
    // Installed after the other hooks are set, to show that it adds its own entry and keeps
    // HasSystemFont.
    InstallFancyAnimationLevelHook();
    ASSERT_TRUE(WindowToolsHooks().FancyAnimationLevel);
    EXPECT_EQ(WindowToolsHooks().FancyAnimationLevel(), 0);
    EXPECT_TRUE(WindowToolsHooks().HasSystemFont); // kept

    SetWindowToolsHooks({});
    // The hook refers to the local Levels, so it must be gone before this test returns.
    FancyAnimationsLevelHook = nullptr;
    FancyAnimationsLevel = 2;
}
