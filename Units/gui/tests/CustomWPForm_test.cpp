/*
 * Drives TCustomWPForm through real window messages and fed input on the headless backend: limits
 * and steps in sizing, the non-client border, snapping, maximizing, collapsing, scaling, and the
 * routing of clicks, wheel and touch. NewForm shows a borderless form owned by the test's
 * application, and input is fed first and then pumped, because nothing reaches a form before its
 * messages are dispatched. Some tests change settings that outlast them, such as WindowLimits or
 * the monitor layout, and these have to be put back.
 */
#include "Units/gui/CustomWPForm.h"

#include <gtest/gtest.h>

#include "Units/gui/QuickControls.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Monitors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/MoveSizeLoop.h"
#include "platform/win/WindowBackend.h"

namespace {

// Handles what is queued and returns once the queue is empty; it does not wait for more.
void PumpWPForms()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

// The move comes first because a button event carries no position: the click lands where the
// pointer is.
void ClickWPForms(TPoint At, uint16_t Button = VK_LBUTTON)
{
    FeedMouseMove(At);
    FeedMouseButton(Button, true);
    FeedMouseButton(Button, false);
    PumpWPForms();
}

// The second monitor lies to the right of the first, and its work area begins 30 pixels below its
// top, so the two areas cannot be mistaken for each other.
const std::vector<TMonitorDesc> TwoWPMonitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96},
                                              {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1024}, 96, 96}};

class CustomWPForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
    }
    void TearDown() override
    {
        // The forms go before the layout changes back, so none of them sees the switch to one
        // monitor.
        delete App;
        HeadlessBackend()->SetMonitors({TwoWPMonitors[0]});
    }
    TCustomWPForm* NewForm(TRect Bounds)
    {
        auto* Form = new TCustomWPForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBoundsRect(Bounds);
        Form->Show();
        PumpWPForms();
        return Form;
    }
    // WM_SIZING carries a pointer to the proposed rectangle, which the form corrects in place.
    // SendMessage returns after that is done, so the local copy holds the result.
    TRect Sizing(TCustomWPForm& Form, WPARAM Edge, TRect R)
    {
        SendMessage(Form.Handle(), WM_SIZING, Edge, reinterpret_cast<LPARAM>(&R));
        return R;
    }
    TApplication* App = nullptr;
};

} // namespace

TEST_F(CustomWPForm, MinMaxIsLimitedAndSetsTheCaptionSize)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 50, 10000, 9000});
    // Both maximums are cut to 8192, while the minimum also becomes the caption size.
    EXPECT_EQ(Form->MinMax(), (TRect{100, 50, 8192, 8192}));
    EXPECT_EQ(Form->CaptionSize().X, 100);
    EXPECT_EQ(Form->CaptionSize().Y, 50);
    EXPECT_EQ(Form->CheckWidth(123), 123);
    EXPECT_EQ(Form->CheckWidth(20), 100);
}

// Regression: a zero step divided by zero in every size check.
TEST_F(CustomWPForm, ZeroStepCountsAsFreeSizing)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMaxSteps({100, 60, 800, 800}, {0, 0});
    EXPECT_EQ(Form->CheckWidth(123), 123);
    EXPECT_EQ(Form->CheckHeight(77), 77);
    EXPECT_EQ(Sizing(*Form, WMSZ_BOTTOMRIGHT, {100, 100, 223, 177}), (TRect{100, 100, 223, 177}));
}

TEST_F(CustomWPForm, BorderIsNonClientAndKeepsTheClientSize)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({50, 50, 1000, 1000});
    Form->SetWindowBorder({4, 4, 4, 4});
    EXPECT_EQ(Form->ClientWidth(), 300);
    EXPECT_EQ(Form->ClientHeight(), 200);
    // The border is added outside the client area: 100 - 4 = 96 and 400 + 4 = 404.
    EXPECT_EQ(Form->BoundsRect(), (TRect{96, 96, 404, 304}));

    // Takes positions from the window's outer corner at (96, 96) and turns them into screen
    // positions.
    auto HitAt = [&](int32_t X, int32_t Y) {
        return SendMessage(Form->Handle(), WM_NCHITTEST, 0, PointToLParam({96 + X, 96 + Y}));
    };
    EXPECT_EQ(HitAt(1, 1), HTTOPLEFT);
    EXPECT_EQ(HitAt(150, 1), HTTOP);
    EXPECT_EQ(HitAt(306, 150), HTRIGHT);
    // The window is 308 wide, so 300 is not yet in the right border of 4; the corner zone reaches
    // along the bottom edge.
    EXPECT_EQ(HitAt(300, 206), HTBOTTOMRIGHT);
    EXPECT_EQ(HitAt(150, 150), HTCLIENT);
    Form->SetNoResize();
    EXPECT_EQ(HitAt(1, 1), HTCLIENT);
}

TEST_F(CustomWPForm, SizingStepsAndSnapsToOtherFormsUnlessAltIsHeld)
{
    TCustomWPForm* Other = NewForm({500, 300, 800, 600});
    TCustomWPForm* Form = NewForm({100, 100, 300, 300});
    Other->ScreenSnap = Form->ScreenSnap = true;
    // The right edge at 497 is 3 pixels from the other form's left edge at 500 and jumps to it.
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 320, 497, 500}), (TRect{100, 320, 500, 500}));

    FeedKey(VK_MENU, true);
    // The key state that the thread sees changes only when the key message is taken from the
    // queue.
    PumpWPForms();
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 320, 497, 500}), (TRect{100, 320, 497, 500}));
    FeedKey(VK_MENU, false);
    PumpWPForms();

    // Widths count in steps of 16 from the minimum of 100 and go to the nearest: 123 becomes 116
    // and 125 becomes 132.
    Form->SetMinMaxSteps({100, 60, 8192, 8192}, {16, 16});
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 100, 223, 180}), (TRect{100, 100, 216, 180}));
    EXPECT_EQ(Sizing(*Form, WMSZ_RIGHT, {100, 100, 225, 180}), (TRect{100, 100, 232, 180}));
}

TEST_F(CustomWPForm, MovesKeepTheFormReachable)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetBounds(-5000, 100, 300, 200);
    // 300 - 268 = 32 pixels of the form stay on the screen.
    EXPECT_EQ(Form->Left(), -268);
    // With this value the same move goes through unchanged; 3 is put back at once for the tests
    // that follow.
    WindowLimits = 2;
    Form->SetBounds(-5000, 100, 300, 200);
    WindowLimits = 3;
    EXPECT_EQ(Form->Left(), -5000);

    ApplicationShuttingDown = true;
    Form->SetBounds(-4000, 100, 300, 200);
    ApplicationShuttingDown = false;
    EXPECT_EQ(Form->Left(), -4000);
}

TEST_F(CustomWPForm, MaximizedCoversItsMonitorsWorkAreaWithoutBorder)
{
    HeadlessBackend()->SetMonitors(TwoWPMonitors);
    // The desktop limits were taken once, from the first display layout of this process.
    WindowLimits = 2;
    TCustomWPForm* Form = NewForm({2100, 200, 2500, 500});
    Form->SetWindowBorder({3, 3, 3, 3});
    Form->SetMaximized(true);
    PumpWPForms();
    EXPECT_EQ(Form->BoundsRect(), (TRect{1920, 30, 3200, 1024}));
    EXPECT_FALSE(Form->HasWindowBorder);
    EXPECT_EQ(Form->ClientWidth(), 1280);
    EXPECT_EQ(Form->ClientHeight(), 994);

    Form->SetMaximized(false);
    PumpWPForms();
    EXPECT_TRUE(Form->HasWindowBorder);
    // The old bounds return together with the border of 3 around them: 2100 - 3 = 2097.
    EXPECT_EQ(Form->BoundsRect(), (TRect{2097, 197, 2503, 503}));
    EXPECT_EQ(Form->ClientWidth(), 400);
    WindowLimits = 3;
}

TEST_F(CustomWPForm, CollapsesToItsCaptionAndBack)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 60, 1000, 1000});
    // Must follow SetMinMax, which would set the caption size to the minimum again.
    Form->SetCaptionSize({100, 20});
    Form->SetCaptionized(true);
    EXPECT_TRUE(Form->GetCaptionized());
    EXPECT_EQ(Form->ClientHeight(), 20);
    // A new size while collapsed is remembered for later.
    Form->SetClientBounds_Safe(INT_MAX, INT_MAX, 350, 250);
    EXPECT_EQ(Form->ClientHeight(), 20);
    Form->SetCaptionized(false);
    EXPECT_EQ(Form->ClientWidth(), 350);
    EXPECT_EQ(Form->ClientHeight(), 250);
}

TEST_F(CustomWPForm, RescalingScalesLimitsBorderCaptionAndSnapDistance)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetMinMax({100, 60, 1000, 800});
    Form->SetCaptionSize({90, 20});
    Form->SetWindowBorder({2, 4, 2, 4});
    Form->ChangeScale(3, 2);
    EXPECT_EQ(Form->MinMax(), (TRect{150, 90, 1500, 1200}));
    EXPECT_EQ(Form->WindowBorder(), (TRect{3, 6, 3, 6}));
    EXPECT_EQ(Form->NCBorder(), (TRect{3, 6, 3, 6}));
    // 90 * 3 / 2 = 135: the caption is scaled by itself and not taken from the new minimum of 150.
    EXPECT_EQ(Form->CaptionSize().X, 135);
    EXPECT_EQ(Form->CaptionSize().Y, 30);
    EXPECT_EQ(Form->SnapBuffer, 12);
}

TEST_F(CustomWPForm, NotSolidLetsClicksThroughAndSolidTakesThemAtOnce)
{
    TCustomWPForm* Below = NewForm({100, 100, 400, 300});
    TCustomWPForm* Above = NewForm({150, 150, 350, 250});
    std::vector<TObject*> Clicked;
    for (TCustomWPForm* Form : {Below, Above})
        Form->OnMouseDown = [&](TObject& Sender, TMouseButton, TShiftState, int32_t, int32_t) { Clicked.push_back(&Sender); };
    auto InputShape = [&] { return HeadlessBackend()->Shown(Above->Handle())->InputShape; };

    Above->SetSolid(false);
    EXPECT_FALSE(Above->GetSolid());
    EXPECT_TRUE(InputShape().empty()); // what the desktop is told: no input anywhere
    ClickWPForms({200, 200});
    EXPECT_EQ(Clicked, std::vector<TObject*>{Below});

    Above->SetSolid(true);
    // The whole window takes input again, in its own coordinates: 350 - 150 = 200 wide and 250 -
    // 150 = 100 high.
    EXPECT_EQ(InputShape(), (std::vector<TRect>{{0, 0, 200, 100}}));
    Above->BringToFront(); // the click raised the form below
    // Both forms cover this point, so the order of the windows decides who gets the click.
    ClickWPForms({250, 200});
    EXPECT_EQ(Clicked, (std::vector<TObject*>{Below, Above}));
    // A paint host draws its children itself: they are not clipped out of its window.
    EXPECT_FALSE(GetWindowLongPtr(Above->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
    // The style routines for any control reach the form's own setter, which keeps the styles.
    SetPaintParent(*Above, false);
    EXPECT_FALSE(Above->QuickControlStyle() & csPaintParent);
    EXPECT_TRUE(GetWindowLongPtr(Above->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST_F(CustomWPForm, ShownAndRaisedWithoutActivationTheActiveFormKeepsTheFocus)
{
    TCustomWPForm* Main = NewForm({100, 100, 400, 300});
    ASSERT_EQ(GetActiveWindow(), Main->Handle());
    auto* Palette = new TCustomWPForm(App);
    Palette->SetBorderStyle(TFormBorderStyle::bsNone);
    Palette->SetBounds(500, 100, 100, 100);
    int Shows = 0;
    Palette->OnShow = [&](TObject&) { ++Shows; };
    Palette->ShowNoActivate();
    PumpWPForms();
    EXPECT_TRUE(IsWindowVisible(Palette->Handle()));
    EXPECT_EQ(Shows, 1);
    EXPECT_EQ(GetActiveWindow(), Main->Handle());
    EXPECT_EQ(GetFocus(), Main->Handle());

    // Puts the main form on top first, so that raising the palette has something to change.
    Main->BringToFront();
    Palette->BringToFront();
    EXPECT_EQ(GetTopWindow(nullptr), Palette->Handle());
    EXPECT_EQ(GetActiveWindow(), Main->Handle());
    // With the flag cleared, the same call also activates the form.
    Palette->NoActivate = false;
    Palette->BringToFront();
    EXPECT_EQ(GetActiveWindow(), Palette->Handle());
}

TEST_F(CustomWPForm, TheWheelGoesToTheControlUnderTheMouseButNotPastACapture)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    std::vector<TObject*> Wheeled;
    auto* Left = new TQuickGraphicControl(Form);
    auto* Right = new TQuickGraphicControl(Form);
    for (TQuickGraphicControl* C : {Left, Right}) {
        C->SetParent(Form);
        C->OnMouseWheel = [&](TObject& Sender, TShiftState, int32_t, TPoint, bool& Handled) {
            Wheeled.push_back(&Sender);
            Handled = true;
        };
    }
    Left->SetBounds(0, 0, 100, 100);
    Right->SetBounds(150, 0, 100, 100);
    auto WheelAt = [&](TPoint At) {
        FeedMouseMove(At);
        FeedMouseWheel(WHEEL_DELTA);
        PumpWPForms();
    };
    // This is (200, 50) in the form and so over the right control; the next point is (50, 50),
    // over the left one.
    WheelAt({300, 150});
    WheelAt({150, 150});
    EXPECT_EQ(Wheeled, (std::vector<TObject*>{Right, Left}));

    // While the form holds the capture, the wheel reaches neither control until wpWheelOnCapture
    // is set.
    SetCapture(Form->Handle());
    WheelAt({300, 150});
    EXPECT_EQ(Wheeled.size(), 2u);
    Form->Options |= wpWheelOnCapture;
    WheelAt({300, 150});
    ReleaseCapture();
    EXPECT_EQ(Wheeled, (std::vector<TObject*>{Right, Left, Right}));
}

TEST_F(CustomWPForm, TouchFindsTheResizableBorderAndTheControlsThatTakeTouch)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->SetWindowBorder({4, 4, 4, 4}); // the window is now (96, 96, 404, 304)
    auto* Pad = new TQuickGraphicControl(Form);
    Pad->SetParent(Form);
    Pad->SetBounds(100, 50, 40, 40); // (200, 150) on the screen
    Pad->SetQuickControlStyle(Pad->QuickControlStyle() | csTouchSolid);
    auto Target = [&](TPoint At) {
        // Describes a contact 7 pixels square around the point, with nothing covering it.
        TTouchHitTestingInput Input{1, At, {At.X - 3, At.Y - 3, At.X + 4, At.Y + 4}, {}, 0};
        Input.nonOccludedBoundingBox = Input.boundingBox;
        // The closeness above the adjusted point: 0 is no target.
        return (SendMessage(Form->Handle(), WM_TOUCHHITTESTING, 0, reinterpret_cast<LPARAM>(&Input)) >> 32) != 0;
    };
    EXPECT_TRUE(Target({97, 200}));   // the left border
    EXPECT_TRUE(Target({250, 302}));  // the bottom border
    EXPECT_TRUE(Target({220, 170}));  // the pad
    EXPECT_FALSE(Target({350, 250})); // the plain client area
    Form->SetNoResize();
    // The border stops being a target once it no longer resizes.
    EXPECT_FALSE(Target({97, 200}));
    Form->SetQuickControlStyle(Form->QuickControlStyle() | csTouchSolid);
    EXPECT_TRUE(Target({350, 250}));
}

TEST_F(CustomWPForm, AnOpenMenuBlocksTheGesturesOfTheFormUnderTheFingers)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    Form->Touch.InteractiveGestures |= igPan;
    int Pans = 0;
    Form->OnGesture = [&](TObject&, const TGestureEventInfo& Info, bool& Handled) {
        Pans += Info.GestureID == igiPan;
        Handled = true;
    };
    // Feeds one finger moving 50 pixels in two steps. The clock advances and messages are pumped
    // after each contact, so the gesture develops as it would over time.
    auto Pan = [&] {
        Pans = 0;
        for (const TTouchContactFeed& Contact : {TTouchContactFeed{1, {200, 200}, TOUCHEVENTF_DOWN},
                                                 TTouchContactFeed{1, {225, 200}, TOUCHEVENTF_MOVE},
                                                 TTouchContactFeed{1, {250, 200}, TOUCHEVENTF_MOVE},
                                                 TTouchContactFeed{1, {250, 200}, TOUCHEVENTF_UP}}) {
            FeedTouch({Contact});
            HeadlessBackend()->AdvanceClock(20);
            PumpWPForms();
        }
        return Pans;
    };
    // Shows that the pan works without a menu; otherwise the zero below would prove nothing.
    EXPECT_GT(Pan(), 0);
    // These hooks are shared by the whole process, so the old ones are kept and put back at the
    // end.
    bool (*const OldOpen)() = IsPopupMenuOpen;
    bool (*const OldClose)() = CloseClickAnyOutsidePopupMenu;
    IsPopupMenuOpen = [] { return true; };
    CloseClickAnyOutsidePopupMenu = [] { return false; }; // a menu that stays open
    HeadlessBackend()->AdvanceClock(1000);
    EXPECT_EQ(Pan(), 0);
    IsPopupMenuOpen = OldOpen;
    CloseClickAnyOutsidePopupMenu = OldClose;
}

TEST_F(CustomWPForm, ADropOrAFormThatGoesSetsTheLastActiveForm)
{
    TCustomWPForm* Form = NewForm({100, 100, 400, 300});
    TStringList Files;
    int32_t Effect = 0;
    // The drop is refused, yet the form still becomes the last active one.
    EXPECT_FALSE(Form->DropFiles(Files, {10, 10}, Effect));
    EXPECT_EQ(GetLastActiveForm(), Form);
    // Regression: the browser was left with a freed form.
    delete Form;
    EXPECT_EQ(GetLastActiveForm(), nullptr);
}
