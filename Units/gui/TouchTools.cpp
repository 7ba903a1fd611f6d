/*
 * Turns WM_TOUCH messages into touch calls on the controls under the fingers. WMTouch reads a
 * batch, TakeInput merges each event into the contact list, and Deliver calls DoTouch once for
 * each run of neighbouring contacts with the same control, then drops the finished ones. Free
 * notifications keep the list from pointing at destroyed controls. The contact methods derive
 * drags and swipes from the down point, and InitTouchTools must have found a device before
 * RegisterTouch has any effect.
 */
#include "Units/gui/TouchTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/Monitors.h"

int32_t DetectedDeviceType = 0;
int32_t NumTouchPoints = 0;
int32_t InputDeviceType = 0;
TTouchEngine* TouchEngine = nullptr;
std::function<void()> ResetDefaultMenuPropHook;

namespace {

constexpr uint32_t TouchMoveDownUp = TOUCHEVENTF_MOVE | TOUCHEVENTF_DOWN | TOUCHEVENTF_UP;

float TouchDesignScale() { return MainDispMetrics->TruePPIScaling; }

// Of the move, down, up and in-range bits, in-range alone is set: the pointer hovers without
// contact.
bool TouchHoverOnly(uint32_t Flags) { return (Flags & 0xF) == TOUCHEVENTF_INRANGE; }

void TouchSetStyleFlag(TControl& Control, uint32_t Flag, bool On)
{
    Control.ControlStyle = On ? Control.ControlStyle | Flag : Control.ControlStyle & ~Flag;
}

} // namespace

// ---------------------------------------------------------------- contact tracking

void TTouchContact::Track_Down()
{
    if (!IsDown())
        return;
    DownX = x;
    DownY = y;
    DownTime = SwipeTime = int32_t(Time);
}

void TTouchContact::Track_Process()
{
    if (IsDown()) {
        Track_Down();
        return;
    }
    // A swipe starts where the finger leaves its down point, not where it went down.
    const float Moved = std::max(std::abs(x - DownX), std::abs(y - DownY)) / TouchDesignScale();
    // SwipeTime follows the clock while the contact stays within 2 units and 150 ms of its down
    // event, then freezes. Down at 1000 and still resting at 1100, a lift at 1200 counts as a 100
    // ms swipe.
    if (Moved <= 2 && int32_t(Time - uint32_t(DownTime)) <= 150)
        SwipeTime = int32_t(Time);
}

float TTouchContact::Track_GetSwipeAngle() const
{
    const int32_t Ms = int32_t(Time - uint32_t(SwipeTime));
    // A swipe is judged at the lift alone and must last 1 to 175 ms. It also needs a minimum
    // distance and a speed of 0.25 per ms: at scale 1, 40 pixels in 100 ms are fast enough, 20 are
    // not. -1 means no swipe.
    if (!IsUp() || Ms <= 0 || Ms >= 176)
        return -1;
    const float DX = x - DownX, DY = y - DownY;
    const float Distance = std::hypot(DX, DY);
    if (Distance < float(MainDispMetrics->ScalePixels_Touch(12)) || Distance / (float(Ms) * TouchDesignScale()) < 0.25f)
        return -1;
    return AngleOfVector(DX, DY);
}

bool TTouchContact::Track_GetCtrlXY(float& CtrlX, float& CtrlY) const
{
    CtrlX = CtrlY = 0;
    if (!(Flags & TouchMoveDownUp))
        return false;
    CtrlX = (x - DownX) / TouchDesignScale();
    CtrlY = (y - DownY) / TouchDesignScale();
    return true;
}

bool TTouchContact::Track_GetCtrlXYZ(float& CtrlX, float& CtrlY, float& CtrlZ) const
{
    // Without a contact area w and h are -1, and the 0 in the list keeps that from showing. CtrlZ
    // is set even when the result is false.
    CtrlZ = std::max({w, h, 0.0f});
    return Track_GetCtrlXY(CtrlX, CtrlY);
}

// ---------------------------------------------------------------- the engine

TTouchEngine::TTouchEngine() : TComponent(nullptr) {}

TTouchEngine::~TTouchEngine() { MarkDestroying(); }

int32_t TTouchEngine::ControlInContacts(const TControl* Control) const
{
    for (int32_t I = 0; I < TouchContacts.Count(); ++I)
        if (Contact(I).Control == Control)
            return I;
    return -1;
}

int32_t TTouchEngine::FindContact(uint32_t ID) const
{
    for (int32_t I = 0; I < TouchContacts.Count(); ++I)
        if (Contact(I).ID == ID)
            return I;
    return -1;
}

void TTouchEngine::ForgetSource()
{
    // Drops the whole list, including contacts on other controls than the source.
    if (TouchSource)
        TouchSource->RemoveFreeNotification(*this);
    TouchSource = nullptr;
    TouchContacts.Empty();
}

void TTouchEngine::Notification(TComponent& AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (&AComponent == TouchSource)
        ForgetSource();
    for (int32_t I = 0; I < TouchContacts.Count(); ++I)
        if (Contact(I).Control == &AComponent)
            Contact(I).Control = nullptr; // dropped at the next delivery
}

void TTouchEngine::RegisterTouch(TControl& Control, uint32_t Flags)
{
    if (!IsTouchAvailable())
        return;
    const bool Take = Flags & rtfTakeTouch;
    // The control can decline by answering WM_REFUSETOUCH with a non-zero value.
    TouchSetStyleFlag(Control, csTouch, Take && Control.Perform(WM_REFUSETOUCH) == 0);
    auto* Windowed = dynamic_cast<TWinControl*>(&Control);
    // A control without a window of its own receives touch through its parent's window.
    TWinControl* Window = Windowed ? Windowed : Control.Parent();
    if (!Windowed && Window)
        TouchSetStyleFlag(*Window, csTouch, Take);
    if (Window) {
        if (!(Control.ControlStyle & csTouch)) {
            // Checked first because asking for Handle would create the window merely to unregister
            // it.
            if (Window->HandleAllocated())
                UnregisterTouchWindow(Window->Handle());
            if (&Control == TouchSource)
                ForgetSource();
        } else {
            RegisterTouchWindow(Window->Handle(), TWF_WANTPALM);
        }
    }
    uint8_t& Options = Control.Touch.TabletOptions;
    Options = (Options & ~toTouchUIForceOn) | toPressAndHold;
    if (Flags & rtfNoPressAndHold)
        Options &= ~toPressAndHold;
    if (Flags & rtfForceTouchUI)
        Options |= toTouchUIForceOn;
    // rtfChildren is removed for the next level and so reaches direct children; rtfDescendants is
    // passed on and reaches the whole tree.
    if (Windowed && (Flags & (rtfChildren | rtfDescendants)))
        for (int32_t I = 0; I < Windowed->ControlCount(); ++I)
            RegisterTouch(*Windowed->Controls(I), Flags & ~rtfChildren);
}

TTouchContact& TTouchEngine::InsertContact(TControl* Target)
{
    // Placed behind the last contact of the same control, so that Deliver finds them as one run.
    // Later entries shift, and indices taken before the insertion no longer hold.
    int32_t At = 0;
    for (int32_t I = 0; I < TouchContacts.Count(); ++I)
        if (Contact(I).Control == Target)
            At = I + 1;
    auto* C = static_cast<TTouchContact*>(TouchContacts.InsertOne(At));
    std::memset(C, 0, sizeof(TTouchContact));
    std::memset(C->Tag, 0xFF, 4);
    return *C;
}

void TTouchEngine::TakeInput(const TTouchInput& Input)
{
    // The core's pixels are the program's own: there is no physical-to-logical step.
    const double PX = Input.x / 100.0, PY = Input.y / 100.0;
    // Input comes in hundredths of a pixel: 12345 gives pixel 123 and fraction 0.45, 12360 gives
    // 124 and -0.4. The fraction is added back after the conversion to client coordinates.
    const TPoint P{int32_t(Round(PX)), int32_t(Round(PY))};
    const float FracX = float(PX - P.X), FracY = float(PY - P.Y);
    const uint32_t Event = Input.dwFlags;

    int32_t Index = FindContact(Input.dwID);
    if (Index >= 0 && !(Contact(Index).Flags & tcfDelivered)) {
        // A second event for a contact in one batch: its control sees the first one first.
        Deliver();
        // Deliver may have deleted entries, so the old index cannot be reused.
        Index = FindContact(Input.dwID);
    }
    // Down and hover events choose the control. Moves and lifts stay with the one chosen then,
    // even when the finger has left it.
    if ((Event & TOUCHEVENTF_DOWN) || TouchHoverOnly(Event)) {
        TControl* Target = FindDragTarget(P, false);
        if (Target && !(Target->ControlStyle & csTouch))
            Target = nullptr;
        uint32_t FirstMark = 0;
        // The first contact on a control asks for its free notification; the source already has
        // one.
        if ((Event & TOUCHEVENTF_DOWN) && Target && ControlInContacts(Target) < 0) {
            FirstMark = tcfFirstOnControl;
            if (Target != TouchSource)
                Target->FreeNotification(*this);
        }
        if (Index < 0) {
            TTouchContact& New = InsertContact(Target);
            New.ID = Input.dwID;
            New.Flags = FirstMark;
            Index = FindContact(Input.dwID);
        }
        Contact(Index).Control = Target;
    }
    // A move or lift whose down was never recorded is ignored.
    if (Index < 0)
        return;

    TTouchContact& C = Contact(Index);
    const TPoint At = C.Control ? C.Control->ScreenToClient(P) : P;
    const float X = float(At.X) + FracX, Y = float(At.Y) + FracY;
    const bool HasArea = Input.dwMask & TOUCHINPUTMASKF_CONTACTAREA;
    const float W = HasArea ? float(Input.cxContact) / 100 : -1, H = HasArea ? float(Input.cyContact) / 100 : -1;
    // Deliver turns a seen down into a move, so a resting finger's next move event matches and
    // does not trigger its control.
    const bool Same = ((Event ^ C.Flags) & 0x1F) == 0 && X == C.x && Y == C.y && W == C.w && H == C.h;
    C.Time = Input.dwTime;
    C.Flags = (Event & tcfEventFlags) | (C.Flags & tcfFirstOnControl) | (Same ? tcfUnchanged : 0);
    C.x = X;
    C.y = Y;
    C.w = W;
    C.h = H;
}

void TTouchEngine::Deliver()
{
    for (int32_t I = 0; I < TouchContacts.Count();) {
        TControl* Control = Contact(I).Control;
        int32_t End = I;
        bool Changed = false;
        for (; End < TouchContacts.Count() && Contact(End).Control == Control; ++End)
            Changed = Changed || !(Contact(End).Flags & tcfUnchanged);
        if (Control && Changed) {
            // The run handed to DoTouch includes its unchanged contacts, so the control sees all
            // its fingers in the run together.
            CurFirst = I;
            NumContacts = End - I;
            Control->DoTouch();
        }
        I = End;
    }
    // Runs backwards because Delete shifts the entries behind it. Lifted, hovering and ownerless
    // contacts go; the rest stay for the next batch.
    for (int32_t I = TouchContacts.Count() - 1; I >= 0; --I) {
        TTouchContact& C = Contact(I);
        TControl* Control = C.Control;
        const bool Lifted = C.IsUp();
        if (Control && !Lifted && !TouchHoverOnly(C.Flags)) {
            // Seen: unchanged until its next event, so that a batch without it does not
            // deliver its control again.
            C.Flags |= tcfDelivered | tcfUnchanged;
            if (C.Flags & TOUCHEVENTF_DOWN)
                C.Flags = (C.Flags & ~TOUCHEVENTF_DOWN) | TOUCHEVENTF_MOVE;
            continue;
        }
        TouchContacts.Delete(I);
        // Tested after the deletion, so the contact just removed no longer counts.
        if (Control && Lifted && Control != TouchSource && ControlInContacts(Control) < 0)
            Control->RemoveFreeNotification(*this);
    }
}

void TTouchEngine::WMTouch(TWinControl& Sender, TMessage& Msg)
{
    const auto Input = reinterpret_cast<HTOUCHINPUT>(Msg.LParam);
    try {
        if (&Sender != TouchSource) {
            // The old source keeps its notification while contacts still point at it.
            if (TouchSource && ControlInContacts(TouchSource) < 0)
                TouchSource->RemoveFreeNotification(*this);
            TouchSource = &Sender;
            Sender.FreeNotification(*this);
        }
        // The low word of WParam holds the number of touch points.
        std::vector<TTouchInput> Inputs(Msg.WParam & 0xFFFF);
        if (GetTouchInputInfo(Input, UINT(Inputs.size()), Inputs.data(), int32_t(sizeof(TTouchInput)))) {
            for (const TTouchInput& One : Inputs)
                TakeInput(One);
            Deliver();
        }
    } catch (...) {
        // A control's failure must not take the message loop down with it.
    }
    // Placed after the try block so that the handle is closed even when reading or delivery fails.
    CloseTouchInputHandle(Input);
}

// ---------------------------------------------------------------- module

void SetInputDeviceType(int32_t Value, int32_t Flags)
{
    if (Value != InputDeviceType) {
        InputDeviceType = Value;
        if (!(Flags & 1) && CreateGlyphCursorsHook)
            CreateGlyphCursorsHook();
    }
    // Runs even when the value is unchanged; bit 0 of Flags suppresses just the cursor rebuild.
    if (ResetDefaultMenuPropHook)
        ResetDefaultMenuPropHook();
}

bool IsTouchAvailable() { return DetectedDeviceType != 0; }

void InitTouchTools()
{
    if (TouchEngine)
        return;
    const uint32_t Digitizer = uint32_t(GetSystemMetrics(SM_DIGITIZER));
    if ((Digitizer & NID_INTEGRATED_TOUCH) && GetSystemMetrics(SM_CONVERTIBLESLATEMODE) != 0)
        DetectedDeviceType = 2;
    else if ((Digitizer & (NID_INTEGRATED_PEN | NID_EXTERNAL_PEN)) || GetSystemMetrics(SM_TABLETPC) != 0)
        DetectedDeviceType = 1;
    else
        DetectedDeviceType = 0;
    NumTouchPoints = GetSystemMetrics(SM_MAXIMUMTOUCHES);
    // A touch device that reports no points is taken to have two.
    if (DetectedDeviceType == 2 && NumTouchPoints == 0)
        NumTouchPoints = 2;
    TouchEngine = new TTouchEngine;
}

void FreeTouchTools()
{
    delete TouchEngine;
    // Cleared so that InitTouchTools can build a new engine later.
    TouchEngine = nullptr;
}
