/*
 * Checks that a number bar keeps whole numbers on top of a scroller that works in fractions, and
 * that a scroll box's scroller swallows context menus. Values go in through the bar, through its
 * TQuickScroller base or through the INumBar interface, and are read back from the bar and its
 * base, so the views must agree. Animation is advanced by the kit's clock.
 */
#include "Units/controls/NumB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Menus.h"

TEST(NumBar, NeverSelectsAndReadsWholeNumbers)
{
    TControlKit Kit;
    TNumBar Loose(nullptr); // made in code: whole numbers only once its options are written
    EXPECT_EQ(Loose.Options(), nbHideArrows | nbSlideKnob);

    auto& N = Kit.Place<TNumBar>({10, 10, 210, 30}, nullptr);
    // The option to select is dropped and nbInteger put in its place, so a selection length
    // written later stays 0.
    N.SetOptions(nbCanSelect);
    EXPECT_EQ(N.Options(), nbInteger);
    N.SetSelLength(5);
    EXPECT_EQ(N.SelLength(), 0);

    // The qualified call writes through the base class, which takes fractions; the bar still
    // answers 2.
    N.TQuickScroller::SetLineSize(2.5);
    EXPECT_EQ(N.GetLineSize(), 2);
    N.SetLineSize(3);
    EXPECT_EQ(N.GetLineSize(), 3);
    N.TQuickScroller::SetPageSize(10.5);
    EXPECT_EQ(N.PageSize(), 10);

    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while -1 is held at the
    // lower end, 0.
    for (auto [To, Expected] : {std::pair{2.5, 2}, std::pair{3.5, 4}, std::pair{-1.0, 0}}) {
        N.UpdatePosition(To, true, 0);
        EXPECT_EQ(N.Position(), Expected) << To;
        EXPECT_EQ(N.TQuickScroller::Position(), Expected) << To;
    }

    N.SetMax(50);
    N.SetMin(10);
    EXPECT_EQ(N.Min(), 10);
    EXPECT_EQ(N.Max(), 50);
    N.SetMoveMax(40); // the lower end goes back to the minimum
    EXPECT_EQ(N.MoveMin(), 10);
    EXPECT_EQ(N.MoveMax(), 40);
    // The same happens the other way round: setting the lower end puts the upper one back to the
    // maximum, 50, and the 40 is lost.
    N.SetMoveMin(20);
    EXPECT_EQ(N.MoveMin(), 20);
    EXPECT_EQ(N.MoveMax(), 50);

    // As the framework's windows hold it.
    INumBar& Bar = N;
    EXPECT_EQ(&Bar.Control(), &N);
    Bar.SetMax(30);
    Bar.SetPositionI(17);
    EXPECT_EQ(Bar.GetPositionI(), 17);
    EXPECT_EQ(Bar.GetKnobZoneWidth(), N.KnobZoneWidth);
    int32_t Changes = 0;
    Bar.SetOnChange([&](TObject&) { ++Changes; });
    Bar.UpdatePosition(21.4, true, 0);
    EXPECT_EQ(N.Position(), 21);
    EXPECT_EQ(Changes, 1);
}

TEST(NumBar, ShowsTheAnimatedPositionRounded)
{
    TControlKit Kit;
    auto& N = Kit.Place<TNumBar>({10, 10, 210, 30}, nullptr);
    N.SetOptions(nbSlideKnob);
    N.SetSmoothingTime(200);
    N.UpdatePosition(60, true, nbpSmoothed);
    // 32 ms of the 200 ms leave the position on its way.
    Kit.Step(32);
    const double Between = N.TQuickScroller::GetSmoothedPosition();
    ASSERT_GT(Between, 0);
    ASSERT_LT(Between, 60);
    // A whole number here would let the rounding check below pass without proving anything.
    EXPECT_NE(Between, std::floor(Between));
    EXPECT_EQ(N.GetSmoothedPosition(), int32_t(Round(Between)));
}

// A right click on a plain scroller without a menu of its own reaches its host, as a child
// window's unhandled context menu does; the panels' scroll bar opens nothing and tells no one.
TEST(QuickScrollBoxScroller, TakesNoTouchKeyboardAndOpensNoMenu)
{
    TControlKit Kit;
    auto& S = Kit.Place<TQuickScrollBoxScroller>({10, 10, 210, 30}, nullptr);
    auto& Plain = Kit.Place<TNumBar>({10, 40, 210, 60}, nullptr);
    EXPECT_FALSE(S.Touch.ParentTabletOptions);
    EXPECT_EQ(S.Touch.TabletOptions, toTouchUIForceOff | toFlickFallbackKeys);
    TPopupMenu Menu(nullptr);
    int32_t Popped = 0;
    Menu.OnPopup = [&Popped](TObject&) { ++Popped; };
    S.SetPopupMenu(&Menu);
    std::vector<TPoint> HostAsked;
    Kit.Host().OnContextPopup = [&](TObject&, TPoint At, bool& Handled) {
        HostAsked.push_back(At);
        Handled = true;
    };
    auto RightClick = [&](TWinControl& Bar) {
        // The point is relative to the bar. For Plain, placed at (10, 40), the host is asked at
        // (10 + 20, 40 + 5) = (30, 45).
        const LPARAM At = PointToLParam(Kit.ScreenOf(Bar, {20, 5}));
        const LRESULT Result = SendMessage(Bar.Handle(), WM_CONTEXTMENU, WPARAM(Bar.Handle()), At);
        Kit.Pump();
        return Result;
    };
    // S has a menu of its own, yet neither the menu nor the host hears of the click.
    EXPECT_EQ(RightClick(S), 0);
    EXPECT_EQ(Popped, 0);
    EXPECT_TRUE(HostAsked.empty());
    EXPECT_EQ(RightClick(Plain), 1);
    EXPECT_EQ(HostAsked, (std::vector<TPoint>{{30, 45}}));
    // Menu is destroyed before Kit and its controls, so it is detached first.
    S.SetPopupMenu(nullptr);
}
