/*
 * Runs wallpaper controls, attached forms and frames against the headless window backend, without
 * a real screen. The fixture shows a borderless host form with one control in it, and each test
 * changes that control or adds windows of its own. Messages and fed mouse input take effect when
 * PumpWPControls drains the queue, while SendMessage and Perform act at once. Results are read
 * from properties, composed screen pixels or events noted by handlers. What the tests create is
 * owned, directly or through the host, by the application object, so deleting that in TearDown is
 * the whole cleanup.
 */
#include "Units/gui/WPControl.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Units/gui/CustomWPForm.h"
#include "Units/gui/WPControlForm.h"
#include "Units/gui/WPFrame.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/vcl/Application.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowBackend.h"

namespace {

// Returns as soon as the queue is empty instead of waiting for more. Messages posted during a
// dispatch are handled in the same run, and PM_REMOVE is what lets the loop end.
void PumpWPControls()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

class WPControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If this fails, SetUp stops here but TearDown still runs; App is null then, and deleting
        // null does nothing.
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
        Host = App->CreateForm<TCustomWPForm>();
        Host->SetBorderStyle(TFormBorderStyle::bsNone);
        Host->SetBounds(100, 100, 400, 300);
        Control = new TWPControl(Host);
        Control->SetParent(Host);
        Control->SetBounds(10, 10, 100, 80);
        Host->Show();
        PumpWPControls();
    }
    void TearDown() override { delete App; }
    // The host at 100 plus the control at 10 gives 110 on both axes. The result has 100 pixels to
    // a row, so pixel (x, y) is at y * 100 + x.
    std::vector<uint32_t> ControlPixels() { return HeadlessBackend()->ComposeScreen({110, 110, 210, 190}); }
    TApplication* App = nullptr;
    TCustomWPForm* Host = nullptr;
    TWPControl* Control = nullptr;
};

} // namespace

TEST_F(WPControl, EqualMarginsAreNoBorderButStillTile)
{
    Control->SetBorder({4, 4, 4, 4});
    EXPECT_FALSE(Control->WallPaperRecord().FHasBorder);
    // Margins of 4 all round count as no border, so it takes a difference between the sides, here
    // 4 against 8, and not just a margin above zero.
    Control->SetBorder({4, 4, 8, 8});
    EXPECT_TRUE(Control->WallPaperRecord().FHasBorder);
}

TEST_F(WPControl, WindowBorderShrinksTheClientAndShiftsTheWallpaper)
{
    // The client loses both sides: 100 - 2 - 2 = 96 and 80 - 3 - 3 = 74. Its origin moves by (2,
    // 3), so the wallpaper centre moves back by as much.
    Control->SetWindowBorder({2, 3, 2, 3});
    EXPECT_EQ(Control->ClientWidth(), 96);
    EXPECT_EQ(Control->ClientHeight(), 74);
    EXPECT_EQ(Control->WallPaperRecord().FCenter.X, -2);
    EXPECT_EQ(Control->WallPaperRecord().FCenter.Y, -3);
}

TEST_F(WPControl, FramePaintsOnlyOutsideTheClientArea)
{
    Control->SetColor(0x00C08040);
    Control->SetWindowBorder({2, 3, 2, 3});
    // Paints still waiting are handled first, so that none of them can cover the green later.
    PumpWPControls();
    HWND Wnd = Control->Handle();
    // A window DC takes in the frame as well as the client area, so the green marks both.
    HDC DC = GetWindowDC(Wnd);
    HBRUSH Green = CreateSolidBrush(0x0000FF00);
    FillRect(DC, {0, 0, 100, 80}, Green);
    DeleteObject(Green);
    ReleaseDC(Wnd, DC);
    const std::vector<uint32_t> Before = ControlPixels();

    HRGN Inside = CreateRectRgn(120, 120, 180, 160); // screen coordinates, within the client area
    SendMessage(Wnd, WM_NCPAINT, reinterpret_cast<WPARAM>(Inside), 0);
    DeleteObject(Inside);
    EXPECT_EQ(ControlPixels(), Before);

    // A WPARAM of 1 stands for the whole frame instead of a region handle.
    SendMessage(Wnd, WM_NCPAINT, 1, 0);
    const std::vector<uint32_t> After = ControlPixels();
    EXPECT_EQ(After[0] & 0xFFFFFF, 0u);                    // the black line
    EXPECT_EQ(After[50 * 100 + 50], Before[50 * 100 + 50]); // the client area untouched
}

TEST_F(WPControl, ChildFormsOnTheRightEdgeFollowAResize)
{
    Control->Options |= wpSnapChildren;
    auto* Follower = new TCustomWPForm(Host);
    Follower->SetBorderStyle(TFormBorderStyle::bsNone);
    Follower->SetParent(Control);
    Follower->ScreenSnap = true;
    Follower->SetBounds(60, 0, 40, 30); // touches the right edge
    auto* Stretcher = new TCustomWPForm(Host);
    Stretcher->SetBorderStyle(TFormBorderStyle::bsNone);
    Stretcher->SetParent(Control);
    Stretcher->ScreenSnap = true;
    // With this option the form keeps its left edge and takes the parent's 30 extra pixels as
    // width, 50 to 80. The follower keeps its width and moves from 60 to 90.
    Stretcher->Options |= wpSnapHResize;
    Stretcher->SetBounds(0, 40, 50, 30); // touches the left edge
    Follower->Show();
    Stretcher->Show();
    PumpWPControls();

    // Children kept inside their parent are limited by its size before the change.
    WindowLimits = 1;
    Control->SetBounds(10, 10, 130, 80);
    // WindowLimits is a global that outlives this test, so it is set again as soon as the resize
    // is done.
    WindowLimits = 3;
    EXPECT_EQ(Follower->BoundsRect(), (TRect{90, 0, 130, 30}));
    EXPECT_EQ(Stretcher->BoundsRect(), (TRect{0, 40, 80, 70}));
}

namespace {

// A foreign window that keeps the keys it is sent.
class TKeyHostForm : public TForm {
public:
    using TForm::TForm;
    void WndProc(TMessage& Message) override
    {
        // Noted before the inherited handling, with both parameters, so a test can tell a key
        // passed on unchanged from one that was altered or sent twice.
        if (Message.Msg == WM_KEYDOWN)
            Keys.push_back({Message.WParam, Message.LParam});
        TForm::WndProc(Message);
    }
    std::vector<std::pair<WPARAM, LPARAM>> Keys;
};

} // namespace

TEST_F(WPControl, AttachedFormForwardsAnUnhandledKeyOnce)
{
    auto* Foreign = new TKeyHostForm(App);
    Foreign->SetBorderStyle(TFormBorderStyle::bsNone);
    Foreign->SetBounds(500, 100, 200, 200);
    Foreign->Show();
    auto* Attached = new TWPControlForm(App);
    Attached->SetBounds(0, 0, 50, 50);
    Attached->AttachTo(Foreign->Handle(), nullptr);
    Attached->Show();
    PumpWPControls();

    SendMessage(Attached->Handle(), WM_KEYDOWN, 0x41, 0x001E0001);
    // Comparing the whole list catches a missing key, a second copy and a changed LParam at once.
    EXPECT_EQ(Foreign->Keys, (std::vector<std::pair<WPARAM, LPARAM>>{{0x41, 0x001E0001}}));

    // A key the control takes goes no further.
    Attached->OnKeyDown = [](TObject&, uint16_t& Key, TShiftState) { Key = 0; };
    SendMessage(Attached->Handle(), WM_KEYDOWN, 0x42, 0x00300001);
    EXPECT_EQ(Foreign->Keys.size(), 1u);

    // Even while another form holds the mouse capture, the attached form must answer the wheel
    // with 1.
    SetCapture(Host->Handle());
    EXPECT_EQ(Attached->Perform(CM_MOUSEWHEEL, 120, 0), 1);
    ReleaseCapture();
}

TEST_F(WPControl, AnAttachedFormGivesTheWheelToTheControlUnderTheMouseElseTakesItOnce)
{
    auto* Attached = new TWPControlForm(App);
    Attached->SetBounds(0, 0, 200, 100);
    Attached->AttachTo(Host->Handle(), nullptr);
    auto* Knob = new TQuickGraphicControl(Attached);
    Knob->SetParent(Attached);
    Knob->SetBounds(0, 0, 50, 50);
    Attached->HandleNeeded();
    PumpWPControls();
    std::vector<TObject*> Wheeled;
    // Only the knob reports the wheel as handled. The attached form leaves it unhandled and must
    // still be asked just once.
    for (TControl* C : std::initializer_list<TControl*>{Attached, Knob})
        C->OnMouseWheel = [&](TObject& Sender, TShiftState, int32_t, TPoint, bool& Handled) {
            Wheeled.push_back(&Sender);
            Handled = &Sender == Knob;
        };
    // The wheel is fed without a position and goes to where the mouse is, so the move has to come
    // first. The attached form starts at (100, 100) on the screen, which puts the knob at 100 to
    // 150.
    for (TPoint At : {TPoint{120, 120}, TPoint{250, 150}}) { // over the knob, then beside it
        FeedMouseMove(At);
        FeedMouseWheel(WHEEL_DELTA);
        PumpWPControls();
    }
    EXPECT_EQ(Wheeled, (std::vector<TObject*>{Knob, Attached}));
    // Unused by the knob, the wheel comes back to its parent, which takes it once.
    Wheeled.clear();
    FeedMouseMove({120, 120});
    // This handler leaves the handled flag alone, which is what sends the wheel on to the parent.
    Knob->OnMouseWheel = [&](TObject& Sender, TShiftState, int32_t, TPoint, bool&) { Wheeled.push_back(&Sender); };
    FeedMouseWheel(WHEEL_DELTA);
    PumpWPControls();
    ASSERT_FALSE(Wheeled.empty());
    EXPECT_EQ(Wheeled.front(), Knob);
    EXPECT_EQ(Wheeled.back(), Attached);
    EXPECT_EQ(std::count(Wheeled.begin(), Wheeled.end(), Attached), 1);
}

namespace {

// A frame designed in its constructor, as a form resource would be read.
class TDesignedFrame : public TWPFrame {
public:
    explicit TDesignedFrame(TComponent* AOwner) : TWPFrame(AOwner)
    {
        // Holds the frame in its loading state until the constructor returns; the layout waits for
        // that.
        TLoadingBracket Design(*this);
        SetBounds(0, 0, 200, 100);
        // Created before the bar, so aligning in order of creation without waiting would give the
        // body the full 200 by 100.
        Body = new TQuickGraphicControl(this);
        Body->SetParent(this);
        Body->SetAlign(alClient);
        Bar = new TQuickGraphicControl(this);
        Bar->SetParent(this);
        Bar->SetBounds(0, 0, 10, 20);
        Bar->SetAlign(alTop);
        // The body never gets bounds of its own, so a rectangle other than the empty one means the
        // layout ran too early.
        LaidOutWhileDesigned = !(Body->BoundsRect() == TRect{0, 0, 0, 0});
    }
    TQuickGraphicControl* Body;
    TQuickGraphicControl* Bar;
    bool LaidOutWhileDesigned;
};

} // namespace

TEST_F(WPControl, AFrameLaysOutItsDesignOnceItIsComplete)
{
    auto* Frame = new TDesignedFrame(Host);
    EXPECT_FALSE(Frame->LaidOutWhileDesigned);
    EXPECT_FALSE(Frame->Loading());
    // The top-aligned bar keeps its height of 20 and is widened from 10 to 200; the body gets the
    // 80 rows left below it.
    EXPECT_EQ(Frame->Bar->BoundsRect(), (TRect{0, 0, 200, 20}));
    EXPECT_EQ(Frame->Body->BoundsRect(), (TRect{0, 20, 200, 100}));
    EXPECT_TRUE(Frame->ControlStyle & csAcceptsControls);
}
