/*
 * Turns values into angles and back for a rotary knob, derives its colours, answers hit tests and
 * prepares its outside rectangle and cap picture. Angles are radians with y up and values run
 * clockwise, so a larger value is subtracted from StartAngle; ValueToAngles and ValueAtPoint must
 * keep using the same sweep. Measuring and caching both run the ordinary paint with a flag set and
 * some state swapped, then put that state back. Once loading is done, the ruler steps are rebuilt
 * before the knob is measured.
 */
#include "Units/controls/CommonQuickControls_VectorWheel.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/base/mt19937.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickControlCanvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr TColor DefaultKnobColor = 0x4D483F;
constexpr TColor DefaultFillColor = 0x30A8FF;

// A uniform real in [0, 1) from the process's generator.

} // namespace

TVectorWheel::TVectorWheel(TComponent* AOwner) : TBaseVectorWheel(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csNoDC);
    SetTransparent(true);
    // Written to the fields: no derived colour until a setter or the parent's colour runs.
    TBaseVectorWheel::SetRailColor(DefaultKnobColor);
    FGearColor = FCapColor = DefaultKnobColor;
    FCapPressedColor = TColor(clNone);
    FFillColor = FFillPressedColor = DefaultFillColor;
    SetAngleRange(1.0f / 7.0f);
}

void TVectorWheel::SetGearStyle(TVectorWheelGearStyle Value)
{
    FGearStyle = Value;
    Invalidate();
}

void TVectorWheel::SetColorByIndex(int32_t Index, TColor Value)
{
    switch (Index) {
    case 0: FFillColor = Value; break;
    case 1: FFillPressedColor = Value; break;
    case 2:
        FGearColor = TColor(uint32_t(Value) | 0xFF000000u);
        SetGearOutColor(FGearOutColor);
        break;
    case 3: FCapColor = Value; break;
    case 4: FCapPressedColor = Value; break;
    }
    Invalidate();
}

void TVectorWheel::SetColor(TColor Value)
{
    SetRailColor(Value);
    SetColorByIndex(2, Value);
    SetColorByIndex(3, Value);
    Invalidate();
}

void TVectorWheel::SetGearOutColor(TColor Value)
{
    FGearOutColor = TColor(uint32_t(Value) | 0xFF000000u);
    float H, S, L;
    // The saturated colour keeps hue and saturation and raises the lightness by half, up to 1: 0.5
    // becomes 0.75, 0.8 becomes 1. Write FGearOutColor through this setter, or the two drift
    // apart.
    ColorToHSL(ShadeColor(uint32_t(FGearOutColor), 112), H, S, L);
    FGearSatColor = TColor(HSLToColor(H, S, std::min(1.5f * L, 1.0f)) | 0xFF000000u);
}

void TVectorWheel::SetGearColorAlpha(int32_t Value)
{
    // The shift keeps the low eight bits of Value: 255 is opaque, 256 wraps round to 0.
    FGearColor = TColor((uint32_t(FGearColor) & 0x00FFFFFFu) | (uint32_t(Value) << 24));
}

void TVectorWheel::SetRailColor(TColor Value)
{
    TBaseVectorWheel::SetRailColor(Value);
    if (!(VectorOptions() & vwAutoGearOutColor))
        SetGearOutColor(TColor(ShadeColor(uint32_t(RailColor()), -80)));
}

void TVectorWheel::CMParentColorChanged(TMessage& Message)
{
    TBaseVectorWheel::CMParentColorChanged(Message);
    if (!(VectorOptions() & vwAutoGearOutColor))
        return;
    const uint32_t P = uint32_t(GetParentBackColor(*this));
    if (FGearStyle != VWG_None)
        SetGearOutColor(TColor(DarkenColorToLuma(uint32_t(FGearColor), P, 100, 60)));
    else if (RailStyle == VWR_Gauge || RailStyle == VWR_FlatGauge)
        SetGearOutColor(TColor(DarkenColorToLuma(uint32_t(FCapColor), uint32_t(RailColor()), 60, 90)));
    else
        SetGearOutColor(TColor(DarkenColorToLuma(uint32_t(FCapColor), P, 60, 60)));
}

void TVectorWheel::SetAngleRange(float SetValue)
{
    // 1.5 Pi points straight down. A value of 0.25 gives 1.25 Pi and 1.75 Pi, a gap of half Pi and
    // a sweep of 1.5 Pi.
    StartAngle = (1.5f - SetValue) * Pi;
    EndAngle = (1.5f + SetValue) * Pi;
}

void TVectorWheel::AdjustAnglesForRange(int32_t MinValue, int32_t MaxValue)
{
    if (MaxValue <= MinValue)
        return;
    // The sweep is read from the current angles before either changes, so a second call narrows
    // the arc again. For 25..75 within 0..100 and a sweep of 1.5 Pi, both ends move in by 0.375
    // Pi, which leaves half the sweep.
    const float Span = StartAngle - EndAngle + TwoPi;
    const float Wide = float(double(MaxValue) - MinValue);
    StartAngle -= float(double(FMin) - MinValue) * Span / Wide;
    EndAngle -= float(double(FMax) - MaxValue) * Span / Wide;
}

void TVectorWheel::ValueToAngles(float& sa, float& ea, float SetValue, float TickW) const
{
    const float Span = TwoPi - EndAngle + StartAngle;
    const float c = StartAngle - SetValue * Span;
    if ((Options() & wwEndless) && StartAngle == EndAngle) {
        sa = c - TickW;
        ea = c + TickW;
    } else if (Options() & wwCentered) {
        // Fills from the middle of the sweep: at 0.5 the arc is empty, and below it ea lies
        // counterclockwise of sa.
        sa = StartAngle - Span / 2;
        ea = c;
    } else if (Options() & wwRight) {
        sa = c;
        ea = EndAngle - TwoPi;
    } else {
        sa = StartAngle;
        ea = c;
    }
}

void TVectorWheel::GetKnobCircle(float& cx, float& cy, float& r) const
{
    // Pixels are numbered from 0 to Width() - 1, hence the - 1. A knob 41 wide and 60 high gets
    // centre (20, 20) and radius 20, so it sits at the top of a taller control.
    cx = float(Width() - 1) / 2;
    r = std::min(float(Height() - 1) / 2, cx);
    cy = r;
}

void TVectorWheel::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_HITTEST && PreciseHitTest()) {
        float cx, cy, r;
        GetKnobCircle(cx, cy, r);
        const TPoint P = PointFromLParam(Message.LParam);
        // The hot sides stretch the circle into a rounded rectangle.
        const float dx = std::max(std::abs(float(P.X) - cx) - float(HotSide().X), 0.0f);
        const float dy = std::max(std::abs(float(P.Y) - cy) - float(HotSide().Y), 0.0f);
        Message.Result = std::sqrt(dx * dx + dy * dy) <= r + 1 ? HTCLIENT : HTNOWHERE;
        return;
    }
    TBaseVectorWheel::WndProc(Message);
}

int32_t TVectorWheel::ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue)
{
    float cx, cy, r;
    GetKnobCircle(cx, cy, r);
    const float a = AngleOfVector(float(X) - cx, float(Y) - cy);
    // The clockwise distance from the minimum, the inverse of ValueToAngles: with angles 1.25 Pi
    // and 1.75 Pi, straight up is 0.5 Pi, so e is 0.75 Pi, half the sweep.
    float e = StartAngle - a;
    if (e < 0)
        e += TwoPi;
    const float Span = TwoPi - EndAngle + StartAngle;
    // Without a sweep (SetAngleRange(1) leaves none, or a hair below none) every point lies in
    // the gap, which answers the maximum: no division by zero.
    const float f = Span > 0 ? std::clamp(e / Span, 0.0f, 1.0f) : 1.0f;
    NewValue = int32_t(int64_t(FMin) + Round(double(f) * (double(FMax) - FMin)));
    return 1;
}

int32_t TVectorWheel::HitZoneAt(int32_t Pos)
{
    LastValue = NoSelectorValue; // no repeat limit, as on any wheel
    if (!(Options() & wwIncMode))
        return 0;
    // Plain pixels, not scaled with the display.
    const int32_t s = std::min(Width(), Height());
    const int32_t Top = -HotSide().Y, Bottom = s + HotSide().Y, h = Bottom - Top;
    const int32_t z3 = std::max(h / 3, 4), z8 = std::max(h / 8, 4);
    const int32_t Act = FCurrentAction != waNone ? 1 : 0;
    // The outer thirds are active, and in the outer eighths the answer grows toward the edge: for
    // s = 60 and no hot side, Pos 3 gives 7 - 3 = 4 and Pos 57 gives -5. Between eighth and third
    // it is 0, or 1 at the top and -1 at the bottom while an action is running.
    if (Top + z3 - Pos > 0)
        return std::max(Top + z8 - Pos, Act);
    if (Bottom - z3 - Pos - 1 < 0)
        return std::min(Bottom - z8 - Pos - 1, -Act);
    return 0;
}

int32_t TVectorWheel::PauseStepsShown()
{
    if (PauseSteps.empty() || PauseStepStyle == VWPS_InRuler || PauseStepStyle == VWPS_None)
        return 0;
    return ShiftHeld ? 1 : 2;
}

void TVectorWheel::SetIsPressed(bool Value)
{
    if (Value != IsPressed())
        Invalidate();
    TBaseVectorWheel::SetIsPressed(Value);
}

void TVectorWheel::UpdateMetrics()
{
    TBaseVectorWheel::UpdateMetrics();
    MeasureOutsideRect();
}

void TVectorWheel::MeasureOutsideRect()
{
    const TRect Old = FRect_Outside;
    FRect_Outside = {0, 0, Width(), Height()};
    TQuickControlCanvasEx& Canvas = QuickCanvas();
    TDIB* Saved = Canvas.FDIB;
    IsMeasuring = true;
    // Nothing lands on an empty bitmap; the paint only grows the rectangle.
    Canvas.FDIB = GetTempDIB(0, 0, true);
    Paint();
    Canvas.FDIB->ReleaseTempDIB();
    Canvas.FDIB = Saved;
    IsMeasuring = false;
    Rect_OutsideChanged(Old);
}

void TVectorWheel::Resize()
{
    if (VectorOptions() & vwRaiseCap) {
        // At least 1, as b is a divisor. A width of 100 and a CapSize of 0.8 give b = 80 and a
        // DentSize of -20 / 80 = -0.25.
        const int64_t b = std::max<int64_t>(1, Round(float(Width()) * CapSize));
        DentSize = float(double(b - Width()) / double(b));
    }
    TBaseVectorWheel::Resize();
}

void TVectorWheel::ChangeScale(int32_t M, int32_t D)
{
    // Read before scaling: an odd width that scales to 62 is set to 63, an even one that scales to
    // 61 becomes 60. The height then takes the same parity.
    const int32_t OddBit = Width() & 1;
    TBaseVectorWheel::ChangeScale(M, D);
    // Knobs keep the odd or even size they were designed with, so that the centre stays on a
    // pixel centre or a pixel edge.
    if ((Width() & 1) != OddBit)
        SetBoundsNoAlign(*this, Left(), Top(), (Width() & ~1) | OddBit, (Height() & ~1) | OddBit);
}

void TVectorWheel::Loaded()
{
    TBaseVectorWheel::Loaded();
    SetRulerSteps(RulerBigSteps(), RulerSmallSteps(), 0);
    UpdateMetrics();
}

void TVectorWheel::RandomizeStyle()
{
    // The order of the draws is part of the look a seed gives.
    PauseStepStyle = TVectorWheelPauseStepStyle(GlobalRandomInt(6));
    // The bounds of these style draws match the number of enumerators, so a newly added style
    // needs its bound raised to turn up here.
    RailStyle = TVectorWheelRailStyle(GlobalRandomInt(10));
    SetGearStyle(TVectorWheelGearStyle(GlobalRandomInt(4)));
    GearTexture = TVectorWheelGearTexture(GlobalRandomInt(12));
    CapStyle = TVectorWheelCapStyle(GlobalRandomInt(21));
    PointerStyle = TVectorWheelPointerStyle(GlobalRandomInt(8));
    TVectorWheelOptions O = VectorOptions() & ~(vwPointerOnCap | vwFillRuler);
    if (GlobalRandomInt(2) == 0)
        O |= vwPointerOnCap;
    if (GlobalRandomInt(2) == 0)
        O |= vwFillRuler;
    SetVectorOptions(O);
    GearSize = 0.9f - 0.4f * GlobalRandomReal();
    CapSize = 1 - 0.2f * GlobalRandomReal();
    DentSize = 0.3f * GlobalRandomReal();
    PointerDentSize = GlobalRandomReal();
    DentGap = 2 * GlobalRandomReal() - 1;
    const int32_t a = GlobalRandomInt(8) + 1, b = GlobalRandomInt(6);
    // Integer division: 3 big steps go with 5 small ones, 8 with 2. Two of the six values of b set
    // a flag; the other four leave the flags at 0.
    SetRulerSteps(a, 16 / a, b == 0 ? VRF_Raised : b == 1 ? VRF_Centered : 0);
    const float Hue = GlobalRandomReal();
    const float Saturation = 0.5f + 0.3f * GlobalRandomReal();
    SetColorByIndex(0, TColor(HSLToColor(Hue, Saturation, 0.9f)));
    SetColorByIndex(1, TColor(BrightenColor(uint32_t(FFillColor), 64)));
    DentCount = TVectorWheelDentCount(GlobalRandomInt(10) + 3);
}

void TVectorWheel::CacheToImage(int32_t Flags)
{
    DropImageCache();
    if (Flags <= 0)
        return;
    const TRect R = FRect_Outside;
    IsCaching = true;
    // The paint reads these fields directly, so the pointer and the pause marks are switched off
    // in them for the picture and restored below.
    const TVectorWheelPointerStyle SavedPointer = PointerStyle;
    const TVectorWheelPauseStepStyle SavedPauses = PauseStepStyle;
    const float SavedStep = FX_Step;
    PointerStyle = VWP_None;
    PauseStepStyle = VWPS_None;
    // Only icPressed on its own paints the pressed look; both flags together paint the resting
    // one.
    FX_Step = Flags == icPressed ? 1.0f : 0.0f;
    auto* Picture = new TDIBmp(R.Right - R.Left, R.Bottom - R.Top, 32, true);
    Picture->FillRect(Picture->GetRect(), 0, 256);
    // As the paint list paints it: what reaches outside the bounds (the cap's shadow) is part
    // of the picture.
    PaintInto(*Picture, -R.Left, -R.Top);
    // The counterpart of the shift above: with R.Left = -4 the paint moves 4 to the right, and the
    // offset of -4 takes it back when the picture is drawn.
    Picture->DrawOfs = {R.Left, R.Top};
    Picture->AutoShrink(0);
    Picture->Agg2D_Free();
    FX_Step = SavedStep;
    PauseStepStyle = SavedPauses;
    PointerStyle = SavedPointer;
    ImageCacheGlyph = Picture;
    ImageCacheFlags = Flags | icOwned;
    IsCaching = false;
}
