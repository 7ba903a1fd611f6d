/*
 * Drives a scrolling panel on a real X11 server with xdotool and checks the outcome both in the
 * control's own state and in what the server reports. One test pans and collapses a panel hosted
 * by the kit and compares the screen with the composed picture. The other gives a form a panel
 * that fills its inside and drags that panel's corner grip, so mouse input goes to the panel while
 * the result is read from the form and from xwininfo. Each step waits for a condition, because
 * input and repaints arrive asynchronously.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/OutsideTools.h"

namespace {

// A windowless box in the panel's content.
class TDesktopBox : public TControl {
public:
    TDesktopBox(TWinControl& Parent, TRect Bounds) : TControl(nullptr)
    {
        SetParent(&Parent);
        SetBoundsRect(Bounds);
    }
};

// "Width: N" or "Height: N" of xwininfo's answer.
int32_t WindowInfo(unsigned long Id, const std::string& Field)
{
    const std::string Info = x11test::RunOnWindow("xwininfo -id", Id);
    const size_t At = Info.find(Field + ": ");
    // The 2 skips the colon and the space. A missing field gives -1, which no awaited size equals,
    // so a polling caller simply tries again.
    return At == std::string::npos ? -1 : std::atoi(Info.c_str() + At + Field.size() + 2);
}

// Traces the mouse calls to stderr and passes them on unchanged, so the panel behaves as its base
// does.
struct TDbgPanel : TVectorPanel {
    using TVectorPanel::TVectorPanel;
    void MouseDown(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override { fprintf(stderr, "DBG down %d %d\n", X, Y); TVectorPanel::MouseDown(B, S, X, Y); }
    void MouseMove(TShiftState S, int32_t X, int32_t Y) override { fprintf(stderr, "DBG pmove %d %d\n", X, Y); TVectorPanel::MouseMove(S, X, Y); }
};
struct TDbgForm : TVectorForm {
    using TVectorForm::TVectorForm;
    void MouseMove(TShiftState S, int32_t X, int32_t Y) override { fprintf(stderr, "DBG fmove %d %d mr=%d\n", X, Y, int(IsMoveResizing())); TVectorForm::MouseMove(S, X, Y); }
    void MouseUp(TMouseButton B, TShiftState S, int32_t X, int32_t Y) override { fprintf(stderr, "DBG fup %d %d\n", X, Y); TVectorForm::MouseUp(B, S, X, Y); }
};
} // namespace

// A middle-button drag pans the children; a click on the caption's arrow collapses the panel;
// the server shows what the headless core composes.
TEST(VectorPanelDesktop, PansCollapsesAndShowsAsRendered)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    // Declared before the kit, so it is destroyed after it and outlasts the kit's controls.
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& P = Kit.Place<TVectorPanel>({20, 20, 320, 220}, nullptr);
    P.SetScrollOptions(sbScrollChildren | sbPan | sbCollapsible);
    P.SetStyle(psSober);
    P.SetColor(TColor(0x00605040));
    P.QuickFont().SetName("P_Normal");
    P.QuickFont().SetColor(0x00F0F0F0);
    P.SetCaption(u"Rack");
    P.SetCaptionHeight(20);
    TDesktopBox Box(P, {40, 60, 80, 100});
    P.SetVMax(1000);
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100): the panel's at (20, 120).
    EXPECT_TRUE(Kit.User("mousemove 120 220 mousedown 2 mousemove 120 200 mousemove 120 170 mouseup 2",
                         [&] { return Box.Top() == 10 && P.CurrentAction == 0; }))
        << Box.Top();

    // The panel covers (20, 120) to (320, 320) on the screen; the area adds a 20-pixel margin of
    // the host around it.
    const TRect Area{0, 100, 340, 340};
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11, Area), 1);

    // The arrow is aimed at 8 pixels in from the panel's right edge, x = 20 + 300 - 8 = 312,
    // halfway down the caption.
    const int32_t ArrowX = 20 + P.Width() - 8, ArrowY = 120 + P.CaptionR().Bottom / 2;
    // Waiting for the effect's step to reach 1 as well keeps the height below from being read
    // halfway through the collapse.
    EXPECT_TRUE(Kit.User("mousemove " + std::to_string(ArrowX) + " " + std::to_string(ArrowY) + " click 1",
                         [&] { return P.Collapsed() && P.CollapseFX_Step == 1.0f; }));
    EXPECT_EQ(P.Height(), P.CaptionR().Bottom - 1);
}

// Dragging the grip in a panel's bottom-right corner resizes the vector form it sits in (inside
// the form's own sizing border, which the window system answers itself).
TEST(VectorPanelDesktop, SizeGripDragResizesTheRealWindow)
{
    VN_REQUIRE_X11("xdotool", "xwininfo");
    TDesktopKit Kit(*X11);
    TDbgForm Form(nullptr);
    Form.SetBorderStyle(TFormBorderStyle::bsNone);
    Form.SetBorderStyle(vfbsSizable);
    Form.SetBoundsRect({600, 200, 1000, 500});
    auto* P = new TDbgPanel(&Form);
    P->SetParent(&Form);
    P->SetBoundsRect(Form.GetInnerRect());
    P->SetScrollOptions(sbScrollChildren | sbFormSizer);
    Form.Show();
    const unsigned long Id = x11test::AwaitXWindow(Form.Handle());
    ASSERT_NE(Id, 0u);
    // The server must report the initial width, 1000 - 600 = 400, before the pointer is sent to
    // the grip.
    ASSERT_TRUE(x11test::PumpUntil([&] { return WindowInfo(Id, "Width") == 400; }));
    // Taken once in screen coordinates, 6 pixels inside the corner. The drag's targets are offsets
    // from this fixed point, since the corner itself moves as the form grows.
    const TPoint Grip = P->ClientToScreen({P->Width() - 6, P->Height() - 6});
    fprintf(stderr, "DBG grip %d %d form %d %d pointer %d %d\n%s\n", Grip.X, Grip.Y, Form.Left(), Form.Top(), TDesktopKit::Pointer().X, TDesktopKit::Pointer().Y, x11test::RunOnWindow("xwininfo -id", Id).c_str());
    const auto At = [](TPoint Q) { return std::to_string(Q.X) + " " + std::to_string(Q.Y); };
    // The pauses keep press, moves and release apart in time. The last move is 40 right and 30
    // down from the grip, so 400 x 300 becomes 440 x 330.
    EXPECT_TRUE(Kit.User("mousemove " + At(Grip) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                             At({Grip.X + 20, Grip.Y + 10}) + " sleep 0.1 mousemove " + At({Grip.X + 40, Grip.Y + 30}) +
                             " sleep 0.1 mouseup 1",
                         [&] { return Form.Width() == 440 && !Form.IsMoveResizing(); }))
        << Form.Width() << " x " << Form.Height();
    // The form's own size can change before the server's window does, so the server is polled
    // separately.
    EXPECT_TRUE(x11test::PumpUntil([&] {
        return WindowInfo(Id, "Width") == 440 && WindowInfo(Id, "Height") == 330;
    })) << WindowInfo(Id, "Width") << " x " << WindowInfo(Id, "Height");
}
