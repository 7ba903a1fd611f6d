// The picker's motion: its curves, the pulse at the song's tempo, the glide toward the laid-out
// places, and the glow's position across a tile.
#include "Units/host/engine/PlugListAnimation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the picker's motion as plain arithmetic: curves and speeds are compared at chosen times,
// and StepPlugItems is run on hand-made tiles whose positions and fades are then read back. Tiles
// keep their state between steps, so later checks in a test build on the earlier ones. This helper
// makes a tile already at rest in its laid-out place, so only what a test changes sets it in
// motion.
std::unique_ptr<TPlugItem> Tile(float OrigX, float OrigY, int32_t W = 40, int32_t H = 30)
{
    auto I = std::make_unique<TPlugItem>();
    I->Bitmap = std::make_unique<TDIB>(W, H, 32, true);
    I->OrigCenterX = I->MCenterX = OrigX;
    I->OrigCenterY = I->MCenterY = OrigY;
    return I;
}

} // namespace

TEST(PlugListAnimation, TheCurvesRunFromTheirStartToTheirEnd)
{
    // The opening has settled at 1 by 334 ms, while the closing spread starts at 1 and is still
    // growing at 450 ms.
    struct TCase {
        float Ms, Open, CloseSpread;
    } Cases[] = {{0, 0, 1}, {167, 0.9100f, 3.7135f}, {333, 0.99995f, 4.9639f}, {334, 1, 4.9689f},
                 {450, 1, 5.4170f}};
    for (const TCase& C : Cases) {
        EXPECT_NEAR(PickerOpenCurve(C.Ms), C.Open, 0.001f) << C.Ms;
        EXPECT_NEAR(PickerCloseSpread(C.Ms), C.CloseSpread, 0.002f) << C.Ms;
    }
    EXPECT_FLOAT_EQ(PickerOpenCurve(-5), 0);
    EXPECT_FLOAT_EQ(PickerOpenCurve(2000), 1);
}

TEST(PlugListAnimation, ThePulseKeepsTheTempoBetween80And160)
{
    // Tempos outside the range are doubled or halved into it: 70 counts as 140 and 200 as 100.
    EXPECT_FLOAT_EQ(PickerPulseSpeed(70), PickerPulseSpeed(140));
    EXPECT_FLOAT_EQ(PickerPulseSpeed(200), PickerPulseSpeed(100));
    EXPECT_FLOAT_EQ(PickerPulseSpeed(80), PickerPulseSpeed(160));
    // At 120 the speed is 0.004 per ms, so a rise from 0 to 1 takes 250 ms, half a beat.
    EXPECT_FLOAT_EQ(PickerPulseSpeed(120), 120.f / 30000);
}

TEST(PlugListAnimation, TheGlideFollowsTheSmoothingFactorAndJumpsWithoutIt)
{
    struct TCase {
        int32_t Level, Factor;
        // A speed of 0 leaves none of the distance, which is a jump; levels below 2 and factors of
        // 0 or less give it.
        float Speed;
    } Jumps[] = {{0, 128, 0}, {1, 128, 0}, {2, 0, 0}, {3, -5, 0}};
    for (const TCase& C : Jumps)
        EXPECT_EQ(PickerItemMSpeed(16, C.Level, C.Factor), C.Speed) << C.Level << " " << C.Factor;
    // 1 % of the distance is left after 300 ms at the default factor, after 600 ms at twice it.
    EXPECT_NEAR(std::pow(PickerItemMSpeed(10, 2, 128), 30.f), 0.01f, 1e-4f);
    EXPECT_NEAR(std::pow(PickerItemMSpeed(10, 2, 256), 60.f), 0.01f, 1e-4f);
    EXPECT_NEAR(std::pow(PickerItemMSpeed(10, 2, 64), 15.f), 0.01f, 1e-4f);
}

TEST(PlugListAnimation, TheHoveredTilePulsesAndBouncesWhileTheOthersSinkBack)
{
    TPlugItems Items;
    Items.push_back(Tile(100, 100));
    Items.push_back(Tile(200, 100));
    Items[1]->AnimPos = 0.5f;
    TPlugListAnimStep S;
    S.PulseSpeed = PickerPulseSpeed(150); // 0.005 per ms
    S.Hovered = 0;
    S.TickMS = 100;
    StepPlugItems(Items, S);
    EXPECT_NEAR(Items[0]->AnimPos, 0.5f, 1e-5f);
    EXPECT_NEAR(Items[0]->AnimOfs, 0.5f, 1e-5f);
    EXPECT_NEAR(Items[0]->FadePos, 0.4f, 1e-5f);
    // A tile that is not hovered sinks by 0.002 per ms: 0.5 - 100 * 0.002 = 0.3.
    EXPECT_NEAR(Items[1]->AnimPos, 0.3f, 1e-5f);
    EXPECT_EQ(Items[1]->FadePos, 0);
    S.TickMS = 150; // past 1: back down from the top
    StepPlugItems(Items, S);
    // 0.5 + 150 * 0.005 = 1.25 is reflected at 1, which gives 0.75 and a negative step.
    EXPECT_NEAR(Items[0]->AnimPos, 0.75f, 1e-5f);
    EXPECT_LT(Items[0]->AnimStep, 0);
    EXPECT_EQ(Items[1]->AnimPos, 0);
    EXPECT_EQ(Items[1]->AnimOfs, 0);
    S.DragArmed = true;
    StepPlugItems(Items, S);
    // Sinking for 150 ms would leave 0.45, so an armed drag must drop the pulse to 0 at once.
    EXPECT_EQ(Items[0]->AnimPos, 0);
}

TEST(PlugListAnimation, TilesGlideOutOfTheCentreAndHiddenOnesSinkAndFade)
{
    TPlugItems Items;
    Items.push_back(Tile(100, 200));
    Items.push_back(Tile(300, 200));
    Items[1]->Visible = false;
    Items[1]->AnimAlpha = 1;
    Items[0]->MCenterX = 0;
    TPlugListAnimStep S;
    S.ItemMSpeed = 0.5f;
    S.Frames = 2;
    S.Spread = 0.5f;
    S.AnimCenterX = 500;
    StepPlugItems(Items, S);
    // Two frames at 0.5 leave 0.25 of the 100 points: 100 - 25 = 75.
    EXPECT_FLOAT_EQ(Items[0]->MCenterX, 75);                 // a quarter of the way left
    EXPECT_FLOAT_EQ(Items[0]->CenterX, 500 + (75 - 500) * 0.5f); // half out of the centre
    // The centre is 287.5 and the tile is 40 wide, so the left edge at 267.5 is rounded to 268.
    EXPECT_EQ(Items[0]->ZoneR, (TRect{268, 185, 308, 215}));
    // The target is 200 + 24 = 224, and a quarter of the 24 points is left: 224 - 6 = 218.
    EXPECT_FLOAT_EQ(Items[1]->MCenterY, 218);  // toward 24 points lower
    EXPECT_FLOAT_EQ(Items[1]->AnimAlpha, 0.25f);
    EXPECT_LT(Items[1]->ZoneR.Right, 0); // far away, empty
    EXPECT_EQ(Items[1]->ZoneR.Right, Items[1]->ZoneR.Left);
    // A speed of 0 makes the tiles jump, so the target values can be checked after a single step.
    S.ItemMSpeed = 0;
    Items[0]->Filtered = true;
    StepPlugItems(Items, S);
    EXPECT_FLOAT_EQ(Items[0]->AnimAlpha, 0.15f);
    EXPECT_FLOAT_EQ(Items[0]->MCenterX, 100);
}

TEST(PlugListAnimation, TheGlowStaysNearTheTilesMiddle)
{
    EXPECT_FLOAT_EQ(PickerGlowPos(0, false), 0.45f);
    EXPECT_FLOAT_EQ(PickerGlowPos(1, false), 0.55f);
    // Positions past 1 are held at the end of the range.
    EXPECT_FLOAT_EQ(PickerGlowPos(2, false), 0.55f);
    // With true the range is half as wide around the same middle, 0.475 to 0.525.
    EXPECT_FLOAT_EQ(PickerGlowPos(0, true), 0.475f);
    EXPECT_FLOAT_EQ(PickerGlowPos(0.5f, true), 0.5f);
}
