/*
 * Drives wallpaper forms through the headless window backend and checks what reaches the screen,
 * the linked caption bar and the event handlers. The fixture gives each test an application with
 * one shown, borderless main form at (100, 100), into which tests put child forms. Input and some
 * requests only queue messages, so a test pumps the queue before it looks at their effects. Where
 * a check follows a call without pumping, the effect has to be immediate.
 */
#include "Units/gui/WPForm.h"

#include <gtest/gtest.h>

#include <string>

#include "Units/gui/ChildWPForm.h"
#include "Units/gui/NewCaption.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowBackend.h"

namespace {

void PumpWallpaperForms()
{
    TMsg Msg;
    // Ends when the queue is empty and does not wait; messages that handlers post meanwhile are
    // dispatched too.
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

// A caption bar of the form that keeps what it is told.
class TRecordingCaption : public TNewCaption {
public:
    explicit TRecordingCaption(TUnpaintedWPForm& Form) : TNewCaption(&Form) {}
    // Does not call the inherited method, so a step is only recorded.
    void UpdateState(float Step) override { Steps.push_back(Step); }
    std::vector<float> Steps;
};

// Composes a single pixel and masks off its top byte, leaving 0xRRGGBB to compare.
uint32_t ScreenPixel(TPoint At) { return HeadlessBackend()->ComposeScreen({At.X, At.Y, At.X + 1, At.Y + 1})[0] & 0xFFFFFF; }

class WPForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        App = new TApplication(nullptr);
        Main = new TWPForm(App);
        Main->SetBorderStyle(TFormBorderStyle::bsNone);
        Main->SetBounds(100, 100, 400, 300);
        Main->Show();
        PumpWallpaperForms();
    }
    // The application owns the main form and the children from NewChild, so deleting it frees
    // them; tests must not delete them as well.
    void TearDown() override { delete App; }
    TChildWPForm* NewChild(TRect Bounds)
    {
        auto* Child = new TChildWPForm(App);
        Child->SetBorderStyle(TFormBorderStyle::bsNone);
        Child->SetParent(Main);
        Child->SetBoundsRect(Bounds);
        Child->Show();
        PumpWallpaperForms();
        return Child;
    }
    TApplication* App = nullptr;
    TWPForm* Main = nullptr;
};

} // namespace

TEST_F(WPForm, PaintsItsColourAndAFrameInTheLinkedCaptionsColour)
{
    int Paints = 0;
    Main->OnPaint = [&](TObject&) { ++Paints; };
    // Form colours hold red in the low byte, screen pixels in the third: 0x102030 here is read
    // back as 0x302010.
    Main->SetColor(0x00102030);
    Main->SetWindowBorder({4, 4, 4, 4}); // the window is now (96, 96, 404, 304)
    auto* Caption = new TRecordingCaption(*Main);
    Caption->SetActiveColor(0x00336699);
    PumpWallpaperForms();
    EXPECT_GT(Paints, 0);
    EXPECT_EQ(ScreenPixel({250, 200}), 0x302010u);
    // Sent, not posted, so the frame is drawn before the next line; a wParam of 1 asks for the
    // whole frame.
    SendMessage(Main->Handle(), WM_NCPAINT, 1, 0);
    EXPECT_EQ(ScreenPixel({96, 200}), 0u);        // one black line
    EXPECT_EQ(ScreenPixel({99, 200}), 0x996633u); // inside the bevel
}

TEST_F(WPForm, TheLinkedCaptionHearsActivationAndTheCaption)
{
    auto* Caption = new TRecordingCaption(*Main);
    Main->SetCaption(u"Mixer");
    EXPECT_EQ(Caption->Caption(), u"Mixer");
    // Perform calls the form directly, so no pumping is needed. Zero stands for inactive and one
    // for active, which the caption hears as steps 0.0 and 1.0.
    Main->Perform(WM_NCACTIVATE, 0, 0);
    Main->Perform(WM_NCACTIVATE, 1, 0);
    EXPECT_EQ(Caption->Steps, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(WPForm, AMaximizedChildFormFollowsItsParentsSize)
{
    TChildWPForm* Child = NewChild({10, 10, 110, 90});
    Child->SetMaximized(true);
    PumpWallpaperForms();
    EXPECT_EQ(Child->BoundsRect(), (TRect{0, 0, 400, 300}));
    EXPECT_EQ(Child->Anchors(), akLeft | akTop | akRight | akBottom);
    Main->SetBounds(100, 100, 500, 350);
    // Checked without pumping: the child must be resized within the parent's SetBounds.
    EXPECT_EQ(Child->BoundsRect(), (TRect{0, 0, 500, 350}));
    Child->SetMaximized(false);
    PumpWallpaperForms();
    EXPECT_EQ(Child->Anchors(), akLeft | akTop);
}

TEST_F(WPForm, OneChildFormOfAParentIsActiveAtATime)
{
    std::string Log;
    TChildWPForm* A = NewChild({10, 10, 110, 90});
    TChildWPForm* B = NewChild({150, 10, 250, 90});
    // The handlers are set after both forms are shown, so the log leaves out the activations that
    // showing them caused.
    for (auto [Form, Name] : {std::pair{A, 'A'}, std::pair{B, 'B'}}) {
        Form->OnActivate = [&Log, Name](TObject&) { Log += std::string{Name, '+'}; };
        Form->OnDeactivate = [&Log, Name](TObject&) { Log += std::string{Name, '-'}; };
    }
    // Shown last, B took the focus.
    EXPECT_EQ(TCustomWPForm::FindActiveChildForm(*Main), B);
    EXPECT_FALSE(A->Active());

    // Screen coordinates: less the main form's origin this is (50, 50), inside A, which spans 10
    // to 110 by 10 to 90, and left of B.
    FeedMouseMove({150, 150}); // into A
    FeedMouseButton(VK_LBUTTON, true);
    FeedMouseButton(VK_LBUTTON, false);
    PumpWallpaperForms();
    EXPECT_EQ(Log, "B-A+");
    EXPECT_TRUE(A->Active());
    EXPECT_FALSE(B->Active());
    EXPECT_EQ(GetFocus(), A->Handle());

    // Hidden, A hands the focus on.
    A->Hide();
    PumpWallpaperForms();
    // The log is never cleared, so the string also proves the order: A is deactivated before B is
    // activated again.
    EXPECT_EQ(Log, "B-A+A-B+");
    EXPECT_EQ(TCustomWPForm::FindActiveChildForm(*Main), B);
}
