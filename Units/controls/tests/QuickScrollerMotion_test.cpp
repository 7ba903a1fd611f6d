// The scroller's motion and input: smoothing, the throw, the elastic ends, drags and pans, the
// wheel, the keys and the held arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Units/controls/QuickScroller.h"
#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/GlyphCursors.h"
#include "platform/vcl/Mouse.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/TimerQueues.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

namespace {

// Places probe scrollers in a headless control kit, feeds them mouse, touch, wheel, key and
// transport input, and advances a simulated clock by hand, so motion is checked tick by tick.
// Position() is where the bar has been told to go, while GetSmoothedPosition() is what it shows,
// and the two differ during a glide or in an elastic zone. A gesture ends in a release, which can
// start a throw or a spring back. The probe's change list and release counter show how often the
// bar reported, and the fixture's helpers tell a throw from a glide.
constexpr TRect MotionBar{10, 10, 210, 30}; // 200 x 20

class QuickScrollerMotion : public ::testing::Test {
protected:
    TScrollerProbe& Place(TNumBarOptions Options = nbSlideKnob, TRect Bounds = MotionBar,
                          TTrackBarOrientation Orientation = trHorizontal)
    {
        return Kit.Place<TScrollerProbe>(Bounds, Options, Orientation);
    }
    // Steps the clock until the scroller neither smooths nor throws, at most two seconds.
    void Settle(TQuickScroller& S)
    {
        // Makes at most 125 steps of 16 ms and then returns without failing, so a caller has to
        // check the end state itself.
        for (int32_t Ms = 0; Ms < 2000 && (S.IsSmoothing() || Throwing(S)); Ms += 16)
            Kit.Step(16);
    }
    bool Throwing(TQuickScroller& S)
    {
        const auto& C = Kit.Clock().Connected;
        // A glide is ruled out because the clock connection alone does not tell which motion it
        // serves. A throw that runs during a glide therefore reads as false here, which is why
        // Settle tests for both.
        return std::any_of(C.begin(), C.end(), [&](const TObjProc& P) { return P.Object == &S; }) &&
               !S.IsSmoothing();
    }
    TControlKit Kit;
};

} // namespace

TEST_F(QuickScrollerMotion, SmoothedMovesGlideAndStopWhenClose)
{
    // Carries the report count of the fractional pass into the whole-number pass, so the loop must
    // run false before true.
    size_t FractionalTicks = 0;
    for (bool Integer : {false, true}) {
        auto& S = Place(Integer ? nbSlideKnob | nbInteger : nbSlideKnob);
        S.SetSmoothingTime(100);
        std::vector<double> Shown;
        // Records the shown position rather than the target, since it is the shown one that
        // glides.
        S.OnChange = [&](TObject&) { Shown.push_back(S.GetSmoothedPosition()); };
        S.UpdatePosition(80, true, nbpSmoothed);
        ASSERT_EQ(Shown.size(), 1u) << "the first step shows at once";
        // The cap of 200 ticks turns a glide that never ends into a failure below instead of a
        // hang.
        for (size_t Tick = 1; S.IsSmoothing() && Tick < 200; ++Tick) {
            Kit.Step(16);
            // One report came before the loop, so after tick 1 there are two, after tick 2 three,
            // and so on.
            ASSERT_EQ(Shown.size(), Tick + 1) << "one report a tick";
        }
        ASSERT_EQ(S.IsSmoothing(), 0);
        ASSERT_GE(Shown.size(), 3u);
        for (size_t i = 1; i < Shown.size(); ++i)
            EXPECT_GT(Shown[i], Shown[i - 1]) << i;
        // An exact comparison: the last step must land on the target itself and not merely within
        // the closeness.
        EXPECT_EQ(Shown.back(), 80);
        // The tick before the last was still farther than the closeness.
        EXPECT_GT(80 - Shown[Shown.size() - 2], Integer ? 0.5 : 0x1p-20);
        if (Integer) {
            EXPECT_LT(Shown.size(), FractionalTicks) << "whole positions stop sooner";
        }
        FractionalTicks = Shown.size();
    }
}

TEST_F(QuickScrollerMotion, NegativeSmoothingTimeSmoothsTheSelectionLengthToo)
{
    // The sign of the time selects the behaviour. With 100 a move that also changes the length
    // jumps, while with -100 start and length both glide.
    for (int32_t Time : {100, -100}) {
        auto& S = Place(nbCanSelect);
        S.SetSel(0, 10, false, 0);
        S.SetSmoothingTime(Time);
        // SetSel takes a start and an end: 20 to 70 gives position 20 and length 50, against the
        // earlier length of 10.
        S.SetSel(20, 70, true, nbpSmoothed);
        EXPECT_EQ(S.SelLength(), 50);
        if (Time > 0) {
            EXPECT_EQ(S.IsSmoothing(), 0) << "a length change jumps";
            continue;
        }
        EXPECT_EQ(S.IsSmoothing(), 3);
        Kit.Step(16);
        // SelLength() is already 50 while the shown length is still between 10 and 50, so the two
        // must not be confused during a glide.
        EXPECT_GT(S.GetSmoothedSelLength(), 10);
        EXPECT_LT(S.GetSmoothedSelLength(), 50);
        Settle(S);
        EXPECT_EQ(S.GetSmoothedSelLength(), 50);
        EXPECT_EQ(S.GetSmoothedPosition(), 20);
    }
}

TEST_F(QuickScrollerMotion, CancellingReportsOnlyWhenTheShownPositionDiffered)
{
    auto& S = Place();
    S.SetSmoothingTime(100);
    S.UpdatePosition(80, true, nbpSmoothed);
    Kit.Step(16);
    // Drops the reports of the glide so far, so that what follows is the cancel's own.
    S.Changes.clear();
    S.CancelSmoothing(true);
    // Cancelling finishes the move instead of undoing it: the shown position jumps to the target
    // 80 with a single report.
    EXPECT_EQ(S.Changes, (std::vector<double>{80}));
    EXPECT_EQ(S.GetSmoothedPosition(), 80);

    // Moved to where it is shown: nothing to report.
    S.UpdatePosition(20, true, nbpSmoothed);
    Kit.Step(16);
    // The new target equals the shown position, yet the smoothing still counts as running, as the
    // next line insists. Otherwise the cancel would have nothing to end and the check would prove
    // nothing.
    S.UpdatePosition(S.GetSmoothedPosition(), true, nbpSmoothed);
    ASSERT_NE(S.IsSmoothing(), 0);
    S.Changes.clear();
    S.CancelSmoothing(true);
    EXPECT_TRUE(S.Changes.empty());
    S.CancelSmoothing(true); // nothing runs
    EXPECT_TRUE(S.Changes.empty());
}

TEST_F(QuickScrollerMotion, WithoutSmoothingFactorMovesJump)
{
    // With a factor of 0 the smoothing time of 100 has no effect: no glide starts and the one
    // report carries the target.
    vntest::TScopedOverride<int32_t> Factor(AnimSmoothingFactor, 0);
    auto& S = Place();
    S.SetSmoothingTime(100);
    S.UpdatePosition(50, true, nbpSmoothed);
    EXPECT_EQ(S.IsSmoothing(), 0);
    EXPECT_EQ(S.Changes, (std::vector<double>{50}));
}

// Regression: without a clock the shown position froze at the old one.
TEST(QuickScrollerNoClock, MovesJumpWithOneReport)
{
    // Declared before the scroller, so it is in force when the scroller is built and outlives it.
    // The test uses no fixture, as the kit brings a clock of its own.
    TAnimClockScope NoLibrary(false);
    TScrollerProbe S;
    S.SetSmoothingTime(100);
    S.UpdatePosition(50, true, nbpSmoothed);
    EXPECT_EQ(S.IsSmoothing(), 0);
    EXPECT_EQ(S.GetSmoothedPosition(), 50);
    EXPECT_EQ(S.Changes, (std::vector<double>{50}));

    // A throw that cannot coast stays where it was let go.
    S.SetInertiaTime(500);
    // The same gesture as in the throw tests: an inertia update, a plain one, then the release.
    // Without a clock the position must stay at 30.
    S.UpdatePosition(10, true, nbpInertia);
    S.UpdatePosition(30, true, 0);
    S.DoRelease();
    EXPECT_EQ(S.Position(), 30);
}

// The speed is the distance since the older sample over the time to the release, weakened
// quadratically beyond 50 ms; nothing under 24 ms.
TEST_F(QuickScrollerMotion, ThrowSpeedFollowsTheTimeBeforeTheRelease)
{
    // The divisor is the time in ms including the weakening. At 100 ms it is 100 * (100 / 50)^2 =
    // 400, so a distance of 400 gives 1 per ms instead of 4. From 24 to 50 ms it is the plain
    // time, and 24 itself still throws.
    struct {
        uint32_t Ms;
        double Divisor; // 0: no throw
    } const Cases[] = {{100, 400}, {50, 50}, {30, 30}, {24, 24}, {20, 0}};
    // The first case samples at a clock reading 0, as a fresh clock or the wrap gives.
    while (const uint32_t Now = timeGetTime())
        HeadlessBackend()->AdvanceClock(std::min<uint32_t>(0u - Now, 1u << 30));
    for (const auto& Case : Cases) {
        auto& S = Place();
        S.SetMinMax(0, 100000);
        S.SetInertiaTime(200);
        S.UpdatePosition(1000, true, nbpInertia); // the older sample
        // No time passes between the two updates, so the span measured at the release is just the
        // step that follows, over a distance of 400.
        S.UpdatePosition(1400, true, 0);
        Kit.Step(Case.Ms);
        // Converts units per ms into units per animation tick. For the 50 ms case that is 8 times
        // SharedAnimInterval.
        const double Speed = Case.Divisor ? 400 / Case.Divisor * SharedAnimInterval : 0;
        // Rounded to float because a tolerance of 1e-9 is fine enough to notice single-precision
        // rounding in the factor.
        const double Kept = float(SharedAnimDecayFactor(200)); // the first step comes at once
        S.DoRelease();
        if (Case.Divisor == 0) {
            EXPECT_EQ(S.Position(), 1400) << Case.Ms;
            EXPECT_FALSE(Throwing(S)) << Case.Ms;
            continue;
        }
        // InertiaMem.Last holds the step just made, already decayed, so the same amount appears in
        // the position below.
        EXPECT_NEAR(S.InertiaMem.Last, Speed * Kept, 1e-9) << Case.Ms;
        EXPECT_NEAR(S.Position(), 1400 + Speed * Kept, 1e-9) << Case.Ms;
        // Then it decays by the same share each tick, one step a tick.
        const double Before = S.InertiaMem.Last, At = S.Position();
        Kit.Step(16);
        const double Share = float(SharedAnimDecayFactor(200));
        EXPECT_NEAR(S.InertiaMem.Last, Before * Share, 1e-9) << Case.Ms;
        // The decay is applied before the move: the tick adds the reduced step, not the previous
        // one.
        EXPECT_NEAR(S.Position(), At + Before * Share, 1e-9) << Case.Ms;
        Settle(S);
        EXPECT_FALSE(Throwing(S));
        // The coast must go farther than one undecayed step, which shows that it went on after the
        // ticks checked above.
        EXPECT_GT(S.Position(), 1400 + Speed);
    }
}

TEST_F(QuickScrollerMotion, ThrowEndsOnAPageAndNeedsAnimations)
{
    auto& S = Place(nbSlideKnob | nbSnapToPage);
    S.SetMinMax(0, 100000);
    S.SetPageSize(100);
    S.SetInertiaTime(300);
    S.UpdatePosition(1000, true, nbpInertia);
    S.UpdatePosition(1400, true, 0);
    // 40 ms is above the 24 ms minimum, so this release does throw. The same gesture is repeated
    // below with animations off.
    Kit.Step(40);
    S.DoRelease();
    EXPECT_TRUE(Throwing(S));
    Settle(S);
    // Needed beside the page check, because 1400 is itself a multiple of 100 and a bar that never
    // moved would pass that one.
    EXPECT_GT(S.Position(), 1400);
    EXPECT_EQ(std::fmod(S.Position(), 100), 0);

    vntest::TScopedOverride<int32_t> Level(FancyAnimationsLevel, 0);
    S.UpdatePosition(1000, true, nbpInertia);
    S.UpdatePosition(1400, true, 0);
    Kit.Step(40);
    S.DoRelease();
    EXPECT_FALSE(Throwing(S));
    EXPECT_EQ(S.Position(), 1400);
}

TEST_F(QuickScrollerMotion, ElasticEndsBendAndSpringBack)
{
    auto& S = Place(nbSlideKnob | nbElastic | nbAutoElastic);
    S.SetMinMax(0, 1000);
    // The elastic zones add 30% of the range at either end: 300 beyond 0 and 300 beyond 1000.
    // Min() and Max() include them.
    ASSERT_EQ(S.Min(), -300);
    ASSERT_EQ(S.Max(), 1300);
    S.SetSmoothingTime(100);
    S.UpdatePosition(-300, true, nbpInertia); // a drag, unsmoothed
    // 37.5 is an eighth of the 300 zone. As the arctangent stays below pi/2, the bend stays below
    // 37.5 * pi/2 = 300 * pi/16, about 58.9, which is the bound the loop below checks.
    EXPECT_NEAR(S.GetSmoothedPosition(), -std::atan(4.0) * 37.5, 1e-9);
    EXPECT_NEAR(S.GetSmoothedPosition(), -49.7, 0.05);
    S.DoRelease();
    // The release sets the position back to the range's end at once, and only the shown position
    // takes time to return.
    EXPECT_EQ(S.Position(), 0);
    EXPECT_NE(S.IsSmoothing(), 0) << "it springs back gliding";
    Settle(S);
    EXPECT_EQ(S.GetSmoothedPosition(), 0);

    // However far it is stretched, the bend shows less than pi/16 of the zone, growing steadily.
    S.SetSmoothingTime(0);
    double Last = 0;
    // 7.5 is exact in binary, so the loop does reach 300, the full stretch.
    for (double Over = 0; Over <= 300; Over += 7.5) {
        S.UpdatePosition(-Over, false, 0);
        const double Shown = -S.GetSmoothedPosition();
        EXPECT_LT(Shown, 300 * std::numbers::pi / 16) << Over;
        // Equality has to be allowed for the first round, where both values are 0.
        EXPECT_GE(Shown, Last) << Over;
        Last = Shown;
        S.UpdatePosition(1000 + Over, false, 0);
        EXPECT_LT(S.GetSmoothedPosition() - 1000, 300 * std::numbers::pi / 16) << Over;
    }
}

TEST_F(QuickScrollerMotion, OverstretchedThrowsDieQuickly)
{
    auto& S = Place(nbSlideKnob | nbElastic | nbAutoElastic);
    S.SetMinMax(0, 1000);
    S.SetInertiaTime(2000);
    S.UpdatePosition(1100, true, nbpInertia);
    S.UpdatePosition(1200, true, 0);
    // 30 ms lies between 24 and 50, so the speed is the plain 100 / 30 per ms, without weakening.
    Kit.Step(30);
    const double Speed = 100.0 / 30 * SharedAnimInterval;
    // The release happens at 1200, beyond the range's end at 1000, so the expected decay is that
    // of 250 ms and not of the 2000 ms set above.
    const double Kept = float(SharedAnimDecayFactor(250));
    S.DoRelease();
    EXPECT_NEAR(S.InertiaMem.Last, Speed * Kept, 1e-9);
    Settle(S);
    EXPECT_EQ(S.Position(), 1000) << "it springs back into the move range";
}

// With nbSlideKnobOnly a press on the track keeps the knob's distance to the pointer; Ctrl
// centres it under the pointer as without the option.
TEST_F(QuickScrollerMotion, SlideKnobOnlyKeepsTheKnobsDistance)
{
    auto& S = Place(nbSlideKnob | nbSlideKnobOnly);
    S.SetPosition(20);
    const int32_t Left = S.Knob->Left();
    Kit.Drag(S, {150, 10}, {180, 10});
    // The press lands on the track away from the knob, so the knob must move by the pointer's 30
    // pixels and not jump to 150 or 180.
    EXPECT_EQ(S.Knob->Left(), Left + 30);
    // Ctrl has to be down before the press and is let go only after the click.
    Kit.Key(VK_CONTROL, true);
    Kit.Click(S, {150, 10});
    Kit.Key(VK_CONTROL, false);
    EXPECT_EQ(S.Knob->Left() + S.Knob->Width() / 2, 150);
}

TEST_F(QuickScrollerMotion, SelectionEdgesShowTheirCursorsAndKeepTheSmallestLength)
{
    for (TTrackBarOrientation O : {trHorizontal, trVertical}) {
        const bool V = O == trVertical;
        auto& S = Place(nbCanSelect | nbSlideKnob, V ? TRect{10, 10, 30, 210} : MotionBar, O);
        // The third argument is the smallest selection length, which the last drag runs into.
        S.SetMinMax(0, 100, 5);
        S.SetSel(20, 60, false, 0);
        // Maps a distance along the bar to a point in either orientation. The fixed 10 is the
        // middle of the 20 pixel breadth.
        auto At = [&](int32_t Along) { return V ? TPoint{10, Along} : TPoint{Along, 10}; };
        const int32_t Len = V ? S.Knob->Height() : S.Knob->Width();
        Kit.MouseMove(*S.Knob, At(3));
        EXPECT_EQ(S.Knob->Cursor(), FirstEngineCursor + (V ? 2 : 0)) << V;
        Kit.MouseMove(*S.Knob, At(Len / 2));
        EXPECT_EQ(S.Knob->Cursor(), crDefault) << V;
        Kit.MouseMove(*S.Knob, At(Len - 3));
        EXPECT_EQ(S.Knob->Cursor(), FirstEngineCursor + (V ? 3 : 1)) << V;

        // The end edge moves the end where it was grabbed, the start stays.
        const double Step = S.ScreenToPos(30) - S.ScreenToPos(0);
        Kit.Drag(*S.Knob, At(Len - 3), At(Len - 3 + 30));
        EXPECT_EQ(S.Position(), 20) << V;
        EXPECT_NEAR(S.SelLength(), 40 + Step, 1) << V;
        // The start edge dragged past the end keeps the smallest length before the end.
        const double End = S.Position() + S.SelLength();
        // 400 pixels is more than the whole bar, so the start is certain to be pushed past the
        // end. It must stop 5 before it without moving it.
        Kit.Drag(*S.Knob, At(2), At(2 + 400));
        EXPECT_EQ(S.Position() + S.SelLength(), End) << V;
        EXPECT_EQ(S.SelLength(), 5) << V;
    }
}

// A finger takes a knob's edge from further in: 24 pixels against the mouse's 7.
TEST_F(QuickScrollerMotion, TouchTakesTheEdgesFromFurtherIn)
{
    for (TPointerKind Kind : {TPointerKind::Mouse, TPointerKind::Touch}) {
        auto& S = Place(nbCanSelect | nbSlideKnob);
        S.SetMinMax(0, 100, 5);
        S.SetSel(10, 90, false, 0);
        // Three times the touch reach of 24, so the knob keeps a middle part between its two
        // edges.
        ASSERT_GE(S.Knob->Width(), 72);
        // 20 pixels from the start is beyond the mouse's 7 but within the finger's 24, so the same
        // point gives two different hits.
        Kit.MouseDown(*S.Knob, {20, 10}, VK_LBUTTON, Kind);
        EXPECT_EQ(S.HitKind, Kind == TPointerKind::Touch ? 4 : 1);
        Kit.MouseUp(*S.Knob, {20, 10}, VK_LBUTTON, Kind);
        EXPECT_EQ(S.HitKind, -1);
    }
}

TEST_F(QuickScrollerMotion, CtrlDrawsANewSelection)
{
    auto& S = Place(nbCanSelect);
    S.SetMinMax(0, 100, 2);
    S.SetSel(70, 90, false, 0);
    // Held from before the press until after the drag. The old selection of 70 to 90 is then
    // replaced by the stretch between press and release.
    Kit.Key(VK_CONTROL, true);
    Kit.Drag(S, {60, 10}, {120, 10});
    Kit.Key(VK_CONTROL, false);
    EXPECT_NEAR(S.Position(), S.ScreenToPos(60), 1e-9);
    EXPECT_NEAR(S.Position() + S.SelLength(), S.ScreenToPos(120), 1e-9);
}

TEST_F(QuickScrollerMotion, MiddleDragPansWithAHiddenPointerAndMovesTheLinkedBarAcross)
{
    using TEv = THeadlessBackend::TCursorEvent;
    auto& S = Place();
    auto& Linked = Place(nbSlideKnob, {10, 40, 30, 240}, trVertical);
    S.SetMinMax(0, 1000);
    Linked.SetMinMax(0, 1000);
    S.SetPosition(500);
    Linked.SetPosition(500);
    // Discards earlier cursor events, so that the first and last entries below belong to this
    // drag.
    TControlKit::TakeCursorLog();
    Kit.Drag(S, {100, 10}, {60, 10}, 4, VK_MBUTTON);
    // 40 pixels to the left add 40 to the position: one unit a pixel at the default speed.
    EXPECT_EQ(S.Position(), 540) << "the content follows the hand";
    auto Log = TControlKit::TakeCursorLog();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front().Kind, TEv::Hide);
    EXPECT_EQ(Log.back().Kind, TEv::Show);
    // The pointer reappears where it was pressed and not where the hand ended.
    EXPECT_EQ(Log.back().At, Kit.ScreenOf(S, {100, 10}));
    EXPECT_EQ(S.HitKind, -1);

    S.SetLinkedScroller(&Linked);
    Linked.SetMoveSpeed(2);
    // 10 pixels left take this bar from 540 to 550. 30 pixels down at the linked bar's speed of 2
    // take that one from 500 to 440, and the gesture releases it as well.
    Kit.Drag(S, {100, 10}, {90, 40}, 4, VK_RBUTTON);
    EXPECT_EQ(S.Position(), 550);
    EXPECT_EQ(Linked.Position(), 440);
    EXPECT_EQ(Linked.Releases, 1);
}

// An editor hands its middle-button press to the scroller, which pans under its own capture.
TEST_F(QuickScrollerMotion, AutoScrollPansFromAnotherControlsPress)
{
    auto& S = Place();
    S.SetMinMax(0, 1000);
    S.SetPosition(500);
    auto& Editor = Place(nbSlideKnob, {10, 100, 210, 200});
    Kit.MouseMove(Editor, {100, 50});
    // The point is in the editor's coordinates. With the editor at (10, 100) it is (110, 150) on
    // their common parent, and the later move to (70, 10) on the scroller is (80, 20). That is 30
    // pixels left, hence 530; the vertical distance does not count here.
    S.AutoScroll(Editor, 100, 50);
    EXPECT_EQ(S.HitKind, 2);
    EXPECT_TRUE(CursorDragLock().Locked());
    Kit.MouseMove(S, {70, 10});
    EXPECT_EQ(S.Position(), 530);
    Kit.MouseUp(S, {70, 10}, VK_MBUTTON);
    EXPECT_EQ(S.HitKind, -1);
    EXPECT_FALSE(CursorDragLock().Locked());
}

TEST_F(QuickScrollerMotion, ZoomPanDoublesOrHalvesAndNeverOverflows)
{
    auto& S = Place(nbCanSelect);
    S.SetMinMax(0, 10000, 1);
    // At 0.01 a pixel, 100 pixels make one doubling or halving, so the length of 1000 becomes 500
    // or 2000.
    S.SetMoveSpeed(0.01f);
    S.SetSel(4500, 5500, false, 0);
    Kit.Drag(S, {100, 10}, {100, 110}, 10, VK_MBUTTON); // 100 px down: in
    EXPECT_NEAR(S.SelLength(), 500, 1e-3);
    // Zooming keeps the middle of the selection in place, here 5000.
    EXPECT_NEAR(S.Position() + S.SelLength() / 2, 5000, 1e-3);
    S.SetSel(4500, 5500, false, 0);
    Kit.Drag(S, {100, 10}, {100, -90}, 10, VK_MBUTTON); // up: out
    EXPECT_NEAR(S.SelLength(), 2000, 1e-3);

    // Regression: far across the length overflowed and the selection became NaN.
    S.SetMoveSpeed(1.0f);
    Kit.Drag(S, {100, 10}, {100, -1990}, 80, VK_MBUTTON);
    EXPECT_FALSE(std::isnan(S.Position()));
    EXPECT_EQ(S.Position(), 0);
    EXPECT_EQ(S.SelLength(), 10000);
}

TEST_F(QuickScrollerMotion, ExtraButtonsPressTheArrowsSwappedOnAHorizontalBar)
{
    for (TTrackBarOrientation O : {trHorizontal, trVertical}) {
        const bool V = O == trVertical;
        auto& S = Place(nbSlideKnob, V ? TRect{10, 10, 30, 210} : MotionBar, O);
        S.SetPosition(50);
        const TPoint Mid = V ? TPoint{10, 100} : TPoint{100, 10};
        Kit.MouseDown(S, Mid, VK_XBUTTON1);
        // The first extra button steps back on a horizontal bar, 50 to 49, and on on a vertical
        // one, 50 to 51. The second undoes either step, so the test ends at 50 both ways.
        EXPECT_EQ(S.Position(), V ? 51 : 49) << V;
        EXPECT_TRUE((V ? S.RightBtn() : S.LeftBtn())->Down()) << V;
        Kit.MouseUp(S, Mid, VK_XBUTTON1);
        // The held button repeats like an arrow, and letting go must stop that.
        EXPECT_EQ(S.BtnTimerSpeed, 0) << V;
        Kit.Click(S, Mid, VK_XBUTTON2);
        EXPECT_EQ(S.Position(), 50) << V;
    }
}

TEST_F(QuickScrollerMotion, DragsNeverWrapAnEndlessBarKeysDo)
{
    auto& S = Place(nbSlideKnob | nbEndless);
    S.SetTabStop(true);
    S.SetPosition(2);
    // Pulls the knob well past the start. The bar stays at 0, from where the left key then wraps
    // to 100.
    Kit.Drag(*S.Knob, {5, 10}, {-150, 10});
    EXPECT_EQ(S.Position(), 0);
    Kit.Focus(S);
    Kit.Press(VK_LEFT);
    EXPECT_EQ(S.Position(), 100);
}

TEST_F(QuickScrollerMotion, WheelNotchesMoveLinesAndFlashTheArrow)
{
    // The system's three lines apply to a line size of 1 or 5. At 100 / 16 a notch moves one line,
    // 6.25 instead of 18.75. A negative size moves by its amount in the usual direction, and
    // ssDouble reverses the direction.
    struct {
        TNumBarOptions Options;
        double LineSize;
        TShiftState Shift;
        double Moved; // for a notch towards the start
    } const Cases[] = {
        {nbSlideKnob, 1, 0, -3},          // the system's lines
        {nbSlideKnob, 5, 0, -15},
        {nbSlideKnob | nbPages, 5, 0, -5}, // one line a notch in page mode
        {nbSlideKnob, 100.0 / 16, 0, -100.0 / 16},
        {nbSlideKnob, -2, 0, -2},
        {nbSlideKnob, 1, ssDouble, 3},
    };
    for (const auto& Case : Cases) {
        auto& S = Place(Case.Options);
        // Both arrows get the effect, so that a step of 0 on the other arrow means it was not
        // flashed.
        S.LeftBtn()->SetFXType(FX_Blend);
        S.RightBtn()->SetFXType(FX_Blend);
        S.SetLineSize(Case.LineSize);
        S.SetPageSize(5);
        S.SetPosition(50);
        const int32_t Released = S.Releases;
        S.DoMouseWheel(Case.Shift, 120, {0, 0});
        EXPECT_DOUBLE_EQ(S.Position(), 50 + Case.Moved) << Case.LineSize;
        EXPECT_EQ(S.Releases, Released + 1);
        Kit.Step(32);
        // The arrow follows the way the bar moved and not the wheel's turn: in the reversed case
        // the same notch flashes the right one.
        TQuickScrollerBtn* Flashed = Case.Moved < 0 ? S.LeftBtn() : S.RightBtn();
        EXPECT_GT(Flashed->FXStep(), 0) << Case.LineSize;
        EXPECT_EQ((Case.Moved < 0 ? S.RightBtn() : S.LeftBtn())->FXStep(), 0) << Case.LineSize;
    }
    // Through the mouse: a notch down moves on.
    auto& S = Place();
    S.SetPosition(50);
    Kit.Wheel(S, {100, 10}, -120);
    EXPECT_EQ(S.Position(), 50 + Mouse.WheelScrollLines);
}

TEST_F(QuickScrollerMotion, KeysAlongTheBarMoveItAndReleaseOnKeyUp)
{
    // The moves start at 50 with a line of 2 and a page of 10. Up and Down are passed on in both
    // orientations, even on the vertical bar.
    struct {
        uint16_t Key;
        double Position; // from 50, NaN: passed on
    } const Cases[] = {{VK_PRIOR, 40}, {VK_NEXT, 60},  {VK_END, 100}, {VK_HOME, 0},
                       {VK_LEFT, 48},  {VK_RIGHT, 52}, {VK_INSERT, 50}, {VK_UP, NAN}, {VK_DOWN, NAN}};
    for (TTrackBarOrientation O : {trHorizontal, trVertical}) {
        auto& S = Place(nbSlideKnob, O == trVertical ? TRect{10, 10, 30, 210} : MotionBar, O);
        S.SetTabStop(true);
        S.SetLineSize(2);
        Kit.Focus(S);
        for (const auto& Case : Cases) {
            // Insert goes to the middle, so it starts at 10; from 50 its move would not show.
            S.SetPosition(Case.Key == VK_INSERT ? 10 : 50);
            uint16_t Seen = 0;
            S.OnKeyUp = [&](TObject&, uint16_t& Key, TShiftState) { Seen = Key; };
            const int32_t Released = S.Releases;
            Kit.Key(Case.Key, true);
            // Set on key down only if the bar took the key, and it decides whether the key up
            // releases.
            EXPECT_EQ(S.KeyMoved, !std::isnan(Case.Position)) << Case.Key;
            Kit.Key(Case.Key, false);
            // The key-up handler hears of the key whether the bar used it or passed it on.
            EXPECT_EQ(Seen, Case.Key);
            if (std::isnan(Case.Position)) {
                EXPECT_EQ(S.Position(), 50) << Case.Key;
                EXPECT_EQ(S.Releases, Released) << Case.Key;
                continue;
            }
            EXPECT_EQ(S.Position(), Case.Position) << Case.Key;
            EXPECT_EQ(S.Releases, Released + 1) << Case.Key;
            EXPECT_FALSE(S.KeyMoved);
        }
    }

    // A key held while the focus goes releases.
    auto& S = Place();
    auto& Other = Place(nbSlideKnob, {10, 40, 210, 60});
    S.SetTabStop(true);
    Other.SetTabStop(true);
    Kit.Focus(S);
    Kit.Key(VK_RIGHT, true);
    // Read while the key is still down, so the one release counted is due to the focus change.
    const int32_t Released = S.Releases;
    Kit.Focus(Other);
    EXPECT_EQ(S.Releases, Released + 1);
    EXPECT_FALSE(S.KeyMoved);
    Kit.Key(VK_RIGHT, false);
}

TEST_F(QuickScrollerMotion, TransportJogsHoldTheArrows)
{
    // Hidden arrows change nothing but the button's look: the positions and the timer are the same
    // in both rounds.
    for (bool Arrows : {true, false}) {
        auto& S = Place(Arrows ? nbSlideKnob : nbSlideKnob | nbHideArrows);
        S.SetPosition(50);
        // Neither of these two may start a move. 41 takes effect with the value 2 further down,
        // not with 1.
        S.HandleTransport(41, 1);
        S.HandleTransport(39, 2);
        EXPECT_EQ(S.Position(), 50);
        EXPECT_EQ(S.BtnTimerSpeed, 0);
        S.HandleTransport(41, 2);
        // The hold steps once at once, 50 to 51, and repeats only after a delay, which gives 52
        // below.
        EXPECT_EQ(S.Position(), 51);
        EXPECT_EQ(S.BtnTimerSpeed, 1);
        if (Arrows) {
            EXPECT_TRUE(S.RightBtn()->Down());
        }
        Kit.Step(240, 10);
        EXPECT_EQ(S.Position(), 52);
        S.HandleTransport(40, 0); // another speed: ignored
        EXPECT_EQ(S.BtnTimerSpeed, 1);
        S.HandleTransport(43, 0);
        EXPECT_EQ(S.BtnTimerSpeed, 0);
        Kit.Step(100, 10);
        // No further step comes after the stop, so the repeat has really ended.
        EXPECT_EQ(S.Position(), 52);
        S.HandleTransport(42, 5);
        EXPECT_EQ(S.Position(), 51);
        // The value -1 ends this backward hold, where 0 above left the forward one running.
        S.HandleTransport(40, -1);
        EXPECT_EQ(S.BtnTimerSpeed, 0);
    }
}
