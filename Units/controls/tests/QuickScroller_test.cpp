/*
 * Drives the scroller through its public calls and through simulated clicks, drags and clock
 * steps, then checks position, selection, knob pixels and the events fired. A kit places each bar
 * on a host and moves the time on, while the probe's handlers collect every reported position and
 * count the releases. The early tests check values worked out by hand. The last one builds a set
 * of bars, describes each in JSON, has a Python script work out the same layouts and compares the
 * two as lines of text, so both sides must use the same row format.
 */
#include "Units/controls/QuickScroller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace {

// With two arrows of 23 pixels this leaves 200 - 46 = 154 for the knob's zone, the number the
// mapping and mouse tests build on.
constexpr TRect Bar{10, 10, 210, 30}; // 200 x 20

class QuickScroller : public ::testing::Test {
protected:
    // Orientation is left at the probe's default, horizontal. The probe calls Loaded in its
    // constructor, so a bar from here has its arrows at once unless nbHideArrows is among the
    // options.
    TScrollerProbe& Place(TNumBarOptions Options = nbSlideKnob, TRect Bounds = Bar)
    {
        return Kit.Place<TScrollerProbe>(Bounds, Options);
    }
    TControlKit Kit;
};

} // namespace

TEST_F(QuickScroller, StartsAsAHorizontalBarOverAHundredWithoutArrowsUntilLoaded)
{
    // A bare TQuickScroller on which Loaded is not called, so these are the constructor's own
    // defaults; the probe would already have changed the options and made the arrows.
    TQuickScroller Loose(nullptr);
    EXPECT_EQ(Loose.Options(), nbHideArrows | nbSlideKnob);
    EXPECT_EQ(Loose.Orientation(), trHorizontal);
    EXPECT_EQ(Loose.Min(), 0);
    EXPECT_EQ(Loose.Max(), 100);
    EXPECT_EQ(Loose.SelMin(), 0);
    EXPECT_EQ(Loose.SelLength(), 0);
    EXPECT_EQ(Loose.LineSize(), 1.0);
    EXPECT_EQ(Loose.PageSize(), 10.0);
    EXPECT_EQ(Loose.ArrowsWidth(), 23);
    EXPECT_EQ(Loose.MoveSpeed(), 1.0f);
    EXPECT_EQ(Loose.Color(), TColor(0x00C0C0C0));
    EXPECT_EQ(Loose.BtnStyle(), FS_RuvFlat2);
    EXPECT_EQ(Loose.Style(), ssDefault);
    // -1 means that no part is held by the mouse; a finished click comes back to the same value.
    EXPECT_EQ(Loose.HitKind, -1);
    EXPECT_EQ(Loose.IsSmoothing(), 0);
    EXPECT_EQ(Loose.Knob->Tag, -2);
    EXPECT_EQ(Loose.Knob->Style(), FS_RuvFlat2);
    EXPECT_TRUE(Loose.Knob->Options() & tbNoLostFocus);
    EXPECT_TRUE(Loose.Knob->Options() & tbBorder);
    EXPECT_EQ(Loose.LeftBtn(), nullptr);

    // Loading adds the custom painting of arrows and knob, and the arrows.
    TScrollerProbe Loaded(nbSlideKnob, trVertical);
    EXPECT_EQ(Loaded.Options(), nbSlideKnob | nbPaint_Arrows | nbPaint_Handle);
    ASSERT_NE(Loaded.LeftBtn(), nullptr);
    EXPECT_EQ(Loaded.LeftBtn()->Tag, 2);
    EXPECT_EQ(Loaded.RightBtn()->Tag, 3);
    EXPECT_EQ(Loaded.RightBtn()->Style(), FS_RuvFlat2);
    // The tags carry the orientation as well as the side: 2 and 3 for vertical, 0 and 1 for
    // horizontal. Turning the bar has to renumber them.
    Loaded.SetOrientation(trHorizontal);
    EXPECT_EQ(Loaded.LeftBtn()->Tag, 0);
    EXPECT_EQ(Loaded.RightBtn()->Tag, 1);
    Loaded.SetOptions(Loaded.Options() | nbHideArrows);
    EXPECT_EQ(Loaded.LeftBtn(), nullptr);
    EXPECT_EQ(Loaded.RightBtn(), nullptr);
}

TEST_F(QuickScroller, RangeKeepsRoomForTheSmallestSelection)
{
    auto& S = Place(nbCanSelect);
    // The third argument is the smallest selection. It also lifts the current length, here from 0
    // to 4.
    S.SetMinMax(0, 10, 4);
    EXPECT_EQ(S.Max(), 10);
    EXPECT_EQ(S.SelMin(), 4);
    EXPECT_EQ(S.SelLength(), 4);
    // A range of 1 cannot hold a selection of 4, so the upper end moves to 5 + 4 = 9, and the move
    // range follows it.
    S.SetMinMax(5, 6, 4);
    EXPECT_EQ(S.Max(), 9);
    EXPECT_EQ(S.MoveMin(), 5);
    EXPECT_EQ(S.MoveMax(), 9);

    // Without selection there is no smallest selection, and no selection length is taken.
    auto& Plain = Place(nbSlideKnob, {10, 40, 210, 60});
    Plain.SetMinMax(0, 10, 4);
    EXPECT_EQ(Plain.SelMin(), 0);
    Plain.SetSelMin(3);
    EXPECT_EQ(Plain.SelMin(), 0);
    Plain.SetSelLength(5);
    // The start is still taken as the position, 2, while the length of 5 is dropped.
    Plain.SetSel(2, 7, true, 0);
    EXPECT_EQ(Plain.SelLength(), 0);
    EXPECT_EQ(Plain.Position(), 2);

    // Writing one end of the move range resets the other to the range's bound.
    Plain.SetMoveMinMax(2, 8);
    // The lower end falls from 2 back to 0, so code that wants both ends must set them together
    // with SetMoveMinMax.
    Plain.SetMoveMax(6);
    EXPECT_EQ(Plain.MoveMin(), 0);
    EXPECT_EQ(Plain.MoveMax(), 6);
    Plain.SetMoveMinMax(-5, 50); // held inside the range
    EXPECT_EQ(Plain.MoveMin(), 0);
    EXPECT_EQ(Plain.MoveMax(), 10);

    // An empty range disables; a range again enables.
    Plain.SetMinMax(3, 3);
    EXPECT_FALSE(Plain.Enabled());
    EXPECT_FALSE(Plain.Knob->Visible());
    Plain.SetMax(20);
    EXPECT_TRUE(Plain.Enabled());
    EXPECT_TRUE(Plain.Knob->Visible());
}

// The widening is 300 * PPI / 96, so 300 at 96 and 600 at 192, added at both ends: 0..1000 becomes
// -300..1300 at 96. The move range keeps the ends that were asked for, and animation level 0
// switches the widening off.
TEST(QuickScrollerElastic, AutoElasticWidensByThreeHundredScaledPixels)
{
    struct TCase {
        uint32_t Ppi;
        int32_t Level;
        double Widened;
    };
    for (const TCase C : {TCase{96, 2, 300}, TCase{192, 2, 600}, TCase{96, 0, 0}}) {
        TControlKit Kit(TKitFonts::Recording, C.Ppi);
        auto& S = Kit.Place<TScrollerProbe>(Bar, nbSlideKnob | nbAutoElastic);
        // The metrics and the animation level have to be in place before SetMinMax, because the
        // widening is worked out in that call.
        InitDispMetrics();
        SetMainDispMetrics(Kit.Host());
        // The level is a global shared with other tests, so each pass puts it back at its end.
        const int32_t Kept = FancyAnimationsLevel;
        SetFancyAnimationsLevel(C.Level);
        S.SetMinMax(0, 1000);
        ASSERT_NE(GetDispMetrics(S), nullptr);
        EXPECT_EQ(GetDispMetrics(S)->PPI, C.Ppi);
        EXPECT_EQ(S.Min(), -C.Widened) << C.Ppi << " " << C.Level;
        EXPECT_EQ(S.Max(), 1000 + C.Widened) << C.Ppi << " " << C.Level;
        EXPECT_EQ(S.MoveMin(), 0);
        EXPECT_EQ(S.MoveMax(), 1000);
        SetFancyAnimationsLevel(Kept);
    }
}

TEST_F(QuickScroller, ClampsRoundsAndWraps)
{
    struct TCase {
        TNumBarOptions Options;
        double To, Expected;
    };
    // A selection of 10 in 0..100 leaves 0..90 for the position. Rounding takes halves to the even
    // number, so 2.5 gives 2 and 3.5 gives 4. Endless bars wrap just past an end: 90.5 goes to 0,
    // while 90 itself stays. The last case shows that rounding comes before the wrap, since 90.4
    // would otherwise land on 0.
    const TCase Cases[] = {
        {nbInteger, 2.5, 2},         {nbInteger, 3.5, 4},         {nbInteger, -0.4, 0},
        {0, 2.5, 2.5},               {0, -3, 0},                  {0, 95, 90}, // the selection's room at the end
        {nbEndless, -0.5, 90},       {nbEndless, 90.5, 0},        {nbEndless, 90, 90},
        {nbEndless | nbInteger, 90.4, 90},
    };
    auto& S = Place(nbCanSelect);
    S.SetMinMax(0, 100, 10);
    for (const TCase& C : Cases) {
        S.SetOptions(C.Options | nbCanSelect);
        // Starting from 50, which no case expects, makes a call that does nothing show up as a
        // failure.
        S.SetPosition(50);
        S.UpdatePosition(C.To, true, 0);
        EXPECT_EQ(S.Position(), C.Expected) << C.Options << " " << C.To;
    }
}

TEST_F(QuickScroller, SelectionsSwapWidenAndZoomAroundAPoint)
{
    auto& S = Place(nbCanSelect);
    S.SetMinMax(0, 100, 4);
    S.SetSel(60, 40, true, 0);
    EXPECT_EQ(S.Position(), 40);
    EXPECT_EQ(S.SelLength(), 20);
    S.SetSel(51, 50, true, 0); // widened about the centre 50.5
    EXPECT_EQ(S.Position(), 48.5);
    EXPECT_EQ(S.SelLength(), 4);

    struct TCase {
        double X1, X2, Step, Center, Pos, Len;
    };
    // Step scales the length and Center is the fraction of the selection that stays put. For
    // 40..60 with 0.5 and 0.5 the length becomes 10 and the fixed point is 50, so the start is 50
    // - 5 = 45. A Center outside 0..1 is held to it: 3 acts as 1 and gives 60 - 10 = 50. In the
    // last case 20 * 0.01 = 0.2 is raised to 4, giving 50 - 2 = 48.
    const TCase Cases[] = {
        {40, 60, 0.5, 0.5, 45, 10}, {90, 100, 2, 1, 80, 20}, {40, 60, 0.5, 3, 50, 10}, {40, 60, 0.5, -1, 40, 10},
        {40, 60, 0.01, 0.5, 48, 4}, // never below the smallest selection
    };
    for (const TCase& C : Cases) {
        S.SetSel(C.X1, C.X2, true, 0);
        S.Zoom(C.Step, C.Center);
        EXPECT_EQ(S.Position(), C.Pos) << C.X1 << " " << C.Step << " " << C.Center;
        EXPECT_EQ(S.SelLength(), C.Len) << C.X1 << " " << C.Step << " " << C.Center;
    }
    // Zooming out past the end of the move range keeps the end there.
    S.SetMoveMinMax(0, 90);
    S.SetSel(70, 90, true, 0);
    // Doubling 70..90 about 80 would give 60..100. The end is held at 90 and the start moves down
    // to 50, so the length of 40 survives instead of being cut.
    S.Zoom(2, 0.5);
    EXPECT_EQ(S.Position(), 50);
    EXPECT_EQ(S.SelLength(), 40);
}

TEST_F(QuickScroller, MapsPositionsToPixelsAndBack)
{
    auto& S = Place();
    ASSERT_EQ(S.KnobZoneLeft, 23);
    ASSERT_EQ(S.KnobZoneWidth, 154);
    // The knob is drawn one pixel beyond its gap on each side, hence 22 against 20. Positions are
    // spread over 154 - 20 = 134 pixels.
    ASSERT_EQ(S.KnobWidthGap, 20); // a knob of 22
    for (double P : {0.0, 0.3, 12.5, 50.0, 77.7, 100.0}) {
        const int32_t X = S.PosToScreen(P);
        // One pixel stands for 100 / 134, about 0.75 of a position, so a round trip through whole
        // pixels may be off by that much.
        EXPECT_LE(std::abs(S.ScreenToPos(X) - P), 100.0 / 134) << P;
    }
    EXPECT_EQ(S.PosToScreen(0), 23);
    EXPECT_EQ(S.PosToScreen(100), 23 + 134);

    // The knob stays inside the move range while the position leaves it.
    S.SetMoveMinMax(20, 60);
    // Position 90 is kept as it is, but the knob is drawn as if at 60, the end of its travel:
    // KnobLeft 134, and a left edge of 23 + 134 - 1 = 156.
    S.SetPosition(90);
    EXPECT_EQ(S.Position(), 90);
    EXPECT_EQ(S.Knob->Left(), S.PosToScreen(60) - 1);
    EXPECT_EQ(S.KnobLeft, 134);
    S.SetPosition(5);
    EXPECT_EQ(S.Knob->Left(), 22);
    EXPECT_EQ(S.KnobLeft, 0);

    // An empty move range maps every position to the zone's start.
    S.SetMoveMinMax(30, 30);
    EXPECT_EQ(S.PosToScreen(30), 23);
    EXPECT_EQ(S.PosToScreen(80), 23);

    // A knob that fills its zone leaves nothing to map: the move range's start.
    S.SetMoveMinMax(0, 100);
    // The handler asks for far more than the zone has, and the gap is cut to the zone's 154
    // pixels. That leaves 0 pixels of travel, which the mapping must not divide by.
    S.OnSetKnobWidth = [](TObject&, int32_t& W) { W = 1000; };
    S.SetKnobWidth();
    EXPECT_EQ(S.KnobWidthGap, S.KnobZoneWidth);
    EXPECT_EQ(S.ScreenToPos(100), 0);
    EXPECT_EQ(S.ScreenToPos(23), 0);
}

TEST_F(QuickScroller, ShowsTheRoundedPositionOnTheKnob)
{
    auto& S = Place(nbShowNumber);
    EXPECT_TRUE(S.Knob->Options() & tbTextCenterUpper);
    // The caption rounds halves to the even number too: 41.5 shows 42, 40.5 shows 40.
    S.SetPosition(41.5);
    EXPECT_EQ(S.GetText(), u"42");
    S.SetPosition(40.5);
    EXPECT_EQ(S.GetText(), u"40");
    S.SetOptions(nbSlideKnob); // the caption goes with the option
    EXPECT_EQ(S.GetText(), u"");
    EXPECT_FALSE(S.Knob->Options() & tbTextCenterUpper);
    // Without nbShowNumber the text belongs to the caller, and moving the position must leave it
    // alone.
    S.SetText(u"x");
    S.SetPosition(60);
    EXPECT_EQ(S.GetText(), u"x");
}

TEST_F(QuickScroller, PageSizeOfZeroOrLessIsOnePageAndSnapsNothing)
{
    for (double Page : {0.0, -5.0}) {
        auto& S = Place(nbPages);
        S.SetMinMax(0, 40);
        S.SetPageSize(Page);
        S.SetPosition(13);
        EXPECT_EQ(S.GetPageCount(), 1) << Page;
        // The width goes from 200 to 201 so that the bounds really change. One page means one dot,
        // and the zone is then as wide as that dot, 20.
        S.SetBounds(10, 10, 201, 20); // laid out again
        EXPECT_EQ(S.PageDotW, 20);
        EXPECT_EQ(S.KnobZoneWidth, 20);
        S.DoRelease();
        EXPECT_EQ(S.Position(), 13) << Page;
        S.SetOptions(nbSnapToPage);
        // A release is what makes nbSnapToPage round to a page. With no usable page size the 17
        // has to stay.
        S.UpdatePosition(17, true, nbpReleased);
        EXPECT_EQ(S.Position(), 17) << Page;
        // Dividing zero by a page size of zero would give NaN, which then spreads through later
        // sums, so each value derived from the position is looked at.
        for (double V : {S.Position(), S.GetSmoothedPosition(), S.ScreenToPos(50), S.SelLength()})
            EXPECT_FALSE(std::isnan(V)) << Page;
        EXPECT_GE(S.ArrowsWidth(), 0);
    }
}

TEST_F(QuickScroller, PagesSnapOnRelease)
{
    auto& S = Place(nbSnapToPage);
    S.SetMinMax(0, 100);
    S.SetPageSize(10);
    S.UpdatePosition(34, true, 0);
    EXPECT_EQ(S.Position(), 34);
    // The released position is set and reported first and snapped afterwards, so the handler sees
    // 36 and then 40, with one release for the pair. Without the flag, 34 stayed between pages.
    S.UpdatePosition(36, true, nbpReleased);
    EXPECT_EQ(S.Position(), 40);
    EXPECT_EQ(S.Changes, (std::vector<double>{34, 36, 40}));
    EXPECT_EQ(S.Releases, 1);
    // 25 / 10 is 2.5 pages, which rounds to 2 and so to 20.
    S.UpdatePosition(25, false, nbpReleased); // a half: to the even page
    EXPECT_EQ(S.Position(), 20);
}

TEST_F(QuickScroller, EventsFollowTheFlags)
{
    auto& S = Place(nbCanSelect);
    S.SetMinMax(0, 100, 0);
    // Setting the bar up may already have reported positions, so the record is emptied before the
    // counting starts.
    S.Changes.clear();
    S.UpdatePosition(10, false, 0);
    EXPECT_TRUE(S.Changes.empty());
    S.UpdatePosition(10, true, 0); // nothing changed: nothing fired
    EXPECT_TRUE(S.Changes.empty());
    S.UpdatePosition(12, true, nbpSmoothed);
    EXPECT_EQ(S.Changes, (std::vector<double>{12}));
    EXPECT_EQ(S.Releases, 0);
    // The release event depends on the flag alone; the change event also needs a new value, which
    // is why Changes stays at one entry.
    S.UpdatePosition(12, true, nbpReleased); // released though nothing changed
    EXPECT_EQ(S.Releases, 1);
    EXPECT_EQ(S.Changes.size(), 1u);

    // Clipped into the move range: the start and the end.
    S.SetMoveMinMax(20, 60);
    // SetSel with flags 0 does not hold to the move range, so 10 stands although the range starts
    // at 20.
    S.SetSel(10, 30, true, 0);
    EXPECT_EQ(S.Position(), 10);
    // Moving the length of 20 to 5 gives 5..25, and clipping to 20..60 leaves 20..25, a length of
    // 5. In the second case 55..75 is cut to 55..60.
    S.UpdatePosition(5, true, nbpClipToMoveRange); // the end stays where it was clipped to
    EXPECT_EQ(S.Position(), 20);
    EXPECT_EQ(S.SelLength(), 5);
    S.SetSel(30, 50, true, 0);
    S.UpdatePosition(55, true, nbpClipToMoveRange);
    EXPECT_EQ(S.Position(), 55);
    EXPECT_EQ(S.SelLength(), 5);
}

TEST_F(QuickScroller, DragSamplesAreAtLeastTwentyFourMillisecondsApart)
{
    auto& S = Place();
    // A reference, so the checks below read the live samples and not a copy.
    const TInertiaMem& M = S.InertiaMem;
    EXPECT_FALSE(M.Sampled);
    // The first sample fills both the previous and the last slot, so the two times start out
    // equal.
    S.UpdatePosition(10, true, nbpInertia);
    const uint32_t First = M.LastTime;
    ASSERT_TRUE(M.Sampled);
    EXPECT_EQ(M.Prev, 10);
    EXPECT_EQ(M.PrevTime, First);
    Kit.Step(16);
    S.UpdatePosition(20, true, nbpInertia); // 16 ms later: dropped
    EXPECT_EQ(M.Last, 10);
    EXPECT_EQ(M.LastTime, First);
    Kit.Step(16);
    // The dropped sample left LastTime alone, so the gap is counted from the first one: 16 + 16 =
    // 32, which is above 24. The old last sample then moves into the previous slot.
    S.UpdatePosition(30, true, nbpInertia); // 32 ms after the last sample
    EXPECT_EQ(M.Prev, 10);
    EXPECT_EQ(M.PrevTime, First);
    EXPECT_EQ(M.Last, 30);
    EXPECT_EQ(M.LastTime - First, 32u);
    S.UpdatePosition(40, true, 0); // not a drag: no sample
    EXPECT_EQ(M.Last, 30);
}

TEST_F(QuickScroller, SmoothedMovesReportFromTheClockAndJumpWithoutTheFlag)
{
    auto& S = Place();
    S.SetSmoothingTime(100);
    S.UpdatePosition(50, true, nbpSmoothed);
    // Position gives the target at once; GetSmoothedPosition is the value that travels towards it.
    EXPECT_EQ(S.Position(), 50);
    EXPECT_EQ(S.IsSmoothing(), 1);
    const size_t AtOnce = S.Changes.size(); // the tick's first run, called at once
    // Capped at 2000 ms, so that a move which doesn't settle fails the next check instead of
    // hanging the test.
    for (int32_t Ms = 0; Ms < 2000 && S.IsSmoothing(); Ms += 16)
        Kit.Step(16);
    EXPECT_EQ(S.IsSmoothing(), 0);
    EXPECT_GT(S.Changes.size(), AtOnce + 3);
    EXPECT_EQ(S.GetSmoothedPosition(), 50);
    S.Changes.clear();
    S.UpdatePosition(80, true, nbpSmoothed);
    Kit.Step(16);
    const double Between = S.GetSmoothedPosition();
    EXPECT_GT(Between, 50);
    EXPECT_LT(Between, 80);
    // A plain move made halfway through a smoothed one ends the smoothing, and both positions
    // agree again.
    S.UpdatePosition(10, true, 0); // unsmoothed: shown at once
    EXPECT_EQ(S.IsSmoothing(), 0);
    EXPECT_EQ(S.GetSmoothedPosition(), 10);
    EXPECT_EQ(S.Changes.back(), 10);
}

TEST_F(QuickScroller, KeepsItsPositionInTheSettingsStore)
{
    // Declared before the Ini, so it is destroyed after it and stays in place for as long as the
    // settings are used.
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    auto& S = Place();
    S.SetName(u"Zoom");
    S.SetPosition(42.6);
    TValueControl* const Written[] = {&S};
    ControlsFromToReg(Written, Ini, "Values", true);
    auto& Other = Place(nbSlideKnob, {10, 40, 210, 60});
    // Both bars carry the same name, so the second finds the value the first one wrote.
    Other.SetName(u"Zoom");
    TValueControl* const Read[] = {&Other};
    ControlsFromToReg(Read, Ini, "Values", false);
    // 42.6 comes back as 43, so the store keeps whole numbers. Loading reports the change once, as
    // a move by the user would.
    EXPECT_EQ(Other.Position(), 43);
    EXPECT_EQ(Other.Changes, (std::vector<double>{43}));
}

TEST_F(QuickScroller, TrackPressesAndHeldArrowsMoveThePosition)
{
    auto& S = Place();
    // The sign is dropped, so the right arrow below adds 2 and the left one takes 2 away.
    S.SetLineSize(-2); // its size counts
    // The knob's centre goes under the pointer: x 100 of the bar is position 50.
    Kit.Click(S, {100, 10});
    // Half the gap of 20 is taken off the pointer to get the knob's start: (90 - 23) / 134 * 100 =
    // 50. The knob's left edge is then 89, and 89 + 11 is the pointer's 100.
    EXPECT_EQ(S.Position(), S.ScreenToPos(100 - 10));
    EXPECT_EQ(S.Knob->Left() + 11, 100);
    EXPECT_EQ(S.Releases, 1);
    EXPECT_EQ(S.HitKind, -1);
    EXPECT_FALSE(S.Knob->Checked());

    // A drag from the knob keeps the point where it was grabbed.
    const double Before = S.Position();
    // 67 pixels are half of the 134 of travel, so the position moves by 50. Grabbing at 5 instead
    // of the centre, 11, would show a knob that jumps to the pointer.
    Kit.Drag(*S.Knob, {5, 10}, {5 + 67, 10});
    EXPECT_NEAR(S.Position(), Before + 50, 0.5);
    EXPECT_EQ(S.Releases, 2);

    // The right arrow: a line at once, the next after 240 ms, then every 30 ms.
    S.SetPosition(10);
    S.Changes.clear();
    Kit.MouseDown(*S.RightBtn(), {10, 10});
    EXPECT_EQ(S.Changes, (std::vector<double>{12}));
    EXPECT_EQ(S.BtnTimerSpeed, 1);
    // The clock goes on in steps of 10 ms, fine enough to meet both the 240 ms delay and the 30 ms
    // repeats: 14 after the delay, then two more lines of 2 give 18.
    Kit.Step(240, 10);
    EXPECT_EQ(S.Position(), 14);
    Kit.Step(60, 10);
    EXPECT_EQ(S.Position(), 18);
    Kit.MouseUp(*S.RightBtn(), {10, 10});
    EXPECT_EQ(S.BtnTimerSpeed, 0);
    EXPECT_EQ(S.Releases, 3);
    // The timer must be dead after the button is let go; a repeat left running would add about
    // three lines here.
    Kit.Step(100, 10);
    EXPECT_EQ(S.Position(), 18);
    Kit.Click(*S.LeftBtn(), {10, 10});
    EXPECT_EQ(S.Position(), 16);
}

namespace {

// One bar to lay out, 200 pixels long at 96 PPI unless said otherwise; the script gets what the
// bar was given and the client size it ended with.
struct TLayoutCase {
    // The cases are filled in by position, so a new field belongs at the end, with a default.
    // SelMin is the smallest selection passed to SetMinMax, HandlerAdds the pixels a handler adds
    // to the knob's width, and InputDevice the value put into the global InputDeviceType.
    const char* Name;
    TNumBarOptions Options;
    double Min = 0, Max = 100, PageSize = 10, Position = 30;
    double SelMin = 0, SelLength = 0;
    int32_t Length = 200;
    int32_t HandlerAdds = -1; // -1: no handler
    int32_t InputDevice = 0;
};

// An option missing from this table does not reach the script. nbSlideKnob is left out, so the
// default case sends an empty list.
const std::pair<TNumBarOption, const char*> OptionNames[] = {
    {nbCanSelect, "nbCanSelect"},         {nbPages, "nbPages"},
    {nbHideArrows, "nbHideArrows"},       {nbArrowsOnly, "nbArrowsOnly"},
    {nbShowNumber, "nbShowNumber"},       {nbSnapKnobWidth, "nbSnapKnobWidth"},
    {nb1To1KnobWidth, "nb1To1KnobWidth"},
};

// Each word and space counts, since the row is compared as a whole with the script's. Boxes are
// written as left, top, width, height, but the hot area as its four edges. Arrows that were not
// made give "none", and arrows that exist but are not shown give "hidden" with their width.
std::string LayoutRow(TQuickScroller& S, const std::string& Name)
{
    std::ostringstream R;
    auto Box = [&R](const TRect& B) {
        R << B.Left << " " << B.Top << " " << B.Right - B.Left << " " << B.Bottom - B.Top;
    };
    R << Name << " arrows ";
    if (!S.LeftBtn()) {
        R << "none";
    } else if (!S.LeftBtn()->Visible()) {
        R << "hidden aw " << S.ArrowsWidth();
    } else {
        Box(S.LeftBtn()->BoundsRect());
        R << " / ";
        Box(S.RightBtn()->BoundsRect());
        R << " aw " << S.ArrowsWidth();
    }
    R << " zone " << S.KnobZoneLeft << " " << S.KnobZoneWidth << " knob " << (S.Knob->Visible() ? "shown " : "hidden ");
    Box(S.Knob->BoundsRect());
    const TRect& Hot = S.Knob->HotRect();
    R << " gap " << S.KnobWidthGap << " dot " << S.PageDotW << " hot " << Hot.Left << " " << Hot.Top << " "
      << Hot.Right << " " << Hot.Bottom;
    return R.str();
}

std::vector<std::string> ScriptRows(const std::string& Cases)
{
    vntest::TTempFolder Folder;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Python opens it.
    std::ofstream(Folder.Path("cases.json")) << Cases;
    const std::string Command = "python3 " VN_TEST_DATA "/scroller_layout.py " + Folder.Path("cases.json") + " " +
                                Folder.Path("layout.txt");
    // An ASSERT cannot be used in a function that returns a value. After a failed run there may be
    // no rows to read, and the caller's size check then reports it.
    EXPECT_EQ(std::system(Command.c_str()), 0);
    std::ifstream In(Folder.Path("layout.txt"));
    std::vector<std::string> Rows;
    for (std::string Line; std::getline(In, Line);)
        Rows.push_back(Line);
    return Rows;
}

} // namespace

// Arrows, zone, knob length and place, page dots and the knob's mouse area, at two PPIs and in
// both orientations: all against the script.
TEST(QuickScrollerLayout, MatchesTheWorkedOutLayouts)
{
    VN_REQUIRE_TOOLS("python3");
    // In too-short, two arrows of 23 need 46 pixels of a bar 40 long. select-touch differs from
    // select by the input device alone, and select-narrow puts a selection of 2 at the very end,
    // 98..100.
    const TLayoutCase Cases[] = {
        {"default", nbSlideKnob},
        {"pages", nbPages, 0, 40, 10, 20},
        {"arrows-only", nbArrowsOnly},
        {"no-arrows", nbHideArrows},
        {"too-short", nbSlideKnob, 0, 100, 10, 30, 0, 0, 40},
        {"number", nbShowNumber, 0, 1000, 10, 300},
        {"snapped", nbSnapKnobWidth, 0, 5, 10, 3},
        {"one-to-one", nb1To1KnobWidth},
        {"select", nbCanSelect, 0, 100, 10, 20, 5, 30},
        {"select-touch", nbCanSelect, 0, 100, 10, 20, 5, 30, 200, -1, 2},
        {"select-narrow", nbCanSelect, 0, 100, 10, 98, 2, 2},
        {"handler", nbSlideKnob, 0, 100, 10, 30, 0, 0, 200, 30},
    };
    for (uint32_t Ppi : {96u, 144u}) {
        TControlKit Kit(TKitFonts::Recording, Ppi);
        Kit.RecordedFont().WidthPerChar = 7;
        std::vector<std::pair<TScrollerProbe*, const TLayoutCase*>> Bars;
        for (const TLayoutCase& C : Cases)
            for (TTrackBarOrientation O : {trHorizontal, trVertical}) {
                // A vertical bar swaps the sides: 20 wide and Length tall.
                const TRect B = O == trVertical ? TRect{10, 10, 30, 10 + C.Length} : TRect{10, 10, 10 + C.Length, 30};
                Bars.emplace_back(&Kit.Place<TScrollerProbe>(B, nbSlideKnob, O), &C);
            }
        InitDispMetrics();
        SetMainDispMetrics(Kit.Host());
        ASSERT_EQ(GetDispMetrics(*Bars[0].first)->PPI, int32_t(Ppi));
        std::ostringstream Json;
        // 17 significant digits carry a double through text without loss, so the script calculates
        // with the same values.
        Json.precision(17);
        Json << "[";
        std::vector<std::string> Ours;
        for (auto [S, C] : Bars) {
            const std::string Name = std::string(C->Name) + (S->Orientation() == trVertical ? "-v-" : "-h-") +
                                     std::to_string(Ppi);
            InputDeviceType = C->InputDevice;
            S->SetPageSize(C->PageSize);
            // Options come before the range, because SetMinMax takes the smallest selection only
            // when nbCanSelect is already set.
            S->SetOptions(C->Options);
            S->SetMinMax(C->Min, C->Max, C->SelMin);
            if (C->HandlerAdds >= 0)
                S->OnSetKnobWidth = [Adds = C->HandlerAdds](TObject&, int32_t& W) { W += Adds; };
            // A new range leaves the page dots as they were: the arrows' width lays the bar out.
            S->SetArrowsWidth(Ppi == 96 ? 23 : 34);
            S->SetSel(C->Position, C->Position + C->SelLength, false, 0);
            // A position clamped by the range would turn the row into a different case from the
            // one its name promises.
            ASSERT_EQ(S->Position(), C->Position) << Name;
            double NumberW = 0, NumberH = 0;
            // The knob has to fit the longest number the range can show, so the end with the
            // larger absolute value is measured: "1000" for 0..1000.
            const std::string Widest = std::to_string(int64_t(std::max(std::abs(C->Min), std::abs(C->Max))));
            S->QuickFont().GetTextWH(std::u16string(Widest.begin(), Widest.end()), NumberW, NumberH, 0, 0);
            Ours.push_back(LayoutRow(*S, Name));
            // Put back after the row has been read, so the next bar does not inherit this case's
            // device.
            InputDeviceType = 0;

            // Range, position and selection come from the bar and not from the case, so the script
            // works from what the bar settled on. The row is already stored, so a count above 1
            // means that a comma is due.
            Json << (Ours.size() > 1 ? ", " : "") << "{\"name\": \"" << Name << "\", \"ppi\": " << Ppi
                 << ", \"orientation\": \"" << (S->Orientation() == trVertical ? "v" : "h")
                 << "\", \"width\": " << S->ClientWidth() << ", \"height\": " << S->ClientHeight()
                 << ", \"options\": [";
            bool First = true;
            for (const auto& [Option, OptionName] : OptionNames)
                if (C->Options & Option) {
                    Json << (First ? "" : ", ") << "\"" << OptionName << "\"";
                    First = false;
                }
            Json << "], \"min\": " << S->Min() << ", \"max\": " << S->Max() << ", \"page_size\": " << C->PageSize
                 << ", \"position\": " << S->Position() << ", \"sel_length\": " << S->SelLength()
                 << ", \"arrows_width\": " << (Ppi == 96 ? 23 : 34) << ", \"number_width\": " << NumberW
                 << ", \"input_device\": " << C->InputDevice << ", \"handler_adds\": "
                 << (C->HandlerAdds >= 0 ? std::to_string(C->HandlerAdds) : "null") << "}";
        }
        Json << "]";
        const std::vector<std::string> Worked = ScriptRows(Json.str());
        // Stops here when the counts differ, as the loop below indexes both lists together.
        ASSERT_EQ(Worked.size(), Ours.size()) << Ppi;
        for (size_t I = 0; I < Ours.size(); ++I)
            EXPECT_EQ(Ours[I], Worked[I]);
    }
}
