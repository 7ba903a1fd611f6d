/*
 * Checks a tool bar's own handling of the mouse, docked and floating: the grip drags, the strip at
 * the right end sizes, and what the bar does not take goes on to its parent. The fixture collects
 * drag changes, visibility changes and presses that reach the host in one list, so tests compare
 * order as well as content. Later tests take the bar out into a floating window and back, and
 * through a saved placement. Positions follow from the kit's host, whose client area starts at
 * (100, 100) on the screen.
 */
#include "Units/controls/QuickDock_ToolBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/QuickDock_FloatForm.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MouseInput.h"
#include "testing/TempVelvonaHome.h"

namespace {

using TEvents = std::vector<std::string>;

// A sizable bar 200 x 30 at (20, 20) of the kit's host, its grip and strip 8 wide.
class QuickToolBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bar.SetOptions(qtbHSizable);
        // Unlike the widths the tests set, so a reset to it shows.
        Bar.DefaultWidth = 150;
        Bar.OnDragChanged = [this](TObject&) { Events.push_back(Bar.IsDragged() ? "dragged" : "released"); };
        Bar.OnVisibleChanged = [this](TObject& Sender) {
            Events.push_back(std::string(&Sender == &Bar ? "bar " : "window ") + (Bar.Visible() ? "shown" : "hidden"));
        };
        Kit.Host().OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) {
            Events.push_back("host down " + std::to_string(X) + "," + std::to_string(Y));
        };
    }
    TQuickDockForm* FloatingWindow() { return dynamic_cast<TQuickDockForm*>(Bar.HostDockSite()); }
    TControlKit Kit;
    TQuickToolBar& Bar = Kit.Place<TQuickToolBar>({20, 20, 220, 50}, nullptr);
    TEvents Events;
};

} // namespace

TEST_F(QuickToolBar, ZonesOfTheGripAndTheSizingStrip)
{
    struct TCase {
        const char* What;
        int32_t Width;
        int32_t X;
        TCursor Cursor;
        bool LeftPressSizes; // else the press goes on to the host (a docked bar's grip)
        bool MiddleResets;
    } Cases[] = {
        {"grip", 200, 3, crToolbarGrip, false, false},
        {"middle", 200, 100, crDefault, false, false},
        {"strip", 200, 195, crSizeWE, true, true},
        // Narrower than both zones: the left button takes the grip, cursor and middle the strip.
        {"narrow, both zones", 12, 6, crSizeWE, false, true},
    };
    for (const TCase& C : Cases) {
        // Set for each case, as the middle click of the one before may have reset the width.
        Bar.SetWidth(C.Width);
        Kit.MouseMove(Bar, {C.X, 10});
        EXPECT_EQ(Bar.Cursor(), C.Cursor) << C.What;

        Events.clear();
        Kit.Click(Bar, {C.X, 10});
        Kit.Pump();
        // A press on the strip starts and ends a sizing drag, one on the grip is told in the
        // host's coordinates, and one between them is told nowhere. For the grip at x 3 that is
        // "host down 23,30", with the bar at (20, 20).
        const TEvents Left = C.LeftPressSizes   ? TEvents{"dragged", "released"}
                             : C.X < 8          ? TEvents{"host down " + std::to_string(20 + C.X) + ",30"}
                                                : TEvents{};
        EXPECT_EQ(Events, Left) << C.What;

        Kit.Click(Bar, {C.X, 10}, VK_MBUTTON);
        EXPECT_EQ(Bar.Width(), C.MiddleResets ? 150 : C.Width) << C.What;
        Kit.Step(1000);
    }
}

TEST_F(QuickToolBar, ADoubleClickOnTheStripRestoresTheWidthOnTheGripItGoesOnToTheHost)
{
    // The strip now covers x 252 to 259, so 255 lies on it.
    Bar.SetWidth(260);
    Kit.Click(Bar, {255, 5});
    Kit.Click(Bar, {255, 5});
    EXPECT_EQ(Bar.Width(), 150);
    Kit.Step(1000);
    Events.clear();
    Kit.Click(Bar, {2, 5});
    Kit.Click(Bar, {2, 5});
    Kit.Pump();
    EXPECT_EQ(Events, (TEvents{"host down 22,25", "host down 22,25"}));
}

TEST_F(QuickToolBar, AShiftGripPressHidesTheBarAndStartsNoDrag)
{
    Kit.Key(VK_SHIFT, true);
    Kit.MouseDown(Bar, {4, 10});
    Kit.Key(VK_SHIFT, false);
    Kit.Pump();
    EXPECT_FALSE(Bar.Visible());
    // No "host down" is in the list either: with Shift held, the grip press is not passed on to
    // the parent.
    EXPECT_EQ(Events, (TEvents{"bar hidden"}));
    EXPECT_FALSE(Bar.Dragging());
    Kit.MouseUp(Bar, {4, 10});
}

TEST_F(QuickToolBar, SizingFollowsThePointerWithinTheConstraints)
{
    Bar.Constraints.MinWidth = 60;
    Bar.Constraints.MaxWidth = 300;
    Kit.MouseDown(Bar, {196, 10});
    // Sizing counts as a drag from the press on, before the pointer has moved.
    EXPECT_TRUE(Bar.IsDragged());
    const TPoint Press = Kit.ScreenOf(Bar, {196, 10});
    struct TStep {
        int32_t DX;
        int32_t Width;
    } Steps[] = {{30, 230}, {-20, 180}, {-190, 60}, {200, 300}, {-4, 196}};
    // The width is the 200 at the press plus the pointer's whole offset, kept within 60 to 300:
    // -190 would give 10 and stops at 60, 200 would give 400 and stops at 300. The last step gives
    // 196, so overshooting a limit leaves no error behind.
    for (const TStep& S : Steps) {
        FeedMouseMove({Press.X + S.DX, Press.Y});
        Kit.Pump();
        EXPECT_EQ(Bar.Width(), S.Width) << S.DX;
    }
    Kit.MouseUp(Bar, {192, 10});
    EXPECT_EQ(Events, (TEvents{"dragged", "released"}));
    EXPECT_FALSE(Bar.IsDragged());
}

TEST_F(QuickToolBar, TouchTargetsAreGripAndStripOrTheWholeBarWithAPopupMenu)
{
    auto Score = [this](int32_t X) {
        TTouchHitTestingInput Input;
        Input.point = Kit.ScreenOf(Bar, {X, 15});
        // A contact of 3 x 3 pixels centred on the point, small enough to touch one zone at a
        // time.
        Input.boundingBox = {Input.point.X - 1, Input.point.Y - 1, Input.point.X + 2, Input.point.Y + 2};
        Input.nonOccludedBoundingBox = Input.boundingBox;
        // The closeness, above the adjusted point: 0 is no target.
        return uint64_t(SendMessage(Bar.Handle(), WM_TOUCHHITTESTING, 0, LPARAM(&Input))) >> 32;
    };
    EXPECT_EQ(Score(100), 0u);
    EXPECT_GT(Score(3), 0u);
    EXPECT_GT(Score(197), 0u);
    // Without the sizable option there is no strip to hit.
    Bar.SetOptions(0);
    EXPECT_EQ(Score(197), 0u);
    TPopupMenu Menu(nullptr);
    Bar.SetPopupMenu(&Menu);
    EXPECT_GT(Score(100), 0u);
    // The menu is local to the test and goes before the fixture's bar does, so the bar must let go
    // of it first.
    Bar.SetPopupMenu(nullptr);
}

TEST_F(QuickToolBar, AFloatingBarDragsOnlyPastTheThresholdAndItsWindowMovesToTheDrop)
{
    ASSERT_TRUE(Bar.ManualFloat({600, 400, 800, 430}));
    Kit.Pump();
    TQuickDockForm* Window = FloatingWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Bar.Floating());
    EXPECT_EQ(Bar.BoundsRect(), (TRect{0, 0, 200, 30}));
    EXPECT_TRUE(Window->Visible());
    EXPECT_EQ(Window->ClientWidth(), 200);
    EXPECT_EQ(Window->ClientHeight(), 30);
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());

    Events.clear();
    const int32_t T = GetSystemMetrics(SM_CXDRAG);
    Kit.MouseDown(Bar, {4, 10});
    const TPoint Press = Kit.ScreenOf(Bar, {4, 10});
    // One pixel short of the system's drag distance, so nothing may be told yet.
    FeedMouseMove({Press.X + T - 1, Press.Y});
    Kit.Pump();
    EXPECT_TRUE(Events.empty());
    FeedMouseMove({Press.X + 100, Press.Y + 50});
    Kit.Pump();
    EXPECT_EQ(Events, (TEvents{"dragged"}));
    EXPECT_FALSE(Window->ScreenSnap);
    FeedMouseButton(VK_LBUTTON, false);
    Kit.Pump();
    EXPECT_EQ(FloatingWindow(), Window);
    // The drop is measured from the press, threshold included: (600, 400) moved by (100, 50).
    EXPECT_EQ(Window->BoundsRect(), (TRect{700, 450, 900, 480}));
    EXPECT_TRUE(Window->ScreenSnap);
    EXPECT_EQ(Events, (TEvents{"dragged", "released"}));
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());
}

TEST_F(QuickToolBar, ADockedBarDroppedOutsideAnySiteFloatsAndDockingBackFreesTheWindow)
{
    Kit.Host().DockSite = true;
    // A docked bar's grip press reaches its parent, which starts the dock drag (as a control
    // bar does when its band leaves it) while it holds the mouse from the press.
    Kit.Host().OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) {
        Bar.BeginDrag(false, -1);
    };
    Kit.Drag(Bar, {4, 10}, {4, 510}, 4);
    TQuickDockForm* Window = FloatingWindow();
    ASSERT_NE(Window, nullptr);
    // The bar stood at (120, 120) on the screen and was dragged 500 down.
    EXPECT_EQ(Window->BoundsRect(), (TRect{120, 620, 320, 650}));
    EXPECT_EQ(Bar.Parent(), Window);
    EXPECT_EQ(Events, (TEvents{"dragged", "window shown", "released"}));
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());

    // Back onto the host, which is a dock site.
    Events.clear();
    Kit.Drag(Bar, {4, 10}, {4, -400}, 4);
    Kit.Pump();
    EXPECT_EQ(Bar.Parent(), &Kit.Host());
    EXPECT_EQ(Bar.HostDockSite(), &Kit.Host());
    // 410 up from 620 is 210 on the screen, which is 110 in the host.
    EXPECT_EQ(Bar.BoundsRect(), (TRect{20, 110, 220, 140}));
    EXPECT_EQ(Events, (TEvents{"dragged", "released"}));
    // Only the pointer's value is compared, as the window it pointed to is expected to be gone.
    bool WindowLeft = false;
    for (int32_t i = 0; i < Screen->FormCount(); ++i)
        WindowLeft |= Screen->Forms(i) == Window;
    EXPECT_FALSE(WindowLeft);
}

TEST_F(QuickToolBar, ItsPlacementKeepsWhereItFloatsAndItsScaleItsHandles)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    TQuickRegIniFile Ini(u"Software\\Quorvane\\Velvona 12");
    Bar.SetName(u"TimeBar");
    ASSERT_TRUE(Bar.ManualFloat({600, 400, 800, 430}));
    Kit.Pump();
    WriteFormPlacement(Bar, Ini, "Bars", fpDockParent | fpPosition | fpSize);
    // The default differs from the expected empty string, so a value that was not written would
    // fail here. Left is the window's place on the screen, not the bar's 0 inside it.
    EXPECT_EQ(Ini.ReadString(u"Bars\\TimeBar", u"Parent", u"x"), u"");
    EXPECT_EQ(Ini.ReadInteger(u"Bars\\TimeBar", u"Left", 0), 600);

    Kit.Host().DockSite = true;
    // Docked again first, so that reading the placement has to float the bar anew to bring it back
    // to (600, 400).
    ASSERT_TRUE(Bar.ManualDock(&Kit.Host(), {20, 20, 220, 50}));
    Kit.Pump();
    EXPECT_FALSE(Bar.Floating());
    ReadFormPlacement(Bar, Ini, "Bars");
    Kit.Pump();
    auto* Window = dynamic_cast<TQuickDockForm*>(Bar.HostDockSite());
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(Window->BoundsRect(), (TRect{600, 400, 800, 430}));

    Bar.ChangeScale(3, 2);
    // The handles scale with the bar: 8 * 3 / 2.
    EXPECT_EQ(Bar.HandleSize(), 12);
}
