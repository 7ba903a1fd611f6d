/*
 * Checks how a drag thumbnail is sized, placed, tilted and hidden on a headless desktop. A test
 * opens a TDragThumbScope, creates the form, moves the pointer with SetCursorPos and lets time
 * pass with Scope.Run, then reads the form's fields. Done only starts the ending: the form frees
 * itself as time runs on, so each test runs the clock once more before its scope closes.
 */
#include "Units/gui/DragThumb.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Units/gui/tests/DragThumbScope.h"

namespace dragthumb_test {

// Frees itself at the end of its hide; Watch says when.
struct TWatchedThumb {
    // Through Reference the form writes null into Thumb when it goes, so a test can tell a freed
    // form from a live one without touching it. The struct has to stay at one address meanwhile.
    explicit TWatchedThumb(int32_t W, int32_t H, TPoint At = {380, 290})
    {
        Thumb = new TDragThumbForm(nullptr);
        Thumb->Init(At.X, At.Y, *ThumbTestPicture(W, H));
        Thumb->Reference = &Thumb;
    }
    // Done clears the reference: the watch is set again after it.
    void Done(bool Accepted)
    {
        // The pointer is saved first because Done nulls Thumb through the reference. Setting both
        // again makes the later free visible too, and lets a test call Done a second time while
        // the form lives.
        TDragThumbForm* Kept = Thumb;
        Kept->Done(Accepted);
        EXPECT_EQ(Thumb, nullptr);
        Thumb = Kept;
        Kept->Reference = &Thumb;
    }
    TDragThumbForm* Thumb;
};

int32_t WidthOf(const TRect& R) { return R.Right - R.Left; }
int32_t HeightOf(const TRect& R) { return R.Bottom - R.Top; }

TEST(DragThumb, LargePicturesShrinkIntoTheBoxUnlessTheZoomModeKeepsTheirSize)
{
    struct TCase {
        int32_t ZoomMode, W, H; // the picture without its border
        float TargetZoom;
        int32_t ShownW, ShownH;
    };
    // TargetZoom 0.5 gives full size. With its border 558 x 98 becomes 560 x 100; mode 0 halves
    // that to 280 x 50, so the target is 0.25. The tall 100 x 300 is brought down to 140 high, and
    // its width to 100 * 140 / 300 = 46.7, shown as 47.
    for (const TCase& C : {TCase{0, 558, 98, 0.25f, 280, 50}, TCase{2, 558, 98, 0.5f, 560, 100},
                           TCase{0, 198, 98, 0.5f, 200, 100}, TCase{0, 98, 298, 0.5f * 140 / 300, 47, 140}}) {
        SCOPED_TRACE(testing::Message() << C.ZoomMode << " " << C.W << " x " << C.H);
        TDragThumbScope Scope;
        ThumbZoomMode = C.ZoomMode;
        TWatchedThumb Watched(C.W, C.H);
        TDragThumbForm& Thumb = *Watched.Thumb;
        EXPECT_EQ(Thumb.ThumbDIB.Width(), C.W + 2);
        EXPECT_EQ(Thumb.ThumbDIB.Height(), C.H + 2);
        EXPECT_EQ(Thumb.ThumbDIB.ReadPixel(0, 0) >> 24, 0u); // the border
        EXPECT_FLOAT_EQ(Thumb.TargetZoom, C.TargetZoom);
        Scope.Run(6000);
        EXPECT_EQ(WidthOf(Thumb.Pos()), C.ShownW);
        EXPECT_EQ(HeightOf(Thumb.Pos()), C.ShownH);
        // The top edge hangs 40 pixels below the pointer, which is a quarter of the way across.
        EXPECT_EQ(Thumb.Pos().Top, 300 + 40);
        // A quarter of 47 is 11.75 while the window sits on whole pixels, hence the tolerance.
        EXPECT_NEAR(Thumb.Pos().Left + C.ShownW / 4.0, 400, 1);
        Watched.Done(true);
        Scope.Run(1000);
        EXPECT_EQ(Watched.Thumb, nullptr);
    }
}

TEST(DragThumb, WithoutTheShowAnimationItIsFullyShownFromTheFirstFrameAndHidesTheSame)
{
    for (const bool NoShowAnim : {false, true}) {
        SCOPED_TRACE(NoShowAnim);
        TDragThumbScope Scope;
        ThumbNoShowAnim = NoShowAnim;
        TWatchedThumb Watched(100, 80);
        TDragThumbForm& Thumb = *Watched.Thumb;
        const auto Shown = HeadlessBackend()->Shown(Thumb.Handle());
        ASSERT_TRUE(Shown);
        // The middle of the picture as the first frame showed it.
        const uint32_t Middle = Shown->Pixels[size_t(Shown->Height / 2 * Shown->Width + Shown->Width / 2)];
        // AnimStep falls from 1, hidden, to 0, fully shown; without the animation the first frame
        // already has an opaque middle pixel.
        if (NoShowAnim) {
            EXPECT_EQ(Thumb.AnimStep, 0);
            EXPECT_EQ(Middle >> 24, 255u);
            EXPECT_GE(Shown->Alpha, 204);
        } else {
            EXPECT_GT(Thumb.AnimStep, 0.99f);
        }
        Scope.Run(400);
        EXPECT_EQ(Thumb.AnimStep, 0);
        Watched.Done(true);
        int32_t Ms = 0;
        // Counts the hide in ticks of 16 ms until the watch goes null; the 2000 ms bound ends the
        // loop if the form stays. The check then allows two ticks either way, 368 to 432.
        for (; Watched.Thumb && Ms < 2000; Ms += 16)
            Scope.Run(16);
        EXPECT_NEAR(Ms, 400, 32);
    }
}

TEST(DragThumb, TiltsWithTheLagOfItsMotionOnlyAboveLevelOne)
{
    for (const int32_t Level : {0, 1, 2}) {
        SCOPED_TRACE(Level);
        TDragThumbScope Scope;
        FancyAnimationsLevel = Level;
        TWatchedThumb Watched(100, 60);
        TDragThumbForm& Thumb = *Watched.Thumb;
        float Tilted = 0;
        for (int32_t Step = 0; Step < 20; ++Step) {
            HeadlessBackend()->SetCursorPos({400 + 24 * Step, 300});
            Scope.Run(16);
            // Clockwise angles are negative, so the minimum keeps the strongest tilt of the whole
            // move.
            Tilted = std::min(Tilted, Thumb.Angle);
            if (Level <= 1) {
                ASSERT_EQ(Thumb.Angle, 0);
                ASSERT_NEAR(Thumb.DestQuad[0].Y, Thumb.DestQuad[1].Y, 1e-9);
            }
        }
        // Moving right, the lagging picture turns clockwise.
        if (Level > 1) {
            EXPECT_LT(Tilted, -0.1f);
        }
        Watched.Done(true);
        Scope.Run(1000);
    }
}

// Where the picture heads at the end: 36 pixels up when accepted, however often the rise was
// asked for, 48 down and tilting up when refused; scaled with the main display.
TEST(DragThumb, TheEndOffsetDependsOnTheDropAlone)
{
    struct TCase {
        uint32_t Ppi;
        bool Predicted, Accepted;
        double Moved;
        TLAnimMode Mode;
    };
    // At 144 ppi the rise is 36 * 144 / 96 = 54. A refusal after a predicted acceptance still ends
    // 48 below the start, so the 36 already risen are taken back as well: a move of 84.
    for (const TCase& C : {TCase{96, false, true, -36, LAM_PerspDown}, TCase{96, true, true, -36, LAM_PerspDown},
                           TCase{96, true, false, 48, LAM_PerspUp}, TCase{96, false, false, 48, LAM_PerspUp},
                           TCase{144, true, true, -54, LAM_PerspDown}}) {
        SCOPED_TRACE(testing::Message() << C.Ppi << " " << C.Predicted << " " << C.Accepted);
        TDragThumbScope Scope(C.Ppi);
        TWatchedThumb Watched(100, 60);
        TDragThumbForm& Thumb = *Watched.Thumb;
        Scope.Run(500);
        const double Before = Thumb.TargetCenter.Y;
        if (C.Predicted) {
            Thumb.PredictAccepted();
            Scope.Run(800); // the hide is over, but the thumbnail waits for the end of the drag
            ASSERT_NE(Watched.Thumb, nullptr);
            EXPECT_EQ(Thumb.AnimStep, 1);
        }
        // From here to the second end the clock stands still, which keeps a predicted thumbnail
        // alive for the checks.
        Watched.Done(C.Accepted);
        EXPECT_EQ(Thumb.TargetCenter.Y - Before, C.Moved);
        EXPECT_EQ(Thumb.AnimMode, C.Mode);

        // A second end changes nothing, and the pointer is no longer followed.
        Watched.Done(!C.Accepted);
        EXPECT_EQ(Thumb.TargetCenter.Y - Before, C.Moved);
        EXPECT_EQ(Thumb.AnimMode, C.Mode);
        if (!C.Predicted) { // a predicted thumbnail goes at the next tick
            // 32 ms is well short of the hide, so the form can still be read afterwards.
            HeadlessBackend()->SetCursorPos({700, 100});
            Scope.Run(32);
            EXPECT_EQ(Thumb.TargetCenter.Y - Before, C.Moved);
        }
        Scope.Run(1000);
        EXPECT_EQ(Watched.Thumb, nullptr);
    }
}

TEST(DragThumb, WithOnAnimThePictureIgnoresThePointer)
{
    TDragThumbScope Scope;
    TWatchedThumb Watched(100, 60);
    TDragThumbForm& Thumb = *Watched.Thumb;
    int32_t Calls = 0;
    Thumb.OnAnim = [&](TObject& Sender) {
        ++Calls;
        static_cast<TDragThumbForm&>(Sender).TargetCenter = {800, 600};
    };
    for (int32_t Step = 0; Step < 200; ++Step) {
        HeadlessBackend()->SetCursorPos({100 + Step, 100 + 2 * Step});
        Scope.Run(16);
    }
    EXPECT_EQ(Calls, 200);
    // 100 x 60 plus the border is 102 x 62, so the edges lie 51 and 31 pixels from the centre that
    // the handler set.
    EXPECT_EQ(Thumb.Pos(), (TRect{800 - 51, 600 - 31, 800 + 51, 600 + 31}));
    Watched.Done(false);
    Scope.Run(1000);
}

TEST(DragThumb, AnImageListPictureIsTheClampedIndexWithABorder)
{
    TDragThumbScope Scope;
    TImageList Images(nullptr, 4, 3);
    Images.Add(std::vector<uint32_t>(12, 0xFF102030));
    Images.Add(std::vector<uint32_t>(12, 0xFF405060));
    // The list holds two images, so -3 is taken as 0 and 7 as 1.
    for (const int32_t Index : {-3, 1, 7}) {
        SCOPED_TRACE(Index);
        auto* Thumb = new TDragThumbForm(nullptr);
        Thumb->Init(10, 10, Images, Index);
        ASSERT_EQ(Thumb->ThumbDIB.Width(), 6);
        ASSERT_EQ(Thumb->ThumbDIB.Height(), 5);
        EXPECT_EQ(Thumb->ThumbDIB.BitCount(), 32);
        EXPECT_EQ(Thumb->ThumbDIB.ReadPixel(0, 2), 0u);
        EXPECT_EQ(Thumb->ThumbDIB.ReadPixel(3, 2), Index <= 0 ? 0xFF102030u : 0xFF405060u);
        Thumb->Done(false);
        Scope.Run(1000);
    }
}

} // namespace dragthumb_test
