/*
 * Checks the one shared timer that repeats a movement by calling a method of an object. A later
 * start replaces the method connected before, and the two selective stops act only when the
 * object, or the exact method on it, is the one connected, and return whether it was. TMover
 * counts its calls while the kit's clock is stepped in tens of milliseconds.
 */
#include "Units/controls/Slider_ContinuousMove.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"

namespace {

struct TMover {
    int32_t Ticks = 0;
    int32_t Other = 0;
    int32_t SpeedUpTo = 0; // the interval the first tick switches to; 0 keeps it
    void Tick()
    {
        // Ticks must be counted on every call, so the increment stands before the test of
        // SpeedUpTo.
        if (++Ticks == 1 && SpeedUpTo)
            ContinuousMoveTimer()->SetInterval(SpeedUpTo);
    }
    void OtherTick() { ++Other; }
};

} // namespace

TEST(ContinuousMoveTimer, ALaterStartTakesTheMovementOver)
{
    TControlKit Kit;
    TMover A, B;
    EXPECT_FALSE(StopContinuousMoveTimerOf(&A)); // no timer yet
    EXPECT_FALSE(StopContinuousMoveTimerFor(MoveEventOf<&TMover::Tick>(A)));
    EXPECT_EQ(ContinuousMoveTimer(), nullptr);

    StartContinuousMoveTimer(30, MoveEventOf<&TMover::Tick>(A));
    ASSERT_NE(ContinuousMoveTimer(), nullptr);
    EXPECT_TRUE(ContinuousMoveTimer()->NoOverflow());
    // An interval of 30 fits three times into 100 ms: at 30, 60 and 90.
    Kit.Step(100, 10);
    EXPECT_EQ(A.Ticks, 3);

    StartContinuousMoveTimer(30, MoveEventOf<&TMover::Tick>(B));
    Kit.Step(60, 10);
    EXPECT_EQ(A.Ticks, 3);
    EXPECT_EQ(B.Ticks, 2);
    // A lost the timer to B, so stopping A must fail and leave B running, as its third tick shows.
    EXPECT_FALSE(StopContinuousMoveTimerFor(MoveEventOf<&TMover::Tick>(A)));
    EXPECT_FALSE(StopContinuousMoveTimerOf(&A));
    EXPECT_FALSE(StopContinuousMoveTimerFor(MoveEventOf<&TMover::OtherTick>(B))); // the same object, other code
    Kit.Step(30, 10);
    EXPECT_EQ(B.Ticks, 3);

    EXPECT_TRUE(StopContinuousMoveTimerOf(&B));
    Kit.Step(100, 10);
    EXPECT_EQ(B.Ticks, 3);
    StartContinuousMoveTimer(30, MoveEventOf<&TMover::OtherTick>(B));
    Kit.Step(30, 10);
    EXPECT_EQ(B.Other, 1);
    EXPECT_TRUE(StopContinuousMoveTimerFor(MoveEventOf<&TMover::OtherTick>(B)));
    StartContinuousMoveTimer(30, MoveEventOf<&TMover::Tick>(A));
    StopContinuousMoveTimer();
    Kit.Step(100, 10);
    EXPECT_EQ(A.Ticks, 3);
}

TEST(ContinuousMoveTimer, AnIntervalSetInATickHolds)
{
    TControlKit Kit;
    TMover Arrow{.SpeedUpTo = 30}; // a held arrow repeats slowly once, then fast
    StartContinuousMoveTimer(240, MoveEventOf<&TMover::Tick>(Arrow));
    Kit.Step(230, 10);
    EXPECT_EQ(Arrow.Ticks, 0);
    Kit.Step(10, 10);
    EXPECT_EQ(Arrow.Ticks, 1);
    EXPECT_EQ(ContinuousMoveTimer()->Interval(), 30);
    // At the new interval 90 ms bring three more ticks; at 240 they would bring none.
    Kit.Step(90, 10);
    EXPECT_EQ(Arrow.Ticks, 4);
}
