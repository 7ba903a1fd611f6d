#include "Units/gui/AnimClockConnection.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/WindowTools.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/FontCacheLibrary.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// A clock whose ticks move the headless backend's virtual clock: a tick stands for the
// milliseconds that passed since the one before.
class TVirtualAnimClock final : public TSharedAnimTimer {
public:
    int32_t ConnectAnswer = 1;
    std::vector<TObjProc> Connected;
    int32_t ClockInterval = 0;
    int32_t Releases = 0;
    int32_t OverflowResets = 0;

    void Tick(uint32_t Ms)
    {
        HeadlessBackend()->AdvanceClock(Ms);
        const uint32_t Now = HeadlessBackend()->TickCount();
        FStepMS = int32_t(Now - FLast);
        FLast = Now;
        FStepFrames = std::max(1, ClockInterval > 0 ? FStepMS / ClockInterval : 1);
        for (const TObjProc& P : std::vector<TObjProc>(Connected))
            P.Code(P.Object);
    }

    int32_t OverflowCount() override { return 0; }
    int32_t Step_Frames() override { return FStepFrames; }
    int32_t Step_MS() override { return FStepMS; }
    int32_t Interval() override { return ClockInterval; }
    void SetInterval(int32_t Milliseconds) override { ClockInterval = Milliseconds; }
    void Release() override { ++Releases; }
    void Restart() override {}
    void ResetOverflow() override { ++OverflowResets; }
    int32_t Connect(TObjProc Proc) override
    {
        if (ConnectAnswer != 0)
            Connected.push_back(Proc);
        return ConnectAnswer;
    }
    bool Disconnect(TObjProc Proc) override { return std::erase(Connected, Proc) > 0; }
    bool Disconnect_ByObj(void* Object) override
    {
        return std::erase_if(Connected, [&](const TObjProc& P) { return P.Object == Object; }) > 0;
    }
    int32_t SyncConnect(TObjProc) override { return 0; }
    bool SyncDisconnect(TObjProc) override { return false; }
    bool SyncDisconnect_ByObj(void*) override { return false; }

private:
    uint32_t FLast = HeadlessBackend()->TickCount();
    int32_t FStepMS = 0;
    int32_t FStepFrames = 1;
};

TVirtualAnimClock* AnimTestClock = nullptr;
int32_t AnimClockAcquires = 0;

// The font-cache library handing out the test clock, for one test; the connection lets go of
// it at the end.
class TAnimClockScope {
public:
    explicit TAnimClockScope(bool LibraryPresent = true)
        : FEntry(FontCacheEntries().AcquireSharedAnimTimer,
                 LibraryPresent ? +[]() -> TSharedAnimTimer* { ++AnimClockAcquires; return AnimTestClock; } : nullptr)
    {
        AnimTestClock = &Clock;
        AnimClockAcquires = 0;
    }
    ~TAnimClockScope()
    {
        DoneAnimClockConnection();
        AnimTestClock = nullptr;
        AnimSmoothingFactor = 128;
        SetSharedAnimInterval(16);
    }
    TVirtualAnimClock Clock;

private:
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> FEntry;
};

struct TAnimRunCounter {
    int32_t Runs = 0;
    static void Step(void* Self) { ++static_cast<TAnimRunCounter*>(Self)->Runs; }
    TObjProc Proc() { return {&TAnimRunCounter::Step, this}; }
};

} // namespace

TEST(AnimClockConnection, CallNowRunsOnceUnlessTheClockAnswers2)
{
    const struct {
        int32_t Answer;
        bool CallNow;
        int32_t RunsAtOnce;
        bool Connected;
    } Cases[] = {{1, true, 1, true}, {2, true, 0, true}, {0, true, 1, false}, {1, false, 0, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Answer * 10 + C.CallNow);
        TAnimClockScope Scope;
        Scope.Clock.ConnectAnswer = C.Answer;
        TAnimRunCounter Counter;
        EXPECT_EQ(ConnectSharedAnimTimer(Counter.Proc(), C.CallNow), C.Connected);
        EXPECT_EQ(Counter.Runs, C.RunsAtOnce);
        EXPECT_EQ(AnimClockAcquires, 1);
        Scope.Clock.Tick(16);
        EXPECT_EQ(Counter.Runs, C.RunsAtOnce + (C.Connected ? 1 : 0));
    }
}

TEST(AnimClockConnection, DisconnectingFirstAcquiresNothing)
{
    TAnimClockScope Scope;
    TAnimRunCounter A, B;
    EXPECT_FALSE(DisconnectSharedAnimTimer(A.Proc()));
    EXPECT_FALSE(DisconnectSharedAnimTimer_ByObj(&A));
    ResetSharedAnimOverflow();
    SetSharedAnimInterval(20);
    EXPECT_EQ(AnimClockAcquires, 0);
    EXPECT_EQ(SharedAnimInterval, 20);
    EXPECT_EQ(Scope.Clock.ClockInterval, 0); // not handed over on acquiring either

    ASSERT_TRUE(ConnectSharedAnimTimer(A.Proc(), false));
    EXPECT_EQ(Scope.Clock.ClockInterval, 0);
    EXPECT_FALSE(DisconnectSharedAnimTimer(B.Proc()));
    ResetSharedAnimOverflow();
    EXPECT_EQ(Scope.Clock.OverflowResets, 1);
    SetSharedAnimInterval(16);
    EXPECT_EQ(Scope.Clock.ClockInterval, 16);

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
    DoneAnimClockConnection();
    EXPECT_EQ(Scope.Clock.Releases, 1);
}

TEST(AnimClockConnection, WithoutTheLibraryNothingAnimates)
{
    TAnimClockScope Scope(false);
    TAnimRunCounter Counter;
    EXPECT_FALSE(ConnectSharedAnimTimer(Counter.Proc(), true));
    EXPECT_EQ(Counter.Runs, 0);
    EXPECT_FALSE(DisconnectSharedAnimTimer_ByObj(&Counter));
}

TEST(AnimClockConnection, SmoothingCoefficientFollowsIntervalAndFactor)
{
    TAnimClockScope Scope;
    SetSharedAnimInterval(16);
    EXPECT_EQ(AnimSmoothingCoef, float(1 - std::exp(std::log(0.01) * 16 / 137.5)));
    EXPECT_NEAR(AnimSmoothingCoef, 0.4148, 1e-4);
    for (int32_t Off : {0, -3}) {
        SetAnimSmoothingFactor(Off);
        EXPECT_EQ(AnimSmoothingCoef, 1.0f);
    }
    SetAnimSmoothingFactor(256);
    SetSharedAnimInterval(32); // the same distance in the same time
    EXPECT_EQ(AnimSmoothingCoef, float(1 - std::exp(std::log(0.01) * 32 / 275.0)));

    HeadlessBackend()->SetDisplayFrequency(100);
    InitAnimClockConnection();
    EXPECT_EQ(SharedAnimInterval, 10); // one refresh period
    HeadlessBackend()->SetDisplayFrequency(0);
}

TEST(AnimClockConnection, DecayFactorOfTheCurrentTick)
{
    TAnimClockScope Scope;
    std::vector<double> Factors;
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
    EXPECT_EQ(Factors, (std::vector<double>{0, 1, 1, 1}));
    Factors.clear();
    Scope.Clock.Tick(32);
    ASSERT_EQ(Factors.size(), 4u);
    EXPECT_EQ(Factors[0], 0);
    EXPECT_NEAR(Factors[2], std::pow(0.01, 0.2), 1e-12);
    EXPECT_EQ(Factors[3], 2);
}

TEST(AnimationSettings, LevelChangesReachTheMenusAndTheBusyCursor)
{
    std::vector<int32_t> Levels;
    FancyAnimationsLevelHook = [&](int32_t Level) { Levels.push_back(Level); };
    SetFancyAnimationsLevel(2); // unchanged
    SetFancyAnimationsLevel(3);
    SetFancyAnimationsLevel(0);
    EXPECT_EQ(Levels, (std::vector<int32_t>{3, 0}));

    TWindowToolsHooks Hooks;
    Hooks.HasSystemFont = [](const std::string&) { return true; };
    SetWindowToolsHooks(Hooks);
    InstallFancyAnimationLevelHook();
    ASSERT_TRUE(WindowToolsHooks().FancyAnimationLevel);
    EXPECT_EQ(WindowToolsHooks().FancyAnimationLevel(), 0);
    EXPECT_TRUE(WindowToolsHooks().HasSystemFont); // kept

    SetWindowToolsHooks({});
    FancyAnimationsLevelHook = nullptr;
    FancyAnimationsLevel = 2;
}
