/*
 * Maps the slider's value to places on a rail and pointer places back to values, and keeps the
 * geometry that this needs. CalcGeometry works as if the slider were vertical, with x across and y
 * along it, and SliderToScreen turns the result for a horizontal one. It fills HandleR, RailR,
 * RailBase and RailMul, which the handle, fill and hit-test methods read, so a change of size or
 * style must be followed by UpdateMetrics or CalcGeometry. A value's line lies at RailBase +
 * fraction * RailMul, and NormalizedAt is the inverse.
 */
#include "Units/controls/CommonQuickControls_VectorSlider.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/base/mt19937.h"
#include "Units/controls/Slider_CursorDragLock.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// Just below a half: n + Ceil stays n when rounded, anything above n goes up (in double: a
// float's steps are coarser than that above 8).
constexpr double Ceil = 0.49999997;


const TDispMetrics& MetricsOf(const TControl& Control)
{
    // Static, because a reference to it is returned for a control that has no metrics.
    static const TDispMetrics Unscaled;
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? *M : Unscaled;
}

// Gives Value the parity of Bit: (6, 1) becomes 7 and (7, 0) becomes 6. Sizes of equal parity
// centre on each other without half pixels.
int32_t LowBitOf(int64_t Value, int64_t Bit) { return int32_t((Value & ~int64_t(1)) | (Bit & 1)); }

} // namespace

TVectorSlider::TVectorSlider(TComponent* AOwner) : TBaseVectorWheel(AOwner)
{
    SetVectorOptions(vwSnapRuler | vwSnapHandle | vwFillRail);
    SetQuickControlStyle(QuickControlStyle() | csNoDC | csTransparent);
    SetFXWhen(FX_OnDemand);
    SetFXBlink(FX_NoBlink);
    CalcGeometry();
}

void TVectorSlider::SetHandleStyle(TVectorSliderHandleStyle Value)
{
    FHandleStyle = Value;
    Invalidate();
    // The style decides in CalcGeometry how wide the handle is, so the geometry has to follow. A
    // pointer style plays no part there and needs only the repaint.
    UpdateMetrics();
}

void TVectorSlider::SetPointerStyle(TVectorSliderPointerStyle Value)
{
    FPointerStyle = Value;
    Invalidate();
}

void TVectorSlider::SetHandleSize(int32_t Value)
{
    // The handle is centred on a line half a pixel size thick on either side, so its parity
    // follows that rounded half: with 1, a size of 20 becomes 21; with 2, a size of 21 becomes 20.
    FHandleSize = LowBitOf(Value, Round(MetricsOf(*this).HalfPixelSizeR));
    Invalidate();
    UpdateMetrics();
}

void TVectorSlider::SetColorByIndex(int32_t Index, TColor Value)
{
    switch (Index) {
    case 0: FFillColor = Value; break;
    case 1: FFillPressedColor = Value; break;
    case 2: FHandleColor = Value; break;
    case 3: FHandlePressedColor = Value; break;
    }
    Invalidate();
}

void TVectorSlider::UpdateMetrics()
{
    TBaseVectorWheel::UpdateMetrics();
    CalcGeometry();
}

// Recomputes the geometry from the current sizes and styles. The order matters: the rail is placed
// across first, then moved by RulerPan, and only then is the outer rectangle of a horizontal
// slider known. The running example below is a vertical slider 200 long with a handle of 21, p = 1
// and no carved rail.
void TVectorSlider::CalcGeometry()
{
    const TDispMetrics& M = MetricsOf(*this);
    const float px = M.PixelSizeR;
    const int32_t CRight = AcrossSize(), CBottom = AlongSize();
    // Kept until the end, where Rect_OutsideChanged is told what the rectangle was before.
    const TRect Old = FRect_Outside;
    FRect_Outside = {0, 0, Width(), Height()};

    // Handles of a rectangular look take the across parity of the control, so that they centre.
    const bool RoundLook = FHandleStyle == VSH_None || FHandleStyle == VSH_SoftBumpKnob ||
                        FHandleStyle == VSH_ChromeKnob || FHandleStyle == VSH_ChromeKnob2;
    // Rectangular looks are as wide as HandleSizeAspect says, with the parity of the control: 21 *
    // 0.5 in a control 31 wide gives 11, leaving 10 on each side. Round looks are as wide as they
    // are long.
    const int32_t a = RoundLook ? FHandleSize : LowBitOf(Round(float(FHandleSize) * HandleSizeAspect), CRight);
    const int32_t p = int32_t(Round(M.HalfPixelSizeR) & 1);
    // A size of 21 with p = 1 runs from -10 to 11, so the one-pixel row 0..1 at the value's line
    // is its exact middle.
    HandleR.Top = float(-((FHandleSize - p) / 2));
    HandleR.Bottom = HandleR.Top + float(FHandleSize);
    HandleR.Right = float(a) / 2;
    HandleR.Left = -float(a) / 2;
    ShadowHeight = float(Round(float(std::max(a, FHandleSize)) * ShadowSize));
    RailR.Left = float(CRight - RailSize) / 2;
    RailR.Right = RailR.Left + float(RailSize);
    // In a vertical slider the shadow falls past the end of the control. A horizontal one is
    // handled further down, where the rail's final place is known.
    if (!IsHorizontal())
        FRect_Outside.Bottom += int32_t(std::max<int64_t>(Round(double(ShadowHeight) + Ceil), 0));

    // The rail ends half a handle (and the carved slot's rim) inside the control.
    const float m = RailStyle == VSR_Carved ? float(std::max<int64_t>(Round(float(CRight) * 0.15f), 0)) : 0;
    // In the example Top is 10 and Bottom is 200 - 11 + 1 = 190. The handle then touches y = 0 at
    // the maximum and y = 200 at the minimum.
    RailR.Top = -HandleR.Top + m;
    RailR.Bottom = float(CBottom) - HandleR.Bottom - m + 1;
    const float m2 = RailStyle == VSR_Carved ? float(M.ScalePixels(3)) : 0;
    RulerLeft = 0;
    RulerRight = float(CRight);

    const float s = float((RulerPan > 0) - (RulerPan < 0));
    const float f = std::min(std::abs(RulerPan), 1.0f);
    // Half the free width beside the rail, scaled by the pan, whose size counts up to 1. A control
    // 60 wide with a rail of 8, px 1, and neither outline nor rim gives (60 - 8 - 6) / 2 = 23 at
    // pan 1.
    const float Shift = s * f * (float(CRight) - float(RailSize) - 2 * RailOutline - 6 * px - 2 * m2) * 0.5f;
    const float Centre = (RailR.Left + RailR.Right) / 2;
    float Target = Centre - Shift;
    // Keeps half the handle's width inside the control. With the 23 from above, Target is 30 - 23
    // = 7; a handle 20 wide raises it to 10, so the rail moves by 30 - 10 = 20 instead.
    if (Target < float(a) / 2 + m2)
        Target = float(a) / 2 + m2;
    else if (Target > float(CRight) - float(a) / 2 - m2)
        Target = float(CRight) - float(a) / 2 - m2;
    const float g = float(Round(Shift));
    if (RulerPan < 0) {
        if (RulerPan <= -1)
            RulerLeft = float(CRight);
        else
            RulerLeft -= std::min(g, 0.0f);
    } else if (RulerPan >= 1) {
        RulerRight = 0;
    } else {
        RulerRight -= std::max(g, 0.0f);
    }
    // A positive pan moves the rail to the right. With vwAltRulerPan the rail stays centred and
    // only the ruler's limits have changed.
    if (!(VectorOptions() & vwAltRulerPan)) {
        const float Move = float(Round(Centre - Target));
        RailR.Left += Move;
        RailR.Right += Move;
    }

    // Across is vertical on the screen here, so handle and shadow may reach below the control once
    // the rail has moved.
    if (IsHorizontal())
        FRect_Outside.Bottom = std::max<int32_t>(
            FRect_Outside.Bottom,
            int32_t(Round(double((RailR.Left + RailR.Right) / 2 + HandleR.Right + ShadowHeight) + Ceil)));
    // The last row of the rail is the minimum's line, and RailMul is negative because y falls as
    // the value rises. In the example RailBase is 189 and RailMul is -179.
    RailBase = RailR.Bottom - 1;
    RailMul = -(RailBase - RailR.Top);

    // Marks of these styles stand outside the control and widen the outer rectangle by e, on both
    // sides at pan 0 and otherwise on one. The test relies on the order of the enum's values.
    if (!PauseSteps.empty() && PauseStepStyle >= VSPS_Dot) {
        const int32_t e = PauseStepStyle == VSPS_Dot   ? M.ScalePixels(3) + M.ScalePixels(1)
                          : PauseStepStyle == VSPS_Bar ? M.ScalePixels(1) + M.ScalePixels(1)
                          : PauseStepStyle == VSPS_Ruler ? M.ScalePixels(2) + M.ScalePixels(1)
                                                         : M.ScalePixels(3);
        const bool LeftSide = RulerPan >= 0, RightSide = RulerPan <= 0;
        if (!IsHorizontal()) {
            if (LeftSide)
                FRect_Outside.Left = std::min(FRect_Outside.Left, -e);
            if (RightSide)
                FRect_Outside.Right = std::max(FRect_Outside.Right, Width() + e);
        } else {
            if (LeftSide)
                FRect_Outside.Top = std::min(FRect_Outside.Top, -e);
            if (RightSide)
                FRect_Outside.Bottom = std::max(FRect_Outside.Bottom, Height() + e);
        }
    }
    // Last, so that the adjustments above are all in the rectangle by now.
    Rect_OutsideChanged(Old);
}

TRect TVectorSlider::GetRailR()
{
    // Fields such as RailSize are written directly, without a setter, so the geometry is brought
    // up to date before it is read.
    CalcGeometry();
    const TRectA<float> R = SliderToScreen(RailR);
    return {int32_t(Round(R.Left)), int32_t(Round(R.Top)), int32_t(Round(R.Right)), int32_t(Round(R.Bottom))};
}

int32_t TVectorSlider::RulerSize() const { return int32_t(Round(std::abs(RailMul))); }

// The distance from the minimum's line in rail pixels: value 50 of 0..100 on a rail with RailMul
// -179 is 89.5.
double TVectorSlider::PixelValue() const { return (double(FValue) - FMin) * DivRange * -RailMul; }

void TVectorSlider::SetPixelValue(double X)
{
    // A rail without length has no pixel but the minimum.
    const double Fraction = RailMul != 0 ? X / -RailMul : 0;
    UpdateValue(int32_t(std::clamp<int64_t>(int64_t(FMin) + Round(Fraction * (double(FMax) - FMin)), INT32_MIN, INT32_MAX)),
                false);
}

void TVectorSlider::AutoMoveSpeed(float Scaling)
{
    CalcGeometry();
    AutoMoveSpeed_Width(std::abs(RailMul), Scaling);
}

// Resizes the control so that a ruler step covers a whole number of pixels. StepValue is the step
// as a fraction of the range; a StepSize of 0 or less is replaced by the nearest whole length and
// handed back. On a rail of 176 with steps of 0.1, 17.6 becomes 18, ten steps need 180, and the
// control grows by 4. Alignment -0.5 moves its start by -2, which keeps the middle in place.
void TVectorSlider::AutoSize(double StepValue, int32_t& StepSize, float Alignment)
{
    CalcGeometry();
    const int32_t rs = RulerSize();
    if (StepValue <= 0)
        return;
    if (StepSize <= 0)
        StepSize = int32_t(Round(StepValue * rs));
    const int64_t n = Round(1 / StepValue);
    // Steps finer than a pixel have no whole-pixel length: shrinking to one would take the rail.
    if (StepSize <= 0 || n <= 0)
        return;
    const int32_t Extra = int32_t(int64_t(StepSize) * n - rs);
    const int32_t Move = int32_t(Round(double(Extra) * Alignment));
    if (IsHorizontal())
        SetBoundsNoAlign(*this, Left() + Move, Top(), Width() + Extra, Height());
    else
        SetBoundsNoAlign(*this, Left(), Top() + Move, Width(), Height() + Extra);
}

// The rows to fill for fraction V, in slider coordinates: from the middle to the value, from the
// maximum's end down to the value, or from the value down to the minimum.
void TVectorSlider::GetFillRange(double V, float& Y1, float& Y2) const
{
    const float y = RailBase + float(V) * RailMul;
    if (Options() & wwCentered) {
        Y1 = RailBase + RailMul * 0.5f;
        Y2 = y;
        // Above the middle the value has the smaller y, so the ends trade places.
        if (Y1 > Y2)
            std::swap(Y1, Y2);
    } else if (Options() & wwRight) {
        Y1 = RailBase + RailMul;
        Y2 = y;
    } else {
        Y1 = y;
        Y2 = RailBase;
    }
    if (VectorOptions() & vwSnapRuler) {
        Y1 = float(Round(Y1));
        Y2 = float(Round(Y2));
    }
    // Y2 becomes an exclusive end that takes in the row of its own line. At the minimum of the
    // example the fill is 189..190, one row.
    Y2 += 1;
}

TRectA<float> TVectorSlider::GetHandleRectAt(double V, bool Snap) const
{
    const float cx = (RailR.Left + RailR.Right) / 2;
    float y = RailBase + float(V) * RailMul;
    // Only the line is rounded, not the edges, so the handle keeps its size wherever it stands.
    if (Snap)
        y = float(Round(y));
    return {cx + HandleR.Left, y + HandleR.Top, cx + HandleR.Right, y + HandleR.Bottom};
}

TRect TVectorSlider::GetHandlePixelRect() const
{
    // The rectangle is rounded outwards to cover partly touched pixels: a left edge of 3.4 gives
    // 3, a right edge of 23.4 gives 24. The shadow is added after the turn, since it falls
    // downwards on the screen in both orientations.
    const TRectA<float> H = SliderToScreen(GetHandleRectAt(FSmoothedValue, VectorOptions() & vwSnapHandle));
    return {int32_t(Round(double(H.Left) - Ceil)), int32_t(Round(double(H.Top) - Ceil)),
            int32_t(Round(double(H.Right) + Ceil)), int32_t(Round(double(H.Bottom + ShadowHeight) + Ceil))};
}

TRectA<float> TVectorSlider::SliderToScreen(const TRectA<float>& R) const
{
    if (!IsHorizontal())
        return R;
    const float W = float(Width());
    // Along is mirrored, so the minimum ends up at the left: with a width of 200, a handle at y
    // 179..200 lands at x 0..21.
    return {W - R.Bottom, R.Left, W - R.Top, R.Right};
}

double TVectorSlider::NormalizedAt(double Y) const
{
    // Points beyond the ends give 0 or 1, and a rail without length gives 0 instead of a division
    // by zero. In the example y = 99.5 gives (99.5 - 189) / -179 = 0.5.
    return RailMul != 0 ? std::clamp((Y - RailBase) / RailMul, 0.0, 1.0) : 0.0;
}

void TVectorSlider::SetSmoothedValue(double NewValue)
{
    if (!(Options() & wwInvalidateHandle)) {
        TBaseVectorWheel::SetSmoothedValue(NewValue);
        return;
    }
    // Taken before the new value is stored, as GetHandlePixelRect reads FSmoothedValue. If the
    // rounded leading edge is the same afterwards, nothing is repainted.
    const TRect A = GetHandlePixelRect();
    FSmoothedValue = NewValue;
    const TRect B = GetHandlePixelRect();
    // Only the band the handle swept; a vertical slider's handle moves along y.
    if (IsHorizontal()) {
        if (A.Left != B.Left)
            InvalidateRect({std::min(A.Left, B.Left), A.Top, std::max(A.Right, B.Right), A.Bottom});
    } else if (A.Top != B.Top) {
        InvalidateRect({A.Left, std::min(A.Top, B.Top), A.Right, std::max(A.Bottom, B.Bottom)});
    }
}

int32_t TVectorSlider::PauseStepsShown()
{
    if (PauseSteps.empty() || PauseStepStyle == VSPS_InRuler || PauseStepStyle == VSPS_None)
        return 0;
    return ShiftHeld ? 1 : 2;
}

void TVectorSlider::SetIsPressed(bool Value)
{
    if (Value == IsPressed())
        return;
    TBaseVectorWheel::SetIsPressed(Value);
    Invalidate();
}

void TVectorSlider::RepeatStep(int32_t& Interval)
{
    TBaseVectorWheel::RepeatStep(Interval);
    // The zone and its cursor follow the handle while the button is held.
    PerformMouseMove(*this);
}

// With wwSliderIncMode the result tells on which side of the handle the pointer is: positive
// towards the maximum, negative towards the minimum, and larger by the pixels beyond the rail's
// end. With the rail at 10..190 and the handle elsewhere, 50 gives 1, 4 gives 7 and 195 gives -6.
// On the handle the base class's zone stands.
int32_t TVectorSlider::HitZoneAt(int32_t Pos)
{
    const int32_t r = TBaseVectorWheel::HitZoneAt(Pos);
    if (!(Options() & wwSliderIncMode))
        return r;
    if (EffectiveHorizontal())
        Pos = Width() - Pos - 1;
    TRectA<float> h = GetHandleRectAt(NormalizedValue(), true);
    const float dx = (h.Right - h.Left) * 0.2f, dy = (h.Bottom - h.Top) * 0.2f;
    // A margin of a fifth on each side counts as the handle: 90..111 reaches from 85.8 to 115.2.
    h = {h.Left - dx, h.Top - dy, h.Right + dx, h.Bottom + dy};
    if (FCurrentAction != waNone) {
        // A held zone stops at the value under the pointer.
        LastValue = int32_t(int64_t(FMin) + Round(NormalizedAt(Pos) * (double(FMax) - FMin)));
        // Reached: a pointer between two values' lines would step the handle to and fro.
        if (FValue == LastValue)
            return r;
        // While an action runs the handle shrinks to the row of its value, so that stepping goes
        // on until that row, not merely the handle's edge, meets the pointer.
        h.Top = float(Round(RailBase + float(NormalizedValue()) * RailMul));
        h.Bottom = h.Top + 1;
    }
    if (float(Pos) < h.Top)
        return int32_t(1 + std::max<int64_t>(Round(RailR.Top) - Pos, 0));
    if (float(Pos) >= h.Bottom)
        return int32_t(-1 - std::max<int64_t>(Pos - Round(RailR.Bottom), 0));
    return r;
}

int32_t TVectorSlider::ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue)
{
    // Mirrors a pixel index, hence the 1: at a width of 200, pixel 0 becomes 199.
    const int32_t p = IsHorizontal() ? Width() - X - 1 : Y;
    NewValue = int32_t(int64_t(FMin) + Round(NormalizedAt(p) * (double(FMax) - FMin)));
    return 3;
}

void TVectorSlider::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (IsTouchEventForControl(*this, Shift))
        return;
    TCursorDragLock& Lock = CursorDragLock();
    // StartPos is changed before the base handler runs. Only the coordinate along the rail is
    // replaced, after conversion to the screen and then to physical pixels; the other one stays as
    // it was.
    if (Lock.Locked() && FHitPoint == 0 && !(Options() & wwNoMouseRelocation)) {
        // The cursor shows again on the handle, where the drag left it.
        const int32_t y = int32_t(Round(RailBase + float(NormalizedValue()) * RailMul));
        TPoint P = IsHorizontal() ? TPoint{Width() - y - 1, Y} : TPoint{X, y};
        P = ClientToScreen(P);
        LogicalToPhysicalForControl(this, P);
        if (IsHorizontal())
            Lock.StartPos.X = P.X;
        else
            Lock.StartPos.Y = P.Y;
    }
    TBaseVectorWheel::MouseUp(Button, Shift, X, Y);
}

void TVectorSlider::RulerStepsChanged()
{
    TBaseVectorWheel::RulerStepsChanged();
    // Skipped while loading, when the size may still change. The place of the second step serves
    // as the step length, and -0.5 spreads the growth over both ends.
    if ((Options() & wwAutoSize) && !Loading() && RulerSteps.size() >= 2) {
        int32_t StepSize = 0;
        AutoSize(RulerSteps[1].NormVal, StepSize, -0.5f);
    }
}

void TVectorSlider::Loaded()
{
    TBaseVectorWheel::Loaded();
    SetRulerSteps(RulerBigSteps(), RulerSmallSteps(), 0);
    UpdateMetrics();
}

void TVectorSlider::ChangeScale(int32_t M, int32_t D)
{
    const bool Scaled = M != D;
    // Read before the base class rescales the bounds, because it is the designed parity that is
    // restored at the end.
    const int32_t Parity = AcrossSize() & 1;
    if (Scaled) {
        const double k = double(M) / D;
        // The parity bit is taken off before scaling and set anew from the metrics, so that it is
        // not scaled as if it were size: 21 at 150% counts as 20 and gives 30, plus the bit.
        FHandleSize = LowBitOf(Round(double(FHandleSize & ~1) * k) & ~int64_t(1), MetricsOf(*this).HalfPixelSizeRI);
        // Rail sizes keep their own parity instead: 5 at 200% gives 10 and then 11.
        RailSize = LowBitOf(Round(RailSize * k), RailSize);
        RailPressedSize = LowBitOf(Round(RailPressedSize * k), RailPressedSize);
    }
    TBaseVectorWheel::ChangeScale(M, D);
    if (!Scaled)
        return;
    RulerStepsChanged();
    // The rail stays centred on a pixel centre or a pixel edge, as designed.
    if ((AcrossSize() & 1) != Parity) {
        // A control 31 across that was doubled to 62 becomes 63.
        if (IsHorizontal())
            SetBoundsNoAlign(*this, Left(), Top(), Width(), LowBitOf(Height(), Parity));
        else
            SetBoundsNoAlign(*this, Left(), Top(), LowBitOf(Width(), Parity), Height());
    }
}

void TVectorSlider::RandomizeStyle()
{
    // The order of the draws is part of the look a seed gives.
    PauseStepStyle = TVectorSliderPauseStepStyle(GlobalRandomInt(6));
    RulerStyle = TVectorSliderRulerStyle(GlobalRandomInt(6));
    RailStyle = TVectorSliderRailStyle(GlobalRandomInt(5));
    SetHandleStyle(TVectorSliderHandleStyle(GlobalRandomInt(9)));
    SetPointerStyle(TVectorSliderPointerStyle(GlobalRandomInt(13)));
    HandlePinch = GlobalRandomReal() * 0.2f;
    HandleMiddle = GlobalRandomReal() * 0.6f + 0.2f;
    HandleCornerSize = GlobalRandomReal() * 0.5f;
    // Draws from 0 to 1 give 1/4 to 4, with flat and tall corners equally likely around 1.
    HandleCornerAspect = std::exp2(4 * GlobalRandomReal() - 2);
    HandleBorder = GlobalRandomReal() * 0.1f;
    RailSize = GlobalRandomInt(Width() / 3);
    RailPressedSize = std::max(RailSize + GlobalRandomInt(3) - 1, 0);
    const float e = float(IsHorizontal() ? ClientHeight() : ClientWidth());
    // Both branches draw twice, so the draws that follow are the same ones whichever is taken.
    if (FHandleStyle == VSH_Flat) {
        SetHandleSize(int32_t(Round(e * (GlobalRandomReal() * 0.25f + 0.25f))));
        HandleSizeAspect = GlobalRandomReal() + 1;
    } else {
        SetHandleSize(int32_t(Round(e * (GlobalRandomReal() * 0.5f + 0.25f))));
        HandleSizeAspect = GlobalRandomReal() * 2 / 3 + 1.0f / 3;
    }
    const int32_t Pan = GlobalRandomInt(2);
    // The real number is drawn even when Pan is 0 and the ruler stays centred, which keeps the
    // later draws in step.
    RulerPan = float(Pan) * (2 * GlobalRandomReal() - 1);
    TVectorWheelOptions O = VectorOptions() & ~vwFillRail;
    if (GlobalRandomInt(2) == 0)
        O |= vwFillRail;
    SetVectorOptions(O);
    const int32_t Big = GlobalRandomInt(8) + 1;
    const int32_t Small = RulerStyle == VSRU_InterFillIn || RulerStyle == VSRU_InterFill ? 1 : 32 / Big;
    const int32_t Flags = GlobalRandomInt(6);
    SetRulerSteps(Big, Small, Flags == 0 ? VRF_Raised : Flags == 1 ? VRF_Centered : 0);
    const float Hue = GlobalRandomReal();
    const float Saturation = GlobalRandomReal() * 0.3f + 0.5f;
    SetColorByIndex(0, TColor(HSLToColor(Hue, Saturation, 0.9f)));
    // Derived from the fill colour, so index 0 has to be set first.
    SetColorByIndex(1, TColor(BrightenColor(uint32_t(FFillColor), 64)));
    // Several fields were written directly above, so the geometry is renewed once at the end.
    UpdateMetrics();
}

// Paints the handle alone into a bitmap and keeps that as the cached picture. The range and styles
// are changed for the painting and put back afterwards; vwSnapHandle stays set. Flags of 0 or less
// only drop the cache.
void TVectorSlider::CacheToImage(int32_t Flags)
{
    DropImageCache();
    if (Flags <= 0)
        return;
    // A copy, because changing the range or styles below may recompute FRect_Outside while the
    // bitmap's size and offsets must agree.
    const TRect R = FRect_Outside;
    // The picture is blitted at whole pixels.
    SetVectorOptions(VectorOptions() | vwSnapHandle);
    const int32_t SavedMax = FMax;
    const TVectorSliderRailStyle SavedRail = RailStyle;
    const TVectorSliderRulerStyle SavedRuler = RulerStyle;
    const TVectorSliderPauseStepStyle SavedPauses = PauseStepStyle;
    const float SavedStep = FX_Step;
    // A range that draws a handle; the handle alone.
    SetMinMax(1, FMin + 1);
    RailStyle = VSR_None;
    RulerStyle = VSRU_None;
    PauseStepStyle = VSPS_None;
    FX_Step = 0;
    auto* Picture = new TDIBmp(R.Right - R.Left, R.Bottom - R.Top, 32, true);
    Picture->FillRect(Picture->GetRect(), 0, 256);
    // Shifted so that what lies left of or above the control, at negative coordinates, still falls
    // inside the bitmap.
    PaintInto(*Picture, -R.Left, -R.Top);
    const TRectA<float> h = SliderToScreen(GetHandleRectAt(FSmoothedValue, true));
    // The offset from the handle's corner to the bitmap's corner: an outer left of -4 and a handle
    // at 10 give -14.
    Picture->DrawOfs = {R.Left - int32_t(Round(h.Left)), R.Top - int32_t(Round(h.Top))};
    Picture->AutoShrink(0);
    Picture->Agg2D_Free();
    FX_Step = SavedStep;
    PauseStepStyle = SavedPauses;
    RulerStyle = SavedRuler;
    RailStyle = SavedRail;
    ImageCacheGlyph = Picture;
    ImageCacheFlags = Flags | icOwned;
    // Through SetMinMax and not by assignment, so that what depends on the range follows.
    SetMinMax(1, SavedMax);
}
