// The scroller's mouse: a press on the track or the knob slides the knob; an arrow held down
// moves one line at once, another after 240 ms and then one every 30 ms.
#include <algorithm>
#include <cmath>

#include "Units/base/WindowTools.h"
#include "Units/controls/QuickScroller.h"
#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/GlyphCursors.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickTimers.h"
#include "platform/win/MouseInput.h"

namespace {

// The timer is started with this wait and its first tick switches it to RepeatMs, so a press
// shorter than this moves by one line only.
constexpr int32_t FirstRepeatMs = 240;
constexpr int32_t RepeatMs = 30;
// How far into a selecting knob its ends take the mouse, at 96 PPI.
constexpr int32_t MouseEdge = 7, TouchEdge = 24;

} // namespace

void TQuickScrollerHandle::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickScroller& S = Scroller();
    // A second button pressed during a drag is ignored, else it would overwrite the running drag's
    // kind, gap and anchors.
    if (S.HitKind >= 0)
        return;
    const bool Ctrl = Shift & ssCtrl;
    // X and Y count from the knob's own corner here. Pressed at 8 with the knob at 50 and a pixel
    // of 1, the gap is -7, so the first move reads 58 - 7 = 51 and the knob does not jump.
    S.SlideGap = (S.FOptions & nbSlideKnob) && !Ctrl ? S.Px() - S.AlongAxis(X, Y) : -(S.KnobWidthGap / 2);
    S.BeginTracking(Button, Shift, X + Left(), Y + Top(), HitZone(X, Y, Shift));
}

void TQuickScrollerHandle::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBtn::MouseMove(Shift, X, Y);
    TQuickScroller& S = Scroller();
    if (!(S.FOptions & nbCanSelect) || S.HitKind >= 0)
        return;
    const int32_t Zone = HitZone(X, Y, Shift);
    const bool Vertical = S.Orientation() == trVertical;
    // The four edge cursors follow each other: horizontal start and end, then vertical start and
    // end. A vertical end edge gives 2 + 2 - 1 = 3.
    const TCursor C = Zone == 0 ? crDefault : TCursor(FirstEngineCursor + (Vertical ? 2 : 0) + Zone - 1);
    if (C != Cursor())
        SetCursor(C);
}

int32_t TQuickScrollerHandle::HitZone(int32_t X, int32_t Y, TShiftState Shift) const
{
    const TQuickScroller& S = Scroller();
    if (!(S.FOptions & nbCanSelect))
        return 0;
    const bool Vertical = S.Orientation() == trVertical;
    const int32_t Len = Vertical ? Height() : Width(), C = Vertical ? Y : X;
    const int32_t Edge = S.Scaled((Shift & ssTouch) ? TouchEdge : MouseEdge);
    // Each edge takes a third of a short knob at most, so the body can still be grabbed: with an
    // edge of 7, a knob of 12 gives 4 to each part and one of 60 gives 7, 46 and 7.
    const int32_t K = std::min(std::max(Len / 3, 1), Edge);
    // The end is tested first, so it wins on a knob of one pixel. Points beyond either end count
    // as that edge.
    return C >= Len - K ? 2 : C < K ? 1 : 0;
}

void TQuickScrollerBtn::SetChecked(bool Value)
{
    // Only a change of state starts or stops the move; setting the same state twice would
    // otherwise move another line and restart the wait.
    if (Value != Checked())
        Scroller().ContinuousMove((Tag & 1) ? 1 : -1, Value);
    TQuickBtn::SetChecked(Value);
}

void TQuickScrollerBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickScroller& S = Scroller();
    // Other buttons are handed to the scroller in its own coordinates, so a pan can also begin on
    // an arrow.
    if (Button != TMouseButton::mbLeft) {
        SetMouseInside(false);
        S.BeginTracking(Button, Shift, X + Left(), Y + Top(), -1);
        return;
    }
    if (S.TabStop())
        S.SetFocus();
    TQuickBtn::MouseDown(Button, Shift, X, Y);
}

void TQuickScrollerBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Down())
        Scroller().DoRelease();
    TQuickBtn::MouseUp(Button, Shift, X, Y);
}

void TQuickScroller::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBorderedControl::MouseDown(Button, Shift, X, Y);
    if (HitKind >= 0 || !Knob->Visible())
        return;
    const int32_t A = AlongAxis(X, Y);
    const int32_t KnobStart = AlongAxis(Knob->Left(), Knob->Top());
    // Relative: the knob keeps its distance to the pointer; else its centre goes under it.
    SlideGap = (FOptions & nbSlideKnobOnly) && !(Shift & ssCtrl) ? Px() + KnobStart - A
                                                                 : -((FKnobWidth - 2 * Px()) / 2);
    BeginTracking(Button, Shift, X, Y, -1);
    if (IsTouchShift(Shift))
        Knob->SetMouseInside(true);
}

void TQuickScroller::BeginTracking(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, int32_t Zone)
{
    // With a popup menu the right button is left to the menu and starts no pan.
    if (Button == TMouseButton::mbRight && PopupMenu())
        return;
    if (TabStop())
        SetFocus();
    if (Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2) {
        // The extra buttons press the arrows: forward (X2) the top one, back (X1) the left one.
        if (FOrientation == trHorizontal)
            Button = Button == TMouseButton::mbX1 ? TMouseButton::mbX2 : TMouseButton::mbX1;
        TQuickScrollerBtn* B = Button == TMouseButton::mbX2 ? FLeftBtn : FRightBtn;
        if (B) {
            TransferMouseButton(*this, B, 0, Shift, X, Y);
            SetCaptureControl(B);
            SetQuickCapture(*B);
        }
        return;
    }
    SetQuickCapture(*this);
    const bool Drag = Button == TMouseButton::mbRight || Button == TMouseButton::mbMiddle || (Shift & ssAlt);
    const int32_t A = AlongAxis(X, Y);
    // Ctrl draws a new selection wherever the press lands, even on an edge. Zone is -1 for presses
    // that did not come through the knob.
    if ((FOptions & nbCanSelect) && (Zone >= 1 || (Shift & ssCtrl)) && !Drag) {
        if (Shift & ssCtrl) {
            SlideGap = 0;
            HitPosition = ScreenToPos(A);
            HitKind = 3;
        } else {
            HitKind = Zone + 3;
            if (Zone == 2) {
                // The gap was measured to the knob's start; adding the knob's length makes the
                // pointer stand for the end edge instead.
                SlideGap += FKnobWidth - 2 * Px();
                HitPosition = FPosition; // the fixed start
            } else {
                HitPosition = FPosition + FSelLength; // the fixed end
            }
        }
    } else if (Drag) {
        BeginCursorDragLock(this, ClientToScreen({X, Y}), Shift);
        HitPosition = FPosition;
        // With a linked scroller, each of the two pans from its own position and there is no zoom.
        if (FLinkedScroller) {
            FLinkedScroller->HitPosition = FLinkedScroller->FPosition;
        } else {
            HitSelLength = FSelLength;
            HitPosition += FSelLength / 2; // the selection's centre
            HitCount = 0;
        }
        HitKind = 2;
    } else {
        HitKind = 1;
    }
    if (!(FOptions & nbNotPressed)) {
        Knob->SetMouseInside(true);
        Knob->SetChecked(true);
    }
    // The press itself counts as the first move, which is how a click on the track brings the knob
    // there. Kind, gap and anchor must be set by now.
    MouseMove(Shift, X, Y);
}

void TQuickScroller::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBorderedControl::MouseMove(Shift, X, Y);
    if (HitKind < 0)
        return;
    // Drags never wrap.
    const TNumBarOptions Kept = FOptions;
    FOptions &= ~nbEndless;
    const double P = ScreenToPos(AlongAxis(X, Y) + SlideGap);
    switch (HitKind) {
    case 1: UpdatePosition(P, true, nbpSmoothed | nbpInertia); break;
    case 2: Pan(Shift); break;
    case 3: SetSel(HitPosition, P, true, nbpSmoothed); break;
    // The dragged edge stops FSelMin short of the fixed one: with the end at 80 and a minimum of
    // 10, a pointer at 75 gives a start of 70. Unclamped, SetSel would swap the ends once they
    // crossed.
    case 4: SetSel(std::min(P, HitPosition - FSelMin), HitPosition, true, nbpSmoothed); break;
    case 5: SetSel(HitPosition, std::max(P, HitPosition + FSelMin), true, nbpSmoothed); break;
    }
    FOptions = Kept;
}

void TQuickScroller::Pan(TShiftState Shift)
{
    UpdateCursorDragLock();
    // The lock counts left and up as positive; the hand's motion is the other way.
    const TPoint L0 = CursorDragLock().Delta, D{-L0.X, -L0.Y};
    const bool Vertical = FOrientation == trVertical;
    const int32_t Along = Vertical ? D.Y : D.X;
    int32_t Across = Vertical ? D.X : D.Y;
    if (TQuickScroller* L = FLinkedScroller) {
        L->HitPosition -= Across * double(L->FMoveSpeed);
        L->UpdatePosition(L->HitPosition, true, nbpSmoothed | nbpInertia);
    } else if (FOptions & nbCanSelect) {
        // Zoom-pan: across zooms, along moves.
        if (Vertical)
            Across = -Across;
        // The length is worked out from the drag's start and the summed motion, not from the last
        // length, so moving back restores it. At a move speed of 0.01, a count of 100 doubles it.
        HitCount -= Across;
        // Half the range at most, so that a long drag across cannot overflow.
        const double H = std::min(std::max(HitSelLength * std::exp2(HitCount * double(FMoveSpeed)), FSelMin) * 0.5,
                                  (FMax - FMin) * 0.5);
        if (!(Shift & ssCtrl)) {
            // The step grows with the visible half length, so a zoomed-in selection pans finely; a
            // quarter of the range caps it.
            HitPosition -= Along * std::min((FMax - FMin) / 4, H) * double(FMoveSpeed);
            // The centre may overshoot by a bounded amount: in a range of 0 to 100 with H = 10 it
            // is kept within -10 to 110, while the selection's centre stays within 10 to 90.
            HitPosition = std::min(std::max(HitPosition, FMin - H), FMax + H);
        }
        const double C = std::min(std::max(HitPosition, FMin + H), FMax - H);
        // Start and length change together here, so smoothing is asked for only when it covers
        // both.
        SetSel(C - H, C + H, true, FSmoothingTime < 0 ? nbpSmoothed : 0);
        return;
    }
    // The content follows the hand.
    HitPosition -= Along * double(FMoveSpeed);
    UpdatePosition(HitPosition, true, nbpSmoothed | nbpInertia);
}

void TQuickScroller::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBorderedControl::MouseUp(Button, Shift, X, Y);
    if (HitKind >= 0) {
        if (HitKind == 2 && FLinkedScroller)
            FLinkedScroller->DoRelease();
        // The drag is over before DoRelease runs, so an OnRelease handler already finds HitKind at
        // -1.
        HitKind = -1;
        Knob->SetChecked(false);
        if (IsTouchShift(Shift))
            Knob->SetMouseInside(false);
        if (FOptions & nbUpdateOnChange)
            Update();
        DoRelease();
    }
    ReleaseQuickCapture(*this);
    EndCursorDragLock();
}

void TQuickScroller::AutoScroll(TControl& Control, int32_t X, int32_t Y)
{
    const TPoint P = ScreenToClient(Control.ClientToScreen({X, Y}));
    // The middle button makes this a pan, and the scroller takes the capture for the rest of the
    // drag.
    BeginTracking(TMouseButton::mbMiddle, 0, P.X, P.Y, -1);
}

void TQuickScroller::ContinuousMove(int32_t Speed, bool Start)
{
    const TObjProc Tick = MoveEventOf<&TQuickScroller::ContinuousMoveTick>(*this);
    if (Start) {
        BtnTimerSpeed = Speed;
        // The sign of FLineSize is dropped, so Speed alone sets the direction.
        UpdatePosition(FPosition + std::abs(FLineSize) * Speed, true, nbpSmoothed);
        // The delegate names the timer's user; stopping passes the same one.
        StartContinuousMoveTimer(FirstRepeatMs, Tick);
    } else if (Speed == BtnTimerSpeed) {
        StopContinuousMoveTimerFor(Tick);
        BtnTimerSpeed = 0;
    }
}

void TQuickScroller::ContinuousMoveTick()
{
    if (TQuickTimer* T = ContinuousMoveTimer())
        T->SetInterval(RepeatMs);
    UpdatePosition(FPosition + std::abs(FLineSize) * BtnTimerSpeed, true, nbpSmoothed);
}

void TQuickScroller::StartStopContinuousMove(int32_t Speed, bool Start)
{
    // Shown on the arrow, whose down state runs the move.
    if (TQuickScrollerBtn* B = Speed < 0 ? FLeftBtn : FRightBtn)
        B->UpdateState(Start, true);
    else
        ContinuousMove(Speed, Start);
}

void TQuickScroller::StartContinuousMove(int32_t Speed) { StartStopContinuousMove(Speed, true); }

void TQuickScroller::StopContinuousMove(int32_t Speed) { StartStopContinuousMove(Speed, false); }

void TQuickScroller::HandleTransport(int32_t Index, int32_t Value)
{
    int32_t Speed;
    switch (Index) {
    case 40:
    case 42: Speed = -1; break;
    case 41:
    case 43: Speed = 1; break;
    default: return;
    }
    // A value of 1 neither starts nor stops: 127 starts, 0 stops.
    if (Value != 1)
        StartStopContinuousMove(Speed, Value > 0);
}
