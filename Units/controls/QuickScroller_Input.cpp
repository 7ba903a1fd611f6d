// The scroller's mouse: a press on the track or the knob slides the knob; an arrow held down
// moves one line at once, another after 240 ms and then one every 30 ms.
#include <cmath>

#include "Units/controls/QuickScroller.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/QuickTimers.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr int32_t FirstRepeatMs = 240;
constexpr int32_t RepeatMs = 30;

} // namespace

void TQuickScrollerHandle::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickScroller& S = Scroller();
    if (S.HitKind >= 0)
        return;
    const bool Ctrl = Shift & ssCtrl;
    S.SlideGap = (S.FOptions & nbSlideKnob) && !Ctrl ? S.Px() - S.AlongAxis(X, Y) : -(S.KnobWidthGap / 2);
    S.BeginTracking(Button, Shift, X + Left(), Y + Top(), 0);
}

void TQuickScrollerBtn::SetChecked(bool Value)
{
    if (Value != Checked())
        Scroller().ContinuousMove((Tag & 1) ? 1 : -1, Value);
    TQuickBtn::SetChecked(Value);
}

void TQuickScrollerBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickScroller& S = Scroller();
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
}

void TQuickScroller::BeginTracking(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, int32_t)
{
    if (Button == TMouseButton::mbRight && PopupMenu())
        return;
    if (TabStop())
        SetFocus();
    // Pans, zooms and selection drags come with the scroller's motion.
    if (Button != TMouseButton::mbLeft || (Shift & ssAlt))
        return;
    SetQuickCapture(*this);
    HitKind = 1;
    if (!(FOptions & nbNotPressed))
        Knob->SetChecked(true);
    MouseMove(Shift, X, Y);
}

void TQuickScroller::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBorderedControl::MouseMove(Shift, X, Y);
    if (HitKind != 1)
        return;
    // Drags never wrap.
    const TNumBarOptions Kept = FOptions;
    FOptions &= ~nbEndless;
    UpdatePosition(ScreenToPos(AlongAxis(X, Y) + SlideGap), true, nbpSmoothed | nbpInertia);
    FOptions = Kept;
}

void TQuickScroller::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickBorderedControl::MouseUp(Button, Shift, X, Y);
    if (HitKind >= 0) {
        HitKind = -1;
        Knob->SetChecked(false);
        if (FOptions & nbUpdateOnChange)
            Update();
        DoRelease();
    }
    ReleaseQuickCapture(*this);
}

void TQuickScroller::ContinuousMove(int32_t Speed, bool Start)
{
    const TObjProc Tick = MoveEventOf<&TQuickScroller::ContinuousMoveTick>(*this);
    if (Start) {
        BtnTimerSpeed = Speed;
        UpdatePosition(FPosition + std::abs(FLineSize) * Speed, true, nbpSmoothed);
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
