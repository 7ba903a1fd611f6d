// How a wheel is operated: presses, the endless drag, zones and side buttons that repeat, the
// mouse wheel, touch contacts, gestures, moves from outside, hover and the pressed look.
#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Wheel.h"
#include "Units/controls/ControlsContext.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickTimers.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Gestures.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Touch.h"

namespace {

// The screen cursors of the increment zones.
constexpr TCursor crZoneLeft = 200, crZoneRight = 201, crZoneUp = 202, crZoneDown = 203;
} // namespace

// Sorts a press into a reset, a jump to a value, a repeat or an endless drag. FHitPoint decides
// between the last two. For the zones it comes from the last MouseMove; the press does not look
// the position up again.
void TCustomWheel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // The same test opens MouseMove and MouseUp, so an interaction turned away here is not picked
    // up halfway.
    if (IsTouchEventForControl(*this, Shift))
        return;
    TCustomSelector::MouseDown(Button, Shift, X, Y);
    // A running interaction ignores further presses; a right click with a menu is the menu's.
    if (FCurrentAction != waNone || (Button == TMouseButton::mbRight && PopupMenu())) {
        // After an abort the next press only clears the state and starts nothing; the one after it
        // works again.
        if (FCurrentAction == waAborted)
            FCurrentAction = waNone;
        return;
    }
    const bool HasDefault = FDefaultValue != NoSelectorValue;
    // The middle button resets even without a default value. Alt and the double tap need one and
    // otherwise go on as ordinary presses.
    if (Button == TMouseButton::mbMiddle ||
        (HasDefault && ((Shift & ssAlt) || ((Shift & ssDouble) && (Shift & ssTouch) && Button == TMouseButton::mbLeft)))) {
        Reset();
        EndInteraction(Shift);
        // EndInteraction returns at once when no action runs and then does not reach its own
        // release of the capture.
        ReleaseQuickCapture(*this);
        return;
    }
    ShiftHeld = Shift & (ssShift | ssCtrl);
    if (Button == TMouseButton::mbRight || ((Shift & ssCtrl) && (FHitPoint != 0 || GetKeyState(VK_RCONTROL) < 0))) {
        int32_t NewValue = 0;
        // Bit 1 of the answer says that NewValue counts, bit 2 that the press still goes on
        // afterwards, as a drag.
        const int32_t Answer = ValueAtPoint(X, Y, NewValue);
        if (Answer & 1) {
            UpdateValue(NewValue, true);
            MouseMove(0, X, Y);
            ShiftHeld = false;
            DoRelease();
            if (!(Answer & 2))
                return;
            FSlowMotionCombo = 0;
            FHitPoint = 0;
        }
    }
    if (Button != TMouseButton::mbLeft)
        SetQuickCapture(*this);
    if (ShiftHeld && PauseStepsShown() > 0)
        InvalidateValue();
    SetIsPressed(true);
    ControlsContext().DragSideAccum = 0;
    if (Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2) {
        FHitPoint = Button == TMouseButton::mbX1 ? -1 : 1;
        // Shift makes the side buttons faster: without scaling FHitPoint becomes 33 or -33, for
        // which RepeatStep halves the interval.
        if (Shift & ssShift)
            FHitPoint += Sign(FHitPoint) * int32_t(Round(32 * TrueScaling()));
        // Starting from waDrag keeps the sum below apart from waZoneRepeat. MouseMove then leaves
        // FHitPoint alone, so a side button keeps the speed set at the press while a zone repeat
        // follows the pointer.
        FCurrentAction = waDrag;
    } else if ((Shift & ssShift) || ((Shift & ssTouch) && (Touch.TabletOptions & toPressAndHold))) {
        FHitPoint = 0; // a plain drag even inside a zone
    }
    if (FHitPoint != 0) {
        ShiftHeld = true;
        FCurrentAction += waZoneRepeat;
        // Quick presses in a zone must each arrive as a plain press, not every second one as a
        // double click. A drag switches the style on again.
        ControlStyle &= ~csDoubleClicks;
        if (FCurrentAction == waZoneRepeat)
            UpdateHitCursor();
        else
            BeginCursorDragLock(this, ClientToScreen({X, Y}), Shift);
        int32_t Interval = GetRepeatInterval(true);
        // The first step comes with the press itself. RepeatStep also shortens Interval, so the
        // first wait already fits the distance.
        RepeatStep(Interval);
        StartContinuousMoveTimer(Interval, MoveEventOf<&TCustomWheel::RepeatTimerTick>(*this));
    } else {
        if (!BeginCursorDragLock(this, ClientToScreen({X, Y}), Shift))
            return;
        if (FOptions & wwFixedMoveSpeed)
            CursorDragLock().SpeedFactor = 1;
        FCurrentAction = waDrag;
        ControlStyle |= csDoubleClicks;
        InitDragPos();
        // MouseMove drives both wheels through DragBy, so both need InitDragPos before the first
        // move.
        if (LinkedWheel)
            LinkedWheel->InitDragPos();
    }
    if (FX_When == FX_OnOver)
        SetFX_Pressed(true);
}

void TCustomWheel::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    if (FCurrentAction == waDrag) {
        const double S = 1.0 / TrueScaling();
        UpdateCursorDragLock();
        const TCursorDragLock& Lock = CursorDragLock();
        double A = Lock.Delta.Y * S;  // upwards
        double B = -Lock.Delta.X * S; // to the right
        if (EffectiveHorizontal())
            std::swap(A, B);
        // With a linked wheel the sideways motion is that wheel's drag and must not slow this one
        // as well.
        if (Lock.IsTouch() && !LinkedWheel) {
            // Moving the finger sideways makes the drag finer.
            double& Side = ControlsContext().DragSideAccum;
            Side += B;
            // The first 12 units sideways are free, then every 100 halve the drag: with
            // SpeedFactor 1 and Side at 112, G is 100 and A is halved.
            const double G = std::abs(Side / Lock.SpeedFactor) - 12;
            if (G > 0)
                A *= std::exp2(-G / 100);
        }
        DragBy(A, Shift);
        if (LinkedWheel)
            LinkedWheel->DragBy(B, Shift);
    }
    // Also looked up while a zone repeats: the next tick reads FHitPoint, so moving the pointer
    // changes the speed. In the middle of the wheel it is 0, which pauses the steps but leaves the
    // timer running.
    if (FCurrentAction == waNone || FCurrentAction == waZoneRepeat) {
        FHitPoint = HitZoneAt(EffectiveHorizontal() ? X : Y);
        UpdateHitCursor();
    }
    TCustomSelector::MouseMove(Shift, X, Y);
}

void TCustomWheel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    EndInteraction(Shift);
    TCustomSelector::MouseUp(Button, Shift, X, Y);
}

void TCustomWheel::EndInteraction(TShiftState Shift)
{
    if (FCurrentAction <= 0)
        return;
    EndCursorDragLock();
    const bool Repeating = FCurrentAction == waZoneRepeat || FCurrentAction == waSideRepeat;
    if (Repeating) {
        UpdateHitCursor();
        StopContinuousMoveTimerFor(MoveEventOf<&TCustomWheel::RepeatTimerTick>(*this));
        FHitPoint = 0;
    }
    if (FOptions & wwDelayedChange)
        StopContinuousMoveTimerFor(MoveEventOf<&TCustomWheel::DelayedReleaseTick>(*this));
    // A repeat reports its release whatever LastValue holds, as HitZoneAt clears that on pointer
    // moves. A drag reports only a changed value unless wwNeedRelease is set.
    if (Repeating || (FOptions & wwNeedRelease) || FValue != LastValue)
        DoRelease();
    SetIsPressed(false);
    FCurrentAction = waNone;
    if (ShiftHeld && PauseStepsShown() > 0)
        InvalidateValue();
    ShiftHeld = false;
    SetMouseButton(FMouseButton);
    // Under a mouse the pressed look stays while the pointer is over the wheel; a finger or pen
    // leaves nothing hovering, so it ends here.
    if (FX_When == FX_OnOver && ((Shift & (ssTouch | ssPen)) || !FMouseInside))
        SetFX_Pressed(false);
    ReleaseQuickCapture(*this);
}

// Returns the signed depth in a zone in logical pixels: positive at the top, negative at the
// bottom, 0 outside, and growing further beyond the wheel's edge. For a height of 120 starting at
// 0, unscaled, Zone is 40 and Edge 15: Pos 5 gives 10, Pos -18 gives 33 and Pos 110 gives -6.
int32_t TCustomWheel::HitZoneAt(int32_t Pos)
{
    LastValue = NoSelectorValue;
    if (!(FOptions & wwIncMode) || EffectiveHorizontal())
        return 0;
    const TDispMetrics* M = GetDispMetrics(*this);
    const int32_t Four = M ? M->ScalePixels(4) : 4;
    const float ToLogical = M ? M->DivPPIScaling : 1.0f;
    const TRect& R = HotRect();
    const int32_t H = R.Bottom - R.Top;
    const int32_t Zone = std::max(H / 3, Four), Edge = std::max(H / 8, Four);
    // An idle pointer must be near the edge to start a repeat, but a running one goes on through
    // the whole outer third at the slowest speed: at height 120, Pos 30 gives 0 when idle and 1
    // when busy.
    const bool Busy = FCurrentAction != waNone;
    if (Pos < R.Top + Zone)
        return std::max(int32_t(Round((R.Top + Edge - Pos) * ToLogical)), Busy ? 1 : 0);
    if (Pos >= R.Bottom - Zone)
        return std::min(int32_t(Round((R.Bottom - Edge - Pos - 1) * ToLogical)), Busy ? -1 : 0);
    return 0;
}

// In milliseconds. A small range waits longer after the first step, so that a short press can stay
// a single step.
int32_t TCustomWheel::GetRepeatInterval(bool First)
{
    if (IsSmallRange())
        return First ? 240 : 60;
    return 30;
}

void TCustomWheel::RepeatStep(int32_t& Interval)
{
    if (FHitPoint == 0)
        return;
    int64_t S = Sign(FHitPoint);
    const int64_t M = std::abs(int64_t(FHitPoint));
    if (M > 1) {
        // Every 32 pixels beyond the line halve the interval; below 6 ms the step grows instead.
        double F = Interval * std::exp2(double(1 - M) / (32 * TrueScaling()));
        // The floor of 1 limits the loop to three doublings. An interval of 30 at FHitPoint 129,
        // unscaled, gives 30 / 16 = 1.875, doubled twice to 7.5 with S at 4, so the wait is 8 and
        // the pace is about kept.
        F = std::max(F, 1.0);
        while (F < 6) {
            F *= 2;
            S *= 2;
        }
        Interval = int32_t(Round(F));
    }
    // FMoveSpeed counts sixteenths of a unit: 40 with S at 4 gives 160 / 16 = 10. Lower speeds
    // still move by 1.
    int64_t Step = int64_t((uint64_t(uint32_t(FMoveSpeed)) * uint64_t(std::abs(S)) & 0xFFFFFFFFu) >> 4);
    Step = std::max<int64_t>(Step, 1);
    int64_t NewValue = int64_t(FValue) + Sign(S) * Step;
    // A step that would pass LastValue lands on it: from 97, a step of 5 with LastValue at 100
    // gives 100, not 102. The next step goes on from there.
    if (LastValue != NoSelectorValue && Sign(int64_t(FValue) - LastValue) == -Sign(NewValue - LastValue))
        NewValue = LastValue;
    const bool Tweak = FOptions & wwTweakSmoothing;
    UpdateValue_Wrap(NewValue, true, Tweak);
    if (!Tweak)
        CancelSmoothing();
}

void TCustomWheel::RepeatTimerTick()
{
    // Taken afresh on each tick; shortening the previous interval again would speed the repeat up
    // even with the pointer at rest.
    int32_t Interval = GetRepeatInterval(false);
    RepeatStep(Interval);
    if (TQuickTimer* T = ContinuousMoveTimer())
        T->SetInterval(Interval);
}

// Offers no value for any point, so MouseDown goes on to the repeat or the drag.
int32_t TCustomWheel::ValueAtPoint(int32_t, int32_t, int32_t&)
{
    return 0;
}

bool TCustomWheel::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint)
{
    if (FCurrentAction != waNone || GetCapture())
        return true;
    // Only the sign counts: a delta of 240 makes the same step as 120, and 0 counts as up.
    int32_t D = WheelDelta < 0 ? -1 : 1;
    if (FOrientation == trHorizontal)
        D = -D;
    if (Shift & ssAlt) {
        JumpToPauseStep(D);
    } else {
        // The step is 8, with Ctrl 4 and with Shift 16; Ctrl wins when both are held.
        int32_t N = 8 * D;
        if (Shift & ssCtrl)
            N /= 2;
        else if (Shift & ssShift)
            N *= 2;
        StepValue(N);
    }
    // A notch has no button release to wait for, so each one is reported at once.
    DoRelease();
    return true;
}

// A call during a running move changes its speed. During a drag or another action only the speed
// is stored and no move starts.
void TCustomWheel::StartContinuousMove(int32_t Speed)
{
    ContMoveSpeed = Speed;
    if (FCurrentAction != waNone && FCurrentAction != waContinuousMove)
        return;
    FCurrentAction = waContinuousMove;
    StartContinuousMoveTimer(60, MoveEventOf<&TCustomWheel::ContinuousMoveTick>(*this));
}

// Speed names the start to end: after starts with 8 and then -8, a stop for 8 is ignored and one
// for -8 works. NoSelectorValue stops at any speed.
void TCustomWheel::StopContinuousMove(int32_t Speed)
{
    if (Speed != NoSelectorValue && Speed != ContMoveSpeed)
        return; // belongs to an older start
    StopContinuousMoveTimerFor(MoveEventOf<&TCustomWheel::ContinuousMoveTick>(*this));
    FCurrentAction = waNone;
}

void TCustomWheel::ContinuousMoveTick()
{
    const int32_t Old = FValue;
    // Whole-number division: a speed of 10 steps by 2, and speeds from -3 to 3 give a step of 0.
    StepValue(ContMoveSpeed / 4);
    if ((FOptions & wwDelayedChange) && FValue != Old)
        DoRelease();
}

// Zoom and rotation do not set FCurrentAction, so EndInteraction would not finish them; the gfEnd
// branch reports the release and clears the pressed state itself.
void TCustomWheel::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    double& Last = ControlsContext().DragSideAccum;
    switch (EventInfo.GestureID) {
    case igiZoom:
    case igiRotate: {
        const bool Zoom = EventInfo.GestureID == igiZoom;
        if (EventInfo.Flags & gfBegin) {
            SetIsPressed(true);
            InitDragPos();
            Last = Zoom ? EventInfo.Distance : 0;
        } else {
            if (Zoom) {
                // The event carries the whole distance, so only the change since Last is dragged:
                // from 100 to 140 drags by 20.
                DragBy((EventInfo.Distance - Last) * 0.5, 0);
                Last = EventInfo.Distance;
            } else {
                DragBy((Last - EventInfo.Angle) * 64, 0);
                Last = EventInfo.Angle;
            }
            if (EventInfo.Flags & gfEnd) {
                if (FValue != LastValue || (FOptions & wwNeedRelease))
                    DoRelease();
                SetIsPressed(false);
            }
        }
        Handled = true;
        return;
    }
    case igiTwoFingerTap:
        Reset();
        Handled = true;
        return;
    default:
        TCustomSelector::DoGesture(EventInfo, Handled);
    }
}

// Follows the primary contact through down, move and up by its own positions, without the cursor
// lock of the mouse drag.
void TCustomWheel::DoTouch()
{
    TCustomSelector::DoTouch();
    if (!TouchEngine || TouchEngine->NumContacts < 1)
        return;
    TTouchContact& C = TouchEngine->GetTouchContact(0);
    if (!C.IsPrimary())
        return;
    if (C.IsDown()) {
        if (FCurrentAction != waNone)
            return;
        if ((KeyboardStateToShiftState() & ssAlt) && FDefaultValue != NoSelectorValue) {
            Reset();
            return;
        }
        C.Track_Down();
        SetIsPressed(true);
        FCurrentAction = waTouchDrag;
        InitDragPos();
        if (LinkedWheel)
            LinkedWheel->InitDragPos();
        FLastTouchX = C.x;
        FLastTouchY = C.y;
        if (FX_When == FX_OnOver)
            SetFX_Pressed(true);
        return;
    }
    if (FCurrentAction != waTouchDrag)
        return;
    if (C.IsUp()) {
        if (FValue != LastValue || (FOptions & wwNeedRelease))
            DoRelease();
        SetIsPressed(false);
        FCurrentAction = waNone;
        if (FX_When == FX_OnOver)
            SetFX_Pressed(false);
        return;
    }
    if (!(C.Flags & TOUCHEVENTF_MOVE))
        return;
    const double K = 2.0 / TrueScaling();
    double A = (FLastTouchY - C.y) * K; // upwards
    double B = (C.x - FLastTouchX) * K; // to the right
    FLastTouchX = C.x;
    FLastTouchY = C.y;
    const bool Horizontal = EffectiveHorizontal();
    if (Horizontal)
        std::swap(A, B);
    if (!LinkedWheel) {
        // Moving the finger away from the drag's line makes the drag finer.
        float CtrlX, CtrlY;
        C.Track_GetCtrlXY(CtrlX, CtrlY);
        // Works like the sideways rule in MouseMove, but on the finger's position and half as
        // steep: at 212, G is 200 and A is halved.
        const double G = std::abs(Horizontal ? CtrlY : CtrlX) - 12;
        if (G > 0)
            A *= std::exp2(-G / 200);
    }
    DragBy(A, ssTouch);
    if (LinkedWheel)
        LinkedWheel->DragBy(B, ssTouch);
}

void TCustomWheel::ChangeScale(int32_t M, int32_t D)
{
    FHotSide = {M * FHotSide.X / D, M * FHotSide.Y / D};
    TCustomSelector::ChangeScale(M, D);
}

void TCustomWheel::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_CURSORCHANGED:
        // UpdateHitCursor raises the flag around its own change; otherwise a zone's arrow would be
        // saved as the original cursor and stay after the pointer left the zone.
        if (!FSettingHitCursor)
            FOrigCursor = Cursor();
        break;
    case CM_MOUSEENTER:
        FMouseInside = Enabled();
        if (FX_When == FX_OnOver) {
            const HWND Holder = GetCapture();
            // With the capture held by a window other than the parent, the wheel does not light up
            // as the pointer passes.
            if (!Holder || (Parent() && Holder == Parent()->Handle()))
                SetFX_Pressed(FMouseInside);
        }
        break;
    case CM_MOUSELEAVE:
        FMouseInside = false;
        if (FX_When == FX_OnOver) {
            Invalidate();
            SetFX_Pressed(FPressed);
        }
        FHitPoint = 0;
        break;
    }
    TCustomSelector::WndProc(Message);
}

void TCustomWheel::UpdateHitCursor()
{
    TCursor C = FOrigCursor;
    if (FHitPoint != 0) {
        if (FOrientation == trHorizontal)
            C = FHitPoint < 0 ? crZoneLeft : crZoneRight;
        else
            C = FHitPoint < 0 ? crZoneDown : crZoneUp;
    }
    FSettingHitCursor = true;
    SetCursor(C);
    FSettingHitCursor = false;
}

void TCustomWheel::SetIsPressed(bool Value)
{
    if (Value == FPressed)
        return;
    FPressed = Value;
    // FX_OnPress follows the press, FX_OnOver only does so with a blink mode, and FX_OnDemand is
    // left to other callers.
    if (FX_When != FX_OnDemand && (FX_When == FX_OnPress || FX_Blink != FX_NoBlink))
        SetFX_Pressed(Value);
}

void TCustomWheel::SetFX_Pressed(bool Value)
{
    // wwShowDisabled blocks switching on but not off, so a lit wheel can still fade.
    if (Value == FX_Pressed || (Value && (FOptions & wwShowDisabled)))
        return;
    FX_Pressed = Value;
    if (FancyAnimationsLevel < 1)
        FX_Step = Value ? 1.0f : 0.0f;
    if (!ConnectSharedAnimTimer(MoveEventOf<&TCustomWheel::AnimateFX>(*this), true)) {
        // No clock: the end state at once.
        FX_Step = Value ? 1.0f : 0.0f;
        InvalidateValue();
    }
}

void TCustomWheel::Flash()
{
    FFlashing = true;
    // Cleared first, or SetFX_Pressed would return early on a wheel already lit. FX_Step stays, so
    // the flash rises from the present level.
    FX_Pressed = false;
    SetFX_Pressed(true);
}

void TCustomWheel::AnimateFX()
{
    const TObjProc Self = MoveEventOf<&TCustomWheel::AnimateFX>(*this);
    if (FX_Pressed) {
        // The gap to 1 shrinks by a factor on each tick and would never quite close. From 63/64 on
        // the look may turn back; at 2047/2048 it is set to 1 and the clock is let go.
        FX_Step = float(1 - (1 - FX_Step) * SharedAnimDecayFactor(300));
        if (FX_Step >= 0.984375f) {
            const bool Blinks = FX_Blink != FX_NoBlink && (!FPressed || FX_When == FX_OnDemand);
            if (Blinks || FFlashing) {
                FX_Pressed = false;
                FFlashing = false;
            } else if (FX_Step >= 0.99951171875f) {
                FX_Step = 1;
                DisconnectSharedAnimTimer(Self);
            }
        }
    } else {
        FX_Step = float(FX_Step * SharedAnimDecayFactor(900));
        if (FX_Step <= 0.015625f) {
            // The fall can turn at 1/64, before the clock is let go, so a wheel that is held down,
            // or hovered with FX_BlinkOnOver, lights up again.
            if (ShowEnabled() && ((FX_Blink == FX_BlinkOnOver && FMouseInside) || (FPressed && FX_When != FX_OnDemand)))
                FX_Pressed = true;
            else if (FX_Step <= 0.00048828125f) {
                FX_Step = 0;
                DisconnectSharedAnimTimer(Self);
            }
        }
    }
    InvalidateValue();
}
