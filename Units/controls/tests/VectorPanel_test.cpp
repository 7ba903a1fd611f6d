/*
 * Drives vector panels through their public calls and simulated input, then reads back extents,
 * positions, cursors, bounds and messages. A test places a probe panel through the fixture's kit
 * and gives it extents, which create the scrollers, then scrolls it or sends it input. A
 * scroller's position is the target and changes at once, while the panel's own position follows it
 * smoothed, so SettleScrolling has to come between an ordinary scroll and a comparison with where
 * it ends. A press the panel takes for itself shows by its absence from the probe's record.
 */
#include "Units/controls/CommonQuickControls2_VectorPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorPanelProbe.h"
#include "Units/gui/VectorForm.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "testing/TempVelvonaHome.h"

namespace {

constexpr TRect PanelBounds{10, 10, 310, 210}; // 300 x 200

// The kit is a member, so it outlives the locals of a test body: child controls and inner panels
// declared there are destroyed before the panel they sit on.
class VectorPanel : public ::testing::Test {
protected:
    TPanelProbe& Place(TQuickScrollBoxOptions Options = sbScrollChildren, TRect Bounds = PanelBounds)
    {
        return Kit.Place<TPanelProbe>(Bounds, Options);
    }
    TControlKit Kit;
};

// Lets the scrollers' smoothing run out.
void SettleScrolling(TControlKit& Kit) { Kit.Step(1000); }

} // namespace

// The extent has three states: negative means no scroller at all, zero or anything that fits means
// a scroller that exists but stays hidden, and more than the view means a visible one.
TEST_F(VectorPanel, NegativeExtentFreesTheScrollerAndScrollsBack)
{
    auto& P = Place();
    TPanelChild Child(P, {0, 0, 40, 40});
    P.SetHMax(0);
    ASSERT_NE(P.HScroller(), nullptr);
    EXPECT_FALSE(P.HScroller()->Visible()) << "an empty range stays invisible";
    EXPECT_TRUE(P.HScroller()->NoScroll());

    P.SetHMax(500);
    EXPECT_EQ(P.HScroller()->Max(), 200) << "the extent less the view";
    EXPECT_TRUE(P.HScroller()->Visible());
    // The child starts at left 0 and moves against the position, so 150 puts it at -150.
    P.SetHPos(150);
    SettleScrolling(Kit);
    EXPECT_EQ(P.HPos(), 150);
    EXPECT_EQ(Child.Left(), -150);

    // This frees the scroller, so a pointer fetched earlier is dead from here on; the panel must
    // also return to 0 itself, or the child would stay shifted with nothing left to scroll it
    // back.
    P.SetHMax(-1);
    EXPECT_EQ(P.HScroller(), nullptr);
    EXPECT_EQ(P.HPos(), 0);
    EXPECT_EQ(Child.Left(), 0);
    P.SetHPos(30); // no scroller: nothing
    EXPECT_EQ(P.HPos(), 0);
}

TEST_F(VectorPanel, ScrollerShowsOnlyWithRangeThicknessAndRoom)
{
    struct TCase {
        int32_t Extent, Thickness, PanelWidth;
        bool Visible;
    };
    // The length must exceed 1.5 times the thickness: 17 x 1.5 = 25.5.
    const TCase Cases[] = {{500, 17, 300, true}, {300, 17, 300, false}, {500, 0, 300, false},
                           {500, 17, 25, false}, {500, 17, 26, true},   {500, 20, 30, false}};
    for (const TCase& C : Cases) {
        auto& P = Place(sbScrollChildren, {10, 10, 10 + C.PanelWidth, 210});
        P.SetScrollerSize(1, C.Thickness);
        P.SetHMax(C.Extent);
        EXPECT_EQ(P.ScrollerVisible(0), C.Visible)
            << C.Extent << " in " << C.PanelWidth << " at thickness " << C.Thickness;
        // Each round places another panel on the same spot, so the finished one is hidden first.
        P.SetVisible(false);
    }
}

// Each scroller takes room from the other's view: 500 - 283 and 400 - 183 both give a range of
// 217. The vertical extent is set first, so its range and height also have to be worked out again
// when the horizontal scroller appears.
TEST_F(VectorPanel, HorizontalRangeCountsAgainstAVisibleVerticalScroller)
{
    auto& P = Place();
    P.SetVMax(400);
    P.SetHMax(500);
    const TNumBar& H = *P.HScroller();
    const TNumBar& V = *P.VScroller();
    EXPECT_EQ(V.Left(), 300 - 17);
    EXPECT_EQ(H.Max(), 500 - V.Left());
    EXPECT_EQ(H.BoundsRect(), (TRect{0, 200 - 17, 300, 200})) << "the full width";
    EXPECT_EQ(V.BoundsRect(), (TRect{283, 0, 300, 183})) << "stops above the horizontal one";
    EXPECT_EQ(V.Max(), 400 - H.Top());
    EXPECT_EQ(H.LinkedScroller(), &V);
    EXPECT_EQ(V.LinkedScroller(), &H);
    EXPECT_EQ(H.LineSize(), 32);
    EXPECT_EQ(H.PageSize(), 128);
}

// The target is clamped to 0..200 at once, while the shown position lags behind. Between
// BeginLoading and EndLoading the shown position jumps too, even when SetPosEx asks for smoothing
// and inertia.
TEST_F(VectorPanel, PositionsClampAndGoUnsmoothedWhileLoading)
{
    auto& P = Place();
    P.SetVMax(400); // range 200
    P.SetVPos(999);
    EXPECT_EQ(P.VScroller()->Position(), 200);
    EXPECT_NE(P.VPos(), 200) << "smoothed on its way";
    SettleScrolling(Kit);
    EXPECT_EQ(P.VPos(), 200);

    P.BeginLoading();
    P.SetVPos(-5);
    EXPECT_EQ(P.VPos(), 0) << "at once";
    P.SetPosEx(1, 80, nbpSmoothed | nbpInertia | nbpReleased);
    EXPECT_EQ(P.VPos(), 80);
    P.EndLoading();
}

TEST_F(VectorPanel, ScrollToStaysInTheMoveRanges)
{
    auto& P = Place();
    P.SetHMax(600);
    P.SetVMax(600);
    // The move range is narrower than the scroll range, so the requested 10 is raised to 50; the
    // vertical scroller has no such limit set and stops at its maximum, 600 - 183 = 417.
    P.HScroller()->SetMoveMinMax(50, 100);
    P.ScrollTo(10, 5000);
    SettleScrolling(Kit);
    EXPECT_EQ(P.HPos(), 50);
    EXPECT_EQ(P.VPos(), P.VScroller()->Max());
}

TEST_F(VectorPanel, AutoScrollRectBringsEachSideIntoView)
{
    auto& P = Place();
    P.SetHMax(1000);
    P.SetVMax(1000);
    P.ScrollTo(300, 300);
    SettleScrolling(Kit);
    const TRect A = P.GetRect_Action(); // 283 x 183 of content shows
    struct TCase {
        TRect R;
        TPoint Pos;
    };
    // Only the side that lies outside moves, and just far enough: a right edge of 720 needs 720 -
    // 283 = 437, a bottom edge of 720 needs 720 - 183 = 537. The last rectangle is already in view
    // and moves nothing.
    const TCase Cases[] = {{{100, 350, 120, 360}, {100, 300}},
                           {{350, 100, 360, 120}, {300, 100}},
                           {{700, 350, 720, 360}, {720 - A.Right, 300}},
                           {{350, 700, 360, 720}, {300, 720 - A.Bottom}},
                           {{320, 320, 330, 330}, {300, 300}}};
    for (const TCase& C : Cases) {
        P.ScrollTo(300, 300);
        SettleScrolling(Kit);
        P.AutoScrollRect(C.R);
        SettleScrolling(Kit);
        EXPECT_EQ(P.Pos(), C.Pos) << C.R.Left << "," << C.R.Top;
    }
}

// The extent is the furthest right or bottom edge of the visible children plus the padding on that
// side: 500 + 5 and 450 + 7. With no visible child it becomes -1 rather than 0, which also frees
// the scrollers.
TEST_F(VectorPanel, AutomaticExtentsFollowTheChildren)
{
    auto& P = Place(sbScrollChildren | sbAutoHMax | sbAutoVMax);
    P.Padding().SetBounds(0, 0, 5, 7);
    TPanelChild A(P, {10, 10, 500, 60});
    TPanelChild B(P, {0, 100, 50, 450});
    P.Realign();
    EXPECT_EQ(P.HMax(), 505);
    EXPECT_EQ(P.VMax(), 457);
    A.SetVisible(false);
    B.SetVisible(false);
    P.Realign();
    EXPECT_EQ(P.HMax(), -1);
    EXPECT_EQ(P.VMax(), -1);
    EXPECT_EQ(P.HScroller(), nullptr);
}

TEST_F(VectorPanel, ScalingScalesSizesExtentsAndMargins)
{
    struct TCase {
        int32_t M, D, Thickness, Extent, TextLeft;
    };
    // Halves go down: at 3/2 the thickness 17 becomes 25.5 and is kept as 25, and the text margin
    // 3 becomes 4.5 and is kept as 4.
    const TCase Cases[] = {{2, 1, 34, 1000, 6}, {3, 2, 25, 750, 4}, {1, 1, 17, 500, 3}};
    for (const TCase& C : Cases) {
        auto& P = Place();
        P.SetHMax(500);
        P.SetHPos(100);
        SettleScrolling(Kit);
        P.ChangeScale(C.M, C.D);
        EXPECT_EQ(P.HScrollerSize(), C.Thickness) << C.M << "/" << C.D;
        EXPECT_EQ(P.HMax(), C.Extent);
        EXPECT_EQ(P.TextLeft(), C.TextLeft);
        // The position is checked only where the scale really changes; for 1/1 the test leaves it
        // open.
        if (C.M != C.D) {
            EXPECT_EQ(P.HScroller()->Position(), 0) << "scrolled back first";
        }
        P.SetVisible(false);
    }
}

// Input.

TEST_F(VectorPanel, WheelGoesVerticalUnlessAltOrDouble)
{
    auto& P = Place();
    // With no scroller the panel reports the wheel as unhandled.
    EXPECT_FALSE(P.DoMouseWheel(0, -120, {}));
    P.SetHMax(0);
    EXPECT_TRUE(P.DoMouseWheel(0, -120, {})) << "any extent takes the wheel";
    P.SetHMax(1000);
    P.SetVMax(1000);
    struct TCase {
        TShiftState Shift;
        bool Vertical;
    };
    for (const TCase& C : {TCase{0, true}, TCase{ssAlt, false}, TCase{ssDouble, false}}) {
        // Both positions start from 0 each round, so whichever is above 0 afterwards names the
        // axis that took the wheel.
        P.ScrollTo(0, 0);
        SettleScrolling(Kit);
        // A double (tilt) wheel runs the other way.
        EXPECT_TRUE(P.DoMouseWheel(C.Shift, (C.Shift & ssDouble) ? 120 : -120, {}));
        SettleScrolling(Kit);
        EXPECT_EQ(P.VPos() > 0, C.Vertical) << C.Shift;
        EXPECT_EQ(P.HPos() > 0, !C.Vertical) << C.Shift;
    }
}

// Panning adds the pointer's travel to the starting position: from {100, 100} to {60, 80} gives
// 500 + 40 across and 500 + 20 down.
TEST_F(VectorPanel, MiddleButtonPanKeepsTheGrabbedPointAndThrowsOnRelease)
{
    auto& P = Place(sbScrollChildren | sbPan | sbInertia);
    P.SetHMax(2000);
    P.SetVMax(2000);
    P.ScrollTo(500, 500);
    SettleScrolling(Kit);
    Kit.MouseDown(P, {100, 100}, VK_MBUTTON);
    EXPECT_EQ(P.CurrentAction, 1);
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeAll));
    for (int32_t i = 1; i <= 4; ++i) {
        Kit.MouseMove(P, {100 - 10 * i, 100 - 5 * i});
        // Time has to pass between the moves, so that the drag has a speed for the throw to carry
        // on with.
        Kit.Step(16);
    }
    EXPECT_EQ(P.HScroller()->Position(), 540) << "the grabbed content point stays under the pointer";
    EXPECT_EQ(P.VScroller()->Position(), 520);
    // The release comes at the last moved point, so the release itself adds no travel and any
    // later change is inertia.
    Kit.MouseUp(P, {60, 80}, VK_MBUTTON);
    EXPECT_EQ(P.CurrentAction, 0);
    const int32_t AtRelease = P.HScroller()->Position();
    Kit.Step(300);
    EXPECT_GT(P.HScroller()->Position(), AtRelease) << "inertia carries on";
}

// A pan starts only if some scroller has a range: an extent of 100 in a height of 200 creates a
// scroller with nothing to scroll. The cursor is read while the button is down and shows the axis
// that can move.
TEST_F(VectorPanel, PanCursorFollowsTheActiveScrollersAndNeedsOne)
{
    auto& P = Place(sbScrollChildren | sbPan);
    P.SetVMax(100); // fits: no active scroller
    Kit.MouseDown(P, {50, 50}, VK_MBUTTON);
    EXPECT_EQ(P.CurrentAction, 0);
    Kit.MouseUp(P, {50, 50}, VK_MBUTTON);

    P.SetVMax(1000);
    Kit.MouseDown(P, {50, 50}, VK_MBUTTON);
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeNS));
    Kit.MouseUp(P, {50, 50}, VK_MBUTTON);
    P.SetVMax(-1);
    P.SetHMax(1000);
    Kit.MouseDown(P, {50, 50}, VK_MBUTTON);
    EXPECT_EQ(::GetCursor(), Screen->Cursors(crSizeWE));
    Kit.MouseUp(P, {50, 50}, VK_MBUTTON);
}

TEST_F(VectorPanel, ExtraButtonsGoToTheVerticalScrollerUnlessAlt)
{
    auto& P = Place();
    P.SetHMax(1000);
    P.SetVMax(1000);
    TNumBar* Pressed = nullptr;
    P.VScroller()->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { Pressed = P.VScroller(); };
    P.HScroller()->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { Pressed = P.HScroller(); };
    EXPECT_TRUE(P.ForwardPanning(P, TMouseButton::mbX1, 0, 50, 50));
    // The queue is run before looking, so a press delivered as a posted message counts too.
    Kit.Pump();
    EXPECT_EQ(Pressed, P.VScroller());
    Pressed = nullptr;
    EXPECT_TRUE(P.ForwardPanning(P, TMouseButton::mbX2, ssAlt, 50, 50));
    Kit.Pump();
    EXPECT_EQ(Pressed, P.HScroller());
    EXPECT_FALSE(P.ForwardPanning(P, TMouseButton::mbLeft, 0, 50, 50));
}

TEST_F(VectorPanel, CollapseZonePressTogglesWithoutMouseDown)
{
    auto& P = Place(sbScrollChildren | sbCollapsible);
    P.SetCaption(u"Strip");
    P.SetCaptionHeight(20);
    const TRect C = P.CaptionR();
    ASSERT_GT(C.Bottom, 10);
    // Clicks at 297, in the arrow's zone, and then anywhere on the strip while collapsed both
    // toggle without a recorded press. The third click hits the expanded caption away from the
    // arrow, so it is the single ordinary press counted at the end.
    Kit.Click(P, {P.Width() - 3, C.Bottom / 2});
    EXPECT_TRUE(P.Collapsed());
    EXPECT_TRUE(P.Presses.empty());
    Kit.Click(P, {20, C.Bottom / 2}); // a collapsed panel takes its whole strip
    EXPECT_FALSE(P.Collapsed());
    Kit.Click(P, {20, C.Bottom / 2}); // an expanded one only its arrow
    EXPECT_FALSE(P.Collapsed());
    EXPECT_EQ(P.Presses.size(), 1u);
}

// A higher index in Controls lies further in front. The late panel covers the whole client area
// and would hide both scrollers if it were simply appended after them.
TEST_F(VectorPanel, ChildrenAddedLaterStayBelowTheScrollers)
{
    auto& P = Place();
    P.SetHMax(1000);
    P.SetVMax(1000);
    auto Late = std::make_unique<TVectorPanel>(nullptr);
    Late->SetParent(&P);
    Late->SetBoundsRect({0, 0, 300, 200});
    int32_t Index[3] = {-1, -1, -1};
    for (int32_t i = 0; i < P.ControlCount(); ++i) {
        TControl* C = P.Controls(i);
        // Any control that is neither scroller also lands in slot 0, and a scroller that is not
        // found leaves -1 in its slot, which fails the comparisons below.
        Index[C == Late.get() ? 0 : C == P.HScroller() ? 1 : C == P.VScroller() ? 2 : 0] = i;
    }
    EXPECT_LT(Index[0], Index[1]);
    EXPECT_LT(Index[0], Index[2]);
}

// With sbForwardKeys the parent is offered the key first, and a nonzero answer ends it there. An
// answer of zero lets the panel's own handling run, which shows as CM_CHILDKEY reaching the
// parent. Without the option only that second message arrives.
TEST_F(VectorPanel, ForwardedKeysAnsweredByTheParentStopThere)
{
    // Logs the key notifications it is offered and the child keys the panel's own key handling
    // passes up.
    struct TAnsweringPanel : TVectorPanel {
        using TVectorPanel::TVectorPanel;
        std::vector<UINT> Log;
        LRESULT Answer = 1;
        void WndProc(TMessage& M) override
        {
            // The range covers the key-down, key-up and character notifications with their system
            // variants. They are answered without the base class, so the result the panel sees is
            // exactly Answer.
            if (M.Msg >= CN_KEYDOWN && M.Msg <= CN_KEYDOWN + 9) {
                Log.push_back(M.Msg);
                M.Result = Answer;
                return;
            }
            if (M.Msg == CM_CHILDKEY)
                Log.push_back(M.Msg);
            TVectorPanel::WndProc(M);
        }
    };
    auto& Outer = Kit.Place<TAnsweringPanel>({0, 0, 400, 300}, nullptr);
    auto Inner = std::make_unique<TPanelProbe>(sbScrollChildren | sbForwardKeys);
    TPanelProbe& P = *Inner;
    P.SetParent(&Outer);
    EXPECT_EQ(P.Perform(CN_KEYDOWN, VK_DOWN, 0), 1);
    EXPECT_EQ(Outer.Log, std::vector<UINT>{CN_KEYDOWN});
    Outer.Log.clear();
    Outer.Answer = 0;
    P.Perform(CN_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Outer.Log, (std::vector<UINT>{CN_KEYDOWN, CM_CHILDKEY})) << "unanswered, the panel handles it";
    Outer.Log.clear();
    P.SetScrollOptions(sbScrollChildren);
    P.Perform(CN_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Outer.Log, std::vector<UINT>{CM_CHILDKEY});
}

TEST_F(VectorPanel, NonSolidPanelIsATouchTargetOnlyOnItsCaptionStrip)
{
    auto& P = Place();
    P.SetCaption(u"Strip");
    P.SetCaptionHeight(20);
    P.SetSolid(false);
    const TRect C = P.CaptionR();
    // Asks as the system would, with a 4 x 4 contact box around the point in screen coordinates.
    // The upper half of the result is the score, and 0 means the panel is no target there.
    const auto Score = [&](TPoint At) {
        TTouchHitTestingInput In;
        In.point = P.ClientToScreen(At);
        In.boundingBox = {In.point.X - 2, In.point.Y - 2, In.point.X + 2, In.point.Y + 2};
        return uint64_t(P.Perform(WM_TOUCHHITTESTING, 0, LPARAM(&In))) >> 32; // the closeness
    };
    EXPECT_NE(Score({P.Width() - 20, C.Bottom / 2}), 0) << "beyond the tab, on the strip";
    EXPECT_EQ(Score({50, 120}), 0);
    P.SetQuickControlStyle(P.QuickControlStyle() | csSolid | csTouchSolid);
    EXPECT_NE(Score({50, 120}), 0) << "solid for touch: all of it";
}

// The pointer goes from the arrow straight to the grip before it reaches plain ground, so the
// user's cursor has to survive a change from one zone to another and not be replaced by the first
// zone's.
TEST_F(VectorPanel, HoverCursorShowsTheZonesAndGivesTheUsersBack)
{
    auto& P = Place(sbScrollChildren | sbCollapsible | sbFormSizer);
    P.SetCaptionHeight(20);
    P.SetCursor(crHandPoint);
    Kit.MouseMove(P, {P.Width() - 5, 8});
    EXPECT_EQ(P.Cursor(), 207) << "the collapse arrow";
    Kit.MouseMove(P, {P.Width() - 3, P.Height() - 3});
    EXPECT_EQ(P.Cursor(), crSizeNWSE) << "the size grip";
    Kit.MouseMove(P, {100, 100});
    EXPECT_EQ(P.Cursor(), crHandPoint);
}

TEST_F(VectorPanel, SizeGripResizesTheVectorFormItSitsOn)
{
    TVectorForm Form(nullptr);
    Form.SetBorderStyle(TFormBorderStyle::bsNone);
    Form.SetBorderStyle(vfbsSizable);
    Form.SetBoundsRect({600, 100, 1000, 400});
    Form.Show();
    Kit.Pump();
    // The panel has no owner but gets the form as its parent, so it must be allocated with new and
    // not also be held by a smart pointer.
    auto* P = new TPanelProbe(sbScrollChildren | sbFormSizer); // the form frees it
    P->SetParent(&Form);
    P->SetBoundsRect({0, 0, 400, 300});
    Kit.Pump();
    // The panel fills the 400 x 300 form, so its grip is the form's corner. The press starts the
    // form's resizing instead of OnMouseDown, and a drag of 40 by 30 gives 440 x 330.
    Kit.MouseDown(*P, {395, 295});
    EXPECT_TRUE(Form.IsMoveResizing());
    EXPECT_TRUE(P->Presses.empty());
    Kit.MouseMove(*P, {435, 325});
    Kit.MouseUp(*P, {435, 325});
    EXPECT_EQ(Form.Width(), 440);
    EXPECT_EQ(Form.Height(), 330);
}

TEST_F(VectorPanel, SettingsStoreKeepsTheCollapse)
{
    // The temporary home is declared before the ini file, so it is in place when that is opened
    // and goes away after it.
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    auto& P = Place(sbScrollChildren | sbCollapsible);
    P.SetName(u"Details");
    P.SetCollapsed(true);
    TValueControl* const Written[] = {&P};
    ControlsFromToReg(Written, Ini, "Panels", true);
    auto& Other = Place(sbScrollChildren | sbCollapsible);
    // The stored state is found again by the control's name, so both panels need the same one; the
    // last argument of ControlsFromToReg chooses between writing (true) and reading (false).
    Other.SetName(u"Details");
    TValueControl* const Read[] = {&Other};
    ControlsFromToReg(Read, Ini, "Panels", false);
    EXPECT_TRUE(Other.Collapsed());
}
