/*
 * Checks how a wheel's ruler marks are made, shaped and sorted, and how they turn into pause
 * steps. A mark has a position NormVal, 0 to 1 across the range, and a Size whose sign tells big
 * marks (negative) from small ones. SetRulerSteps replaces the whole ruler, and with the pause
 * options set it also rewrites the pause list, so the order of SetOptions and SetRulerSteps
 * matters.
 */
#include "Units/controls/CommonQuickControls_BaseVectorWheel.h"

#include <gtest/gtest.h>

#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorWheelProbe.h"

namespace {

// Returns the positions in the ruler of the big marks, known by their negative Size.
std::vector<int32_t> BigMarks(const std::vector<TRulerStep>& Steps)
{
    std::vector<int32_t> R;
    for (size_t i = 0; i < Steps.size(); ++i)
        if (Steps[i].Size < 0)
            R.push_back(int32_t(i));
    return R;
}

} // namespace

TEST(BaseVectorWheel, EvenRulersHaveTheirCountsOfBigAndSmallMarks)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetRulerSteps(8, 4, 0);
    // 8 big steps of 4 small ones make 32 intervals and so 33 marks, with a big one at every
    // fourth index and at both ends.
    ASSERT_EQ(W.RulerSteps.size(), 33u);
    for (size_t i = 0; i < 33; ++i) {
        EXPECT_EQ(W.RulerSteps[i].NormVal, float(i / 32.0)) << i;
        EXPECT_EQ(W.RulerSteps[i].Size, i % 4 == 0 ? -1.0f : 1.0f) << i;
    }
    const struct {
        int32_t Big, Small;
        size_t Count;
        size_t BigCount;
    } Cases[] = {{0, 5, 6, 0}, {3, 0, 4, 4}, {1, 1, 2, 2}, {0, 0, 0, 0}, {-2, -1, 0, 0}};
    // A single count of zero still divides the range by the other: 0 and 5 give 6 small marks, 3
    // and 0 give 4 big ones. When neither is positive the ruler is empty.
    for (const auto& C : Cases) {
        W.SetRulerSteps(C.Big, C.Small, 0);
        EXPECT_EQ(W.RulerSteps.size(), C.Count) << C.Big << "/" << C.Small;
        EXPECT_EQ(BigMarks(W.RulerSteps).size(), C.BigCount) << C.Big << "/" << C.Small;
    }
    // The published counts rebuild the ruler without flags.
    W.SetRulerBigSteps(2);
    W.SetRulerSmallSteps(3);
    // 2 x 3 intervals give 7 marks, with the big ones three apart.
    EXPECT_EQ(W.RulerSteps.size(), 7u);
    EXPECT_EQ(BigMarks(W.RulerSteps), (std::vector<int32_t>{0, 3, 6}));
}

TEST(BaseVectorWheel, RaisedAndCenteredFlagsShapeTheLengths)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    const struct {
        TVectorRulerFlags Flags;
        float First, Middle, Last, Second;
    } Cases[] = {
        {VRF_Raised, -0.1f, -0.55f, -1.0f, 0.128125f},
        {VRF_Centered, -1.0f, -0.1f, -1.0f, 0.94375f},
        {VRF_Raised | VRF_Centered, -0.1f, -0.055f, -1.0f, 0.128125f * 0.94375f},
    };
    // Raised lengths grow from 0.1 to 1 along the ruler: mark 1 of 32 has 0.1 + 0.9 / 32 =
    // 0.128125. Centered ones shrink to 0.1 in the middle: 0.1 + 0.9 x 30 / 32 = 0.94375. With
    // both flags the two factors are multiplied. The sign still only tells big from small.
    for (const auto& C : Cases) {
        W.SetRulerSteps(8, 4, C.Flags);
        EXPECT_FLOAT_EQ(W.RulerSteps[0].Size, C.First) << int(C.Flags);
        EXPECT_FLOAT_EQ(W.RulerSteps[1].Size, C.Second) << int(C.Flags);
        EXPECT_FLOAT_EQ(W.RulerSteps[16].Size, C.Middle) << int(C.Flags);
        EXPECT_FLOAT_EQ(W.RulerSteps[32].Size, C.Last) << int(C.Flags);
    }
}

TEST(BaseVectorWheel, MarksBecomePauseStepsSnappedToTheirValues)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetOptions(W.Options() | wwRulerPauses);
    W.SetRulerSteps(8, 4, 0);
    // The eighths of 0..100 are rounded with halves going to the even number: 12.5 gives 12, 37.5
    // gives 38. The ends are no pauses, as the knob stops there anyway.
    EXPECT_EQ(W.PauseStepList(), (std::vector<int32_t>{12, 25, 38, 50, 62, 75, 88}));
    const int32_t Snapped[] = {0, 12, 25, 38, 50, 62, 75, 88, 100};
    // A big mark moves to the rounded value, so that it is drawn exactly where the knob pauses:
    // the first one goes from 0.125 to 0.12.
    for (int32_t k = 0; k <= 8; ++k)
        EXPECT_FLOAT_EQ(W.RulerSteps[size_t(4 * k)].NormVal, Snapped[k] / 100.0f) << k;
    EXPECT_EQ(W.RulerSteps[1].NormVal, float(1 / 32.0)); // small marks stay put

    W.SetOptions(W.Options() | wwRulerPauses_Small); // wins over the big marks alone
    W.SetRulerSteps(8, 4, 0);
    const std::vector<int32_t>& P = W.PauseStepList();
    // 33 marks without the two ends. The first is 3.125 rounded to 3, the last 96.875 rounded to
    // 97.
    ASSERT_EQ(P.size(), 31u);
    EXPECT_EQ(P.front(), 3);
    EXPECT_EQ(P.back(), 97);
    EXPECT_EQ(W.RulerSteps[1].NormVal, 0.03f);

    // An endless knob stops at its minimum too; the end of the turn is the minimum again.
    W.SetOptions((W.Options() & ~wwRulerPauses_Small) | wwEndless);
    W.SetRulerSteps(4, 1, 0);
    // The numbers fit a turn of 101 values, 0 to 100 and then 0 again: 0.75 x 101 = 75.75 gives
    // 76, not 75.
    EXPECT_EQ(W.PauseStepList(), (std::vector<int32_t>{0, 25, 50, 76}));

    W.SetOptions(W.Options() & ~(wwRulerPauses | wwEndless));
    W.SetRulerSteps(0, 0, 0);
    W.SetRulerSteps(std::vector<int32_t>{10, 90}, -1);
    EXPECT_EQ(W.PauseStepList(), (std::vector<int32_t>{0, 25, 50, 76})) << "marks without the option leave the pauses";
    // The explicit call takes over the marks even though the option is off.
    W.RulerStepsToPauseSteps(0);
    EXPECT_EQ(W.PauseStepList(), (std::vector<int32_t>{10, 90}));
}

TEST(BaseVectorWheel, AddedMarksKeepTheRulerSorted)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetRulerSteps(std::vector<int32_t>{0, 50, 100}, 1);
    // A mark already stands at 50, so it gets the new size and the count stays 3.
    W.AddRulerStepAt(50, -0.5f);
    ASSERT_EQ(W.RulerSteps.size(), 3u);
    EXPECT_EQ(W.RulerSteps[1].Size, -0.5f);
    W.AddRulerStepAt(20, 0.25f);
    W.AddRulerStepAt(200, 0.75f);
    ASSERT_EQ(W.RulerSteps.size(), 5u);
    EXPECT_EQ(W.RulerSteps[1].NormVal, 0.2f);
    EXPECT_EQ(W.RulerSteps[1].Size, 0.25f);
    // 200 lies beyond the maximum of 100 and is kept as 2.0, not clamped, so it sorts last.
    EXPECT_EQ(W.RulerSteps[4].NormVal, 2.0f);
}

TEST(BaseVectorWheel, TheRailFollowsTheParentsBackground)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetVectorOptions(vwAutoRailColor);
    // The host is the wheel's parent. Changing its colour alone must move the rail, with no call
    // on the wheel.
    Kit.Host().SetColor(TColor(0xFFFFFF));
    EXPECT_EQ(uint32_t(W.RailColor()) & 0xFFFFFF, 0xF8F8F8u);
    Kit.Host().SetColor(TColor(0x000000));
    EXPECT_EQ(uint32_t(W.RailColor()) & 0xFFFFFF, 0u);
    W.SetVectorOptions(0);
    Kit.Host().SetColor(TColor(0xFFFFFF));
    EXPECT_EQ(uint32_t(W.RailColor()) & 0xFFFFFF, 0u) << "without the option the rail stays";
}
