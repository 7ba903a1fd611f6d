/*
 * Feeds touch frames to the headless window system and checks how the touch engine sorts them out
 * to windowless controls, and how a contact's movement turns into a swipe. A frame becomes a
 * WM_TOUCH message to the form, which hands it to the engine; the engine finds the control under
 * each contact and calls its DoTouch, where a recorder copies the contacts. Controls take part
 * after being registered. The digitiser is set before the touch tools are initialised, since the
 * device type is found out then. The tracking tests need no window and drive a contact or the
 * device type directly.
 */
#include "Units/gui/TouchTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Monitors.h"
#include "platform/win/MouseInput.h"

namespace {

// Delivery happens in here: a fed frame has reached the controls by the time this returns.
void TouchPump()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
}

// Input state is shared by the whole process, so capture, activation and cursor are moved away
// from the form, and the clock goes on by ten seconds to part this test's input from earlier
// input. The pump comes last to handle the messages these steps cause.
void TouchResetInput()
{
    ReleaseCapture();
    FeedOtherProgramActivated();
    FeedMouseMove(TPoint{-1000, -1000});
    HeadlessBackend()->AdvanceClock(10000);
    TouchPump();
}

// A windowless control that keeps the contacts of each DoTouch.
class TTouchRecorder : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void DoTouch() override
    {
        // One entry per call, even if it holds no contacts, so the size of Seen is the number of
        // DoTouch calls.
        std::vector<TTouchContact>& Batch = Seen.emplace_back();
        for (int32_t I = 0; I < TouchEngine->NumContacts; ++I)
            Batch.push_back(TouchEngine->GetTouchContact(I));
        // Thrown after the contacts are recorded, so a failing call still shows up in Seen.
        if (Throws)
            throw std::runtime_error("control failed");
    }
    std::vector<std::vector<TTouchContact>> Seen;
    bool Throws = false;
};

// Hands WM_TOUCH to the engine, then to the default handling, as the vector windows do.
class TTouchForm : public TForm {
public:
    using TForm::TForm;
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_TOUCH) {
            // The handle is noted before the engine runs, so it is there even if a control fails
            // during the delivery.
            Batches.push_back(reinterpret_cast<HTOUCHINPUT>(Message.LParam));
            TouchEngine->WMTouch(*this, Message);
        }
        TForm::WndProc(Message);
    }
    std::vector<HTOUCHINPUT> Batches;
};

class TouchTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        TouchResetInput();
        InitDispMetrics();
        // Must come before InitTouchTools, or the engine would start as on a machine without
        // touch.
        HeadlessBackend()->SetDigitizer(NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY, 10);
        InitTouchTools();
        App = new TApplication(nullptr);
        Form = App->CreateForm<TTouchForm>();
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBounds(100, 100, 400, 300);
        A = Child({10, 10, 110, 60});
        B = Child({150, 10, 250, 60});
        Plain = Child({10, 100, 110, 150});
        Form->Show();
        TouchEngine->RegisterTouch(*A, rtfTakeTouch);
        TouchEngine->RegisterTouch(*B, rtfTakeTouch);
        TouchPump();
    }
    void TearDown() override
    {
        // Deleting the application frees the form and its controls, and that has to happen while
        // the engine they are registered with still exists.
        delete App;
        FreeTouchTools();
        HeadlessBackend()->SetDigitizer(0, 0);
        TouchResetInput();
    }
    // The form owns the control as well as being its parent, so a test need not free it. It is not
    // registered for touch here.
    TTouchRecorder* Child(TRect R)
    {
        auto* C = new TTouchRecorder(Form);
        C->SetBoundsRect(R);
        C->SetParent(Form);
        return C;
    }
    // A screen point of a client point of the form.
    static TPoint At(int32_t X, int32_t Y) { return {100 + X, 100 + Y}; }
    // One call makes one batch, handled to the end before it returns. The clock moves on by 10 ms
    // each time, so successive batches differ in time.
    void Feed(const std::vector<TTouchContactFeed>& Frame)
    {
        FeedTouch(Frame);
        HeadlessBackend()->AdvanceClock(10);
        TouchPump();
    }
    static TTouchContactFeed Down(DWORD ID, TPoint P) { return {ID, P, TOUCHEVENTF_DOWN}; }
    static TTouchContactFeed Move(DWORD ID, TPoint P) { return {ID, P, TOUCHEVENTF_MOVE}; }
    static TTouchContactFeed Up(DWORD ID, TPoint P) { return {ID, P, TOUCHEVENTF_UP}; }

    TGuiServicesScope Services;
    TApplication* App = nullptr;
    TTouchForm* Form = nullptr;
    TTouchRecorder *A = nullptr, *B = nullptr, *Plain = nullptr;
};

} // namespace

TEST_F(TouchTools, EachControlGetsItsOwnContactsOncePerBatchAndOnlyWhenOneChanged)
{
    ASSERT_TRUE(Form->ControlStyle & csTouch); // through its windowless children
    ASSERT_TRUE(IsTouchWindow(Form->Handle(), nullptr));
    // Contacts 1 and 2 fall on A, contact 3 on B, so one batch is split into two calls. At(20, 20)
    // is (20, 20) on the form; less A's corner (10, 10) that gives (10, 10) in A.
    Feed({Down(1, At(20, 20)), Down(2, At(60, 30)), Down(3, At(160, 20))});
    ASSERT_EQ(A->Seen.size(), 1u);
    ASSERT_EQ(A->Seen[0].size(), 2u);
    EXPECT_EQ(A->Seen[0][0].ID, 1u);
    EXPECT_EQ(A->Seen[0][0].x, 10.0f); // the control's client coordinates
    EXPECT_EQ(A->Seen[0][0].y, 10.0f);
    EXPECT_TRUE(A->Seen[0][0].IsPrimary());
    EXPECT_FALSE(A->Seen[0][1].IsPrimary());
    EXPECT_TRUE(A->Seen[0][1].IsDown());
    EXPECT_EQ(A->Seen[0][1].w, -1.0f); // no contact area given
    for (int32_t I = 0; I < 4; ++I)
        EXPECT_EQ(A->Seen[0][0].Tag[I], 0xFF);
    ASSERT_EQ(B->Seen.size(), 1u);
    ASSERT_EQ(B->Seen[0].size(), 1u);
    EXPECT_EQ(B->Seen[0][0].ID, 3u);
    EXPECT_TRUE(B->Seen[0][0].IsPrimary()); // the first on its own control

    // 170 less B's left edge of 150 gives the x of 20 expected below.
    Feed({Move(3, At(170, 25))}); // A's fingers are held still
    EXPECT_EQ(A->Seen.size(), 1u);
    ASSERT_EQ(B->Seen.size(), 2u);
    EXPECT_EQ(B->Seen[1][0].x, 20.0f);
    EXPECT_EQ(B->Seen[1][0].Flags & (TOUCHEVENTF_MOVE | TOUCHEVENTF_DOWN), TOUCHEVENTF_MOVE);

    Feed({Move(2, At(60, 30))}); // an event that changes nothing
    EXPECT_EQ(A->Seen.size(), 1u);

    // Both of A's contacts end in one call, and after the delivery neither control is left in the
    // contact list.
    Feed({Up(1, At(20, 20)), Up(2, At(60, 30)), Up(3, At(170, 25))});
    ASSERT_EQ(A->Seen.size(), 2u);
    EXPECT_TRUE(A->Seen[1][0].IsUp() && A->Seen[1][1].IsUp());
    EXPECT_EQ(B->Seen.size(), 3u);
    EXPECT_EQ(TouchEngine->ControlInContacts(A), -1);
    EXPECT_EQ(TouchEngine->ControlInContacts(B), -1);
}

TEST_F(TouchTools, ASecondEventOfAContactInOneBatchIsDeliveredAfterTheFirst)
{
    // Merging the two events would lose the press or its place. A gets two calls instead, first at
    // x = 20 - 10 = 10, then at 40 - 10 = 30.
    Feed({Down(1, At(20, 20)), Move(1, At(40, 20))});
    ASSERT_EQ(A->Seen.size(), 2u);
    EXPECT_TRUE(A->Seen[0][0].IsDown());
    EXPECT_EQ(A->Seen[0][0].x, 10.0f);
    EXPECT_FALSE(A->Seen[1][0].IsDown());
    EXPECT_EQ(A->Seen[1][0].x, 30.0f);
    Feed({Up(1, At(40, 20))});
}

TEST_F(TouchTools, AContactOnNoTouchControlIsDropped)
{
    Feed({Down(1, At(20, 120)), Down(2, At(20, 20))}); // on the plain control, and on A
    EXPECT_TRUE(Plain->Seen.empty());
    EXPECT_EQ(TouchEngine->ControlInContacts(nullptr), -1);
    // Contact 1 began on a control that takes no touch and stays dropped when it moves, while A
    // goes on getting its own contact alone.
    Feed({Move(1, At(30, 120)), Move(2, At(30, 20))});
    EXPECT_TRUE(Plain->Seen.empty());
    ASSERT_EQ(A->Seen.size(), 2u);
    EXPECT_EQ(A->Seen[1].size(), 1u);
    Feed({Up(1, At(30, 120)), Up(2, At(30, 20))});
}

TEST_F(TouchTools, AControlFreedUnderAFingerLosesItsContact)
{
    Feed({Down(1, At(20, 20)), Down(2, At(160, 20))});
    // The engine must let go of contact 1 here. The move that follows is for a control that no
    // longer exists, and contact 2 still has to reach B.
    delete A;
    A = nullptr;
    Feed({Move(1, At(30, 20)), Move(2, At(170, 20))});
    EXPECT_EQ(B->Seen.size(), 2u);
    EXPECT_EQ(TouchEngine->ControlInContacts(nullptr), -1);
    Feed({Up(1, At(30, 20)), Up(2, At(170, 20))});
}

TEST_F(TouchTools, AFailingControlLeavesTheBatchClosedAndTheEngineWorking)
{
    A->Throws = true;
    Feed({Down(1, At(20, 20))});
    ASSERT_EQ(Form->Batches.size(), 1u);
    TTouchInput Record;
    // A handle that gives no more information has been closed, so the failure did not skip the
    // closing.
    EXPECT_FALSE(GetTouchInputInfo(Form->Batches[0], 1, &Record, sizeof(TTouchInput)));
    A->Throws = false;
    Feed({Move(1, At(30, 20))});
    ASSERT_FALSE(A->Seen.empty());
    // The press counts as delivered although the control failed on it: the next call shows a move,
    // not the press again.
    EXPECT_FALSE(A->Seen.back()[0].IsDown());
    EXPECT_EQ(A->Seen.back()[0].x, 20.0f);
    Feed({Up(1, At(30, 20))});
}

TEST_F(TouchTools, RegisteringReachesChildrenAsAskedAndARefusingControlStaysOut)
{
    // Answering WM_REFUSETOUCH with a nonzero result keeps a control out even when a registration
    // of its ancestors reaches it.
    class TRefusing : public TTouchRecorder {
    public:
        using TTouchRecorder::TTouchRecorder;
        void WndProc(TMessage& Message) override
        {
            if (Message.Msg == WM_REFUSETOUCH)
                Message.Result = 1;
            else
                TTouchRecorder::WndProc(Message);
        }
    };
    auto* Panel = new TWinControl(Form);
    Panel->SetBounds(200, 100, 150, 150);
    Panel->SetParent(Form);
    // Leaf lies two levels below the form, which tells rtfChildren from rtfDescendants.
    auto* Leaf = new TTouchRecorder(Form);
    Leaf->SetBounds(10, 10, 20, 20);
    Leaf->SetParent(Panel);
    auto* Refusing = new TRefusing(Form);
    Refusing->SetBounds(40, 10, 20, 20);
    Refusing->SetParent(Panel);

    TouchEngine->RegisterTouch(*Form, rtfTakeTouch | rtfChildren | rtfNoPressAndHold);
    EXPECT_TRUE(Panel->ControlStyle & csTouch);
    EXPECT_FALSE(Leaf->ControlStyle & csTouch); // one level only
    EXPECT_FALSE(Panel->Touch.TabletOptions & toPressAndHold);
    EXPECT_TRUE(IsTouchWindow(Panel->Handle(), nullptr));

    // This call leaves out rtfNoPressAndHold, so Leaf, reached for the first time, has press and
    // hold on.
    TouchEngine->RegisterTouch(*Form, rtfTakeTouch | rtfDescendants | rtfForceTouchUI);
    EXPECT_TRUE(Leaf->ControlStyle & csTouch);
    EXPECT_FALSE(Refusing->ControlStyle & csTouch);
    EXPECT_TRUE(Leaf->Touch.TabletOptions & toPressAndHold);
    EXPECT_TRUE(Leaf->Touch.TabletOptions & toTouchUIForceOn);

    // Giving touch up forgets the window's contacts.
    Feed({Down(1, At(20, 20))});
    // Flags of 0 unregister the form while contact 1 is still down on A.
    TouchEngine->RegisterTouch(*Form, 0);
    EXPECT_FALSE(Form->ControlStyle & csTouch);
    EXPECT_FALSE(IsTouchWindow(Form->Handle(), nullptr));
    EXPECT_EQ(TouchEngine->ControlInContacts(A), -1);
    Feed({Up(1, At(20, 20))});
}

// A touch digitiser that gives no maximum counts as two points, and a pen counts as available with
// no touch points.
TEST_F(TouchTools, TheDeviceTypeFollowsTheDigitiser)
{
    struct TCase {
        uint32_t Digitizer, MaxTouches;
        int32_t Type, Points;
    } Cases[] = {
        {0, 0, 0, 0},
        {NID_INTEGRATED_TOUCH | NID_READY, 0, 2, 2},
        {NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY, 10, 2, 10},
        {NID_EXTERNAL_PEN | NID_READY, 0, 1, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Digitizer);
        // The type is found at initialisation, so the tools are taken down and set up again for
        // each digitiser.
        FreeTouchTools();
        HeadlessBackend()->SetDigitizer(C.Digitizer, C.MaxTouches);
        InitTouchTools();
        EXPECT_EQ(DetectedDeviceType, C.Type);
        EXPECT_EQ(NumTouchPoints, C.Points);
        EXPECT_EQ(IsTouchAvailable(), C.Type != 0);
    }
    // Without a digitiser nothing takes touch: the form's window, given up here, stays out.
    TouchEngine->RegisterTouch(*B, 0);
    FreeTouchTools();
    HeadlessBackend()->SetDigitizer(0, 0);
    InitTouchTools();
    TouchEngine->RegisterTouch(*Plain, rtfTakeTouch);
    TouchEngine->RegisterTouch(*Form, rtfTakeTouch);
    EXPECT_FALSE(Plain->ControlStyle & csTouch);
    EXPECT_FALSE(IsTouchWindow(Form->Handle(), nullptr));
}

TEST(TouchTracking, AQuickFlickGivesItsAngleAndASlowOneNone)
{
    TGuiServicesScope Services;
    InitDispMetrics();
    struct TCase {
        int32_t TruePPI;
        float Pixels; // up the screen
        uint32_t RestMs, FlickMs;
        bool Swipe;
    } Cases[] = {
        {96, 30, 0, 100, true},   // 0.3 design pixels a millisecond
        {96, 30, 0, 200, false},  // too slow, and too long after its start
        {96, 30, 100, 100, true}, // resting first: the swipe starts where the finger leaves
        {96, 11, 0, 20, false},   // too short
        {192, 60, 0, 100, true},  // 30 design pixels
        {192, 30, 0, 100, false}, // 15 design pixels: too slow
    };
    // Distances are judged in design pixels, 96 to the inch: 60 pixels at 192 PPI are 30, which in
    // 100 ms is the same 0.3 a millisecond as 30 pixels at 96. The row with 200 ms gives 0.15 and
    // is no swipe.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.TruePPI << " " << C.Pixels << " " << C.FlickMs);
        ApplyPPISettings(0, 0, 0, 0, C.TruePPI);
        TTouchContact T{};
        T.Flags = TOUCHEVENTF_DOWN, T.Time = 1000, T.x = 50, T.y = 80;
        T.Track_Process();
        T.Flags = TOUCHEVENTF_MOVE, T.Time += C.RestMs;
        T.Track_Process();
        // The flick is fed in two halves. For the row that rests first the times are 1000, 1100,
        // 1150 and 1200 with y at 80, 80, 65 and 50, so the 100 ms of rest must not count against
        // the speed.
        T.Time += C.FlickMs / 2, T.y -= C.Pixels / 2;
        T.Track_Process();
        T.Flags = TOUCHEVENTF_UP, T.Time += C.FlickMs - C.FlickMs / 2, T.y = 80 - C.Pixels;
        // Asked with the release set but not processed, so the last stretch is taken from the
        // contact's present place and time.
        const float Angle = T.Track_GetSwipeAngle();
        if (C.Swipe)
            EXPECT_NEAR(Angle, M_PI / 2, 1e-5); // straight up
        else
            EXPECT_EQ(Angle, -1.0f);
        float CX, CY, CZ;
        ASSERT_TRUE(T.Track_GetCtrlXYZ(CX, CY, CZ));
        // The offset is measured from the press and scaled to 96 PPI; up the screen is negative,
        // although the swipe angle for it is positive.
        EXPECT_FLOAT_EQ(CY, -C.Pixels * 96 / float(C.TruePPI));
        EXPECT_EQ(CZ, 0.0f);
    }
}

TEST(TouchTracking, TheInputDeviceTypeRemakesCursorsOnlyWhenItChangesAndAsked)
{
    TGuiServicesScope Services;
    int32_t CursorsMade = 0, MenuLooksReset = 0;
    CreateGlyphCursorsHook = [&] { ++CursorsMade; };
    ResetDefaultMenuPropHook = [&] { ++MenuLooksReset; };
    struct TCase {
        // The first call changes the type and makes the cursors; repeating it makes none. Going to
        // 1 with flag 1 changes the type but leaves the cursors alone, and going to 0 without the
        // flag makes them a second time.
        int32_t Value, Flags, Cursors;
    } Cases[] = {{2, 0, 1}, {2, 0, 1}, {1, 1, 1}, {0, 0, 2}};
    for (const TCase& C : Cases) {
        SetInputDeviceType(C.Value, C.Flags);
        EXPECT_EQ(InputDeviceType, C.Value);
        EXPECT_EQ(CursorsMade, C.Cursors) << C.Value << " " << C.Flags;
    }
    // Unlike the cursors, the menu looks are reset at every call, changed or not.
    EXPECT_EQ(MenuLooksReset, 4);
}
