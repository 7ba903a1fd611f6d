#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/gui/LayeredForms.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/Application.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace layered_form_desktop_test {

// The part of an X window that takes the pointer, as the X server has it.
std::vector<TRect> XInputShape(const std::string& Display, unsigned long Window)
{
    ::Display* X = XOpenDisplay(Display.c_str());
    if (!X)
        return {};
    int Count = 0, Ordering = 0;
    XRectangle* Rects = XShapeGetRectangles(X, Window, ShapeInput, &Count, &Ordering);
    std::vector<TRect> Shape;
    for (int I = 0; I < Count; ++I)
        Shape.push_back({Rects[I].x, Rects[I].y, Rects[I].x + Rects[I].width, Rects[I].y + Rects[I].height});
    XFree(Rects);
    XCloseDisplay(X);
    return Shape;
}

// A glow in the margin (half opaque, so that it is part of the window's shape on a desktop
// without a compositor), the panel opaque; counts the presses it gets.
struct TGlowingForm : TLayeredForm {
    using TLayeredForm::TLayeredForm;
    void Paint() override
    {
        FDIB->FillRect(FDIB->GetRect(), 0x80402000, 256);
        FDIB->FillRect({FNCBorder.Left, FNCBorder.Top, FDIB->Width() - FNCBorder.Right, FDIB->Height() - FNCBorder.Bottom},
                       0xFF2060E0, 256);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override
    {
        ++Presses;
        TLayeredForm::MouseDown(Button, Shift, X, Y);
    }
    int32_t Presses = 0;
};

TEST(LayeredFormDesktop, ClicksInTheMarginReachTheWindowBelow)
{
    VN_REQUIRE_X11("xdotool");
    InitDispMetrics();
    auto* App = new TApplication(nullptr);
    x11test::TPaintedWindow Underneath(RGB(10, 10, 10), {700, 100, 1000, 400});
    // Settled first: on a loaded machine its late activation could raise it over the form.
    x11test::AwaitXWindow(Underneath.Wnd);
    auto* Form = new TGlowingForm(App);
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    Form->SetNCBorder({40, 40, 40, 40});
    Form->Relocate({790, 190, 910, 310}, true);
    Form->Show();
    x11test::PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Form->Handle()); });
    // Other programs' windows below get the margin's clicks too.
    EXPECT_EQ(XInputShape(X11->Display, X11->Backend->XWindowOf(Form->Handle())), (std::vector<TRect>{{40, 40, 160, 160}}));
    x11test::ForgetInput();

    x11test::RunOnDisplay("xdotool mousemove 765 250 click 1");
    EXPECT_TRUE(x11test::PumpUntil([&] { return x11test::Saw(Underneath.Wnd, WM_LBUTTONUP); }));
    EXPECT_EQ(Form->Presses, 0);

    x11test::ForgetInput();
    x11test::RunOnDisplay("xdotool mousemove 850 250 click 1");
    EXPECT_TRUE(x11test::PumpUntil([&] { return Form->Presses > 0; }));
    EXPECT_FALSE(x11test::Saw(Underneath.Wnd, WM_LBUTTONDOWN));
    delete App;
    FreeDispMetrics();
}

} // namespace layered_form_desktop_test
