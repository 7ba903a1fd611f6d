/*
 * Shows a number as text and changes it by dragging, wheel or typed digits; each change passes
 * through UpdateValue, which renews the caption. The multi wheel also lets the pointer's place
 * choose the increment: a press runs ChooseIncrement, DragBy gathers movement in FAcc and hands on
 * whole steps, and StepValue scales them by MoveSpeed. That speed counts in sixteenths, so 16
 * means one value per step, and it is put back to 16 when the action ends.
 */
#include "Units/controls/CommonQuickControls_DigiWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/MouseInput.h"

namespace {

int32_t DisplayPixel(const TControl& Control)
{
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? M->PixelSizeRI : 1;
}

} // namespace

TVectorDigiWheel::TVectorDigiWheel(TComponent* AOwner) : TCustomWheel(AOwner)
{
    QuickFont();
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csNoDC);
    SetTransparent(true);
    FCorners.Reset();
    SetCursor(crSizeNS);
    UpdateText();
}

void TVectorDigiWheel::Loaded()
{
    TCustomWheel::Loaded();
    // In the form designer the standard sizing cursor from the constructor stays.
    if (!(ComponentState() & csDesigning))
        SetCursor(crDigiWheel);
    SetOptions(Options() | wwIncMode);
    UpdateText();
}

void TVectorDigiWheel::UpdateText()
{
    std::u16string Text;
    if (FValue == FNullValue) {
        Text = u"\u22EF";
    } else {
        const std::string Digits = std::to_string(FValue);
        Text.assign(Digits.begin(), Digits.end());
    }
    // The default text is ready first, so a handler that leaves it alone still yields a caption.
    if (OnGetText)
        OnGetText(*this, FValue, Text);
    SetCaption(Text);
    Invalidate();
}

void TVectorDigiWheel::SetNullValue(int32_t Value)
{
    FNullValue = Value;
    UpdateText();
}

void TVectorDigiWheel::SetStyle(TVectorDigiWheelStyle Value)
{
    FStyle = Value;
    Invalidate();
}

void TVectorDigiWheel::SetArrowStyle(TVectorDigiWheelArrowStyle Value)
{
    FArrowStyle = Value;
    Invalidate();
}

void TVectorDigiWheel::SetBorderStyleEx(TQuickBorderStyleEx Value)
{
    FBorderStyleEx = Value;
    Invalidate();
}

void TVectorDigiWheel::SetTextAlign(TTextAlign Value)
{
    FTextAlign = Value;
    Invalidate();
}

void TVectorDigiWheel::SetArrowGutter(int32_t Value)
{
    FArrowGutter = Value;
    Invalidate();
}

void TVectorDigiWheel::SetVectorOptions(TVectorDigiOptions Value)
{
    FVectorOptions = Value;
    Invalidate();
}

void TVectorDigiWheel::SetCorner(int32_t Index, TBtnCornerStyle Value)
{
    FCorners.SetStyle(Index, Value);
    Invalidate();
}

void TVectorDigiWheel::UpdateValue(int32_t NewValue, bool Change)
{
    TCustomWheel::UpdateValue(NewValue, Change);
    UpdateText();
}

int32_t TVectorDigiWheel::GetRepeatInterval(bool First)
{
    return First ? 240 : 60;
}

void TVectorDigiWheel::StepValue(int32_t Steps)
{
    // A wheel notch is 8 steps: one value per notch, whatever the knob's speed.
    const int64_t N = std::abs(int64_t(Steps));
    // 8 steps move by 1 and 24 by 3; fewer than 8 still move by 1, and 0 by nothing because its
    // sign is 0. The sum is 64-bit and saturates at the ends of the 32-bit range.
    UpdateValue(SaturatedInt32(int64_t(FValue) + Sign(Steps) * (N < 8 ? 1 : N >> 3)), true);
}

void TVectorDigiWheel::SetIsPressed(bool Value)
{
    if (Value == FPressed || (Options() & wwNoPress))
        return;
    TCustomWheel::SetIsPressed(Value);
    Invalidate();
    // Each press starts a new number instead of adding to the last one.
    FTypeInS.clear();
}

bool TVectorDigiWheel::TypeDigit(char16_t Key)
{
    if (!FPressed || Key < u'0' || Key > u'9')
        return false;
    // The whole number is worked out again at each key: typing 1, 2, 5 sets 1, then 12, then 125.
    FTypeInS += Key;
    int64_t Typed = 0;
    bool Fits = true;
    for (char16_t C : FTypeInS) {
        Typed = Typed * 10 + (C - u'0');
        // Stopping here keeps Typed far from 64-bit overflow however many digits follow; the
        // default value is used instead.
        if (Typed > INT32_MAX) {
            Fits = false;
            break;
        }
    }
    UpdateValue(Fits ? int32_t(Typed) : FDefaultValue, true);
    return true;
}

void TVectorDigiWheel::ChangeScale(int32_t M, int32_t D)
{
    FArrowGutter = int32_t(int64_t(M) * FArrowGutter / D);
    TCustomWheel::ChangeScale(M, D);
}

void TVectorDigiWheel::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGCHAR:
        if (TypeDigit(char16_t(Message.WParam))) {
            // Marks the key as handled, so that it is not also taken for a dialog shortcut.
            Message.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
        // The inherited handler goes first, so the shift is measured after it has dealt with the
        // new font.
        TCustomWheel::WndProc(Message);
        FTextXOfs = QuickFont().GetItalicShift();
        return;
    default: break;
    }
    TCustomWheel::WndProc(Message);
}

int32_t TVectorMultiDigiWheel::TextPosOf(int32_t X) const
{
    if (TextAlign() == ttaCenter)
        return X;
    const int32_t Pixel = DisplayPixel(*this);
    int32_t Inset = Style() != VDWS_Transparent ? BorderSizeOfFlags(BorderStyleEx()) + Pixel : 0;
    Inset += ArrowStyle() != VDWA_None ? Pixel + ArrowGutter() : 3 * Pixel;
    return TextAlign() == ttaRight ? Width() - X - Inset - 1 : X + Inset;
}

void TVectorMultiDigiWheel::ChooseIncrement(int32_t X)
{
    int32_t Increment = 1, Speed = 16;
    if (OnGetIncrement)
        OnGetIncrement(*this, TextPosOf(X), Increment, Speed);
    // A speed of 0 or less would divide by zero; so would a step size below one.
    Speed = std::max(Speed, 1);
    // An increment of 10 gives 160, which StepValue turns back into 10 per step.
    SetMoveSpeed(SaturatedInt32(int64_t(Increment) * 16));
    // The movement needed for one step: with a SlowMotionDiv of 8, speed 16 needs 8 and speed 32
    // needs 4.
    FAccSpeed = std::max(SlowMotionDiv() * 16 / Speed, 1);
}

void TVectorMultiDigiWheel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    // Done before the inherited press, so both speeds are in place when a drag begins.
    ChooseIncrement(X);
    TVectorDigiWheel::MouseDown(Button, Shift, X, Y);
}

void TVectorMultiDigiWheel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    if (CurrentAction() > 0)
        SetMoveSpeed(16);
    TVectorDigiWheel::MouseUp(Button, Shift, X, Y);
}

void TVectorMultiDigiWheel::InitDragPos()
{
    // Drops the leftover movement of the previous drag.
    FAcc = 0;
    TVectorDigiWheel::InitDragPos();
}

void TVectorMultiDigiWheel::DragBy(double Delta, TShiftState Shift)
{
    // Ordinary drags are scaled up, so holding the slow motion keys makes movement slower by that
    // factor.
    if (!(Shift & SlowMotionCombo()))
        Delta *= SlowMotionDiv();
    FAcc += Delta;
    // Truncation treats both directions alike, and the rest is kept: with FAccSpeed 8, 19 gives 2
    // steps and leaves 3.
    const double N = std::trunc(FAcc / FAccSpeed);
    FAcc -= N * FAccSpeed;
    TVectorDigiWheel::DragBy(N, 0);
}

void TVectorMultiDigiWheel::StepValue(int32_t Steps)
{
    // At least one value per step: 8 steps at speed 16 give 128 >> 4 = 8, while 1 step at speed 4
    // is raised from 0 to 1.
    const int64_t B = std::abs(int64_t(Steps)) * MoveSpeed();
    UpdateValue(SaturatedInt32(int64_t(FValue) + Sign(Steps) * std::max<int64_t>(B >> 4, 1)), true);
}

bool TVectorMultiDigiWheel::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (CurrentAction() != waNone || GetCapture())
        return true;
    const int32_t D = WheelDelta < 0 ? -1 : 1;
    int32_t N = 8 * D;
    if (OnGetIncrement) {
        ChooseIncrement(ScreenToClient(MousePos).X);
        // The handler has set the increment, so one notch is one step of it.
        N = D;
    }
    if (Shift & ssCtrl)
        N /= 2;
    else if (Shift & ssShift)
        N *= 2;
    StepValue(N);
    // The increment chosen under the pointer holds for this notch only.
    if (OnGetIncrement)
        SetMoveSpeed(16);
    DoRelease();
    return true;
}
