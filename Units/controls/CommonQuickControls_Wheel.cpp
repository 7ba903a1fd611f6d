/*
 * Keeps three quantities in step: the whole-number value, the display position that glides after
 * it, and the fine drag position StartValue. Drags, steps and jumps pass through UpdateValue_Wrap,
 * which wraps endless knobs, and then UpdateValue, which clamps, stores, starts the glide and
 * reports the change. InitDragPos has to run before a drag's first DragBy, as it sets the position
 * that DragBy moves. PauseSteps must be in ascending order, because the searches through it stop
 * at the first match.
 */
#include "Units/controls/CommonQuickControls_Wheel.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"

TCustomWheel::TCustomWheel(TComponent* AOwner) : TCustomSelector(AOwner)
{
    SetNoFlicker(true);
    SetBounds(Left(), Top(), 29, 29);
    SetMinMax(1, 65536);
    SetMouseButton(TMouseButton::mbLeft);
    SetParentColor(true);
    Touch.InteractiveGestures = igZoom | igRotate | igTwoFingerTap;
    Touch.InteractiveGestureOptions = igoParentPassthrough;
    Touch.TabletOptions = toPressAndHold;
}

TCustomWheel::~TCustomWheel()
{
    // Every interaction ends as a release would end it.
    if (FPressed)
        EndInteraction(0);
    StopContinuousMoveTimerOf(this);
    DisconnectSharedAnimTimer_ByObj(this);
}

float TCustomWheel::TrueScaling() const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    return M ? M->TruePPIScaling : 1.0f;
}

void TCustomWheel::SetOptions(TWheelOptions Value)
{
    if (Value == FOptions)
        return;
    const TWheelOptions Old = FOptions;
    FOptions = Value;
    // Switching wwPause on makes the default value the single pause step; switching it off leaves
    // the steps as they are.
    if ((Old ^ Value) & wwPause)
        SetDefaultValue(FDefaultValue);
    // Both normalizing factors: wwEndless may have changed.
    SetMinMax(0, FMin);
    Invalidate();
}

void TCustomWheel::SetMouseButton(TMouseButton Value)
{
    FMouseButton = Value;
    FSlowMotionCombo = Value == TMouseButton::mbLeft ? (ssCtrl | ssRight) : (ssCtrl | ssLeft);
}

void TCustomWheel::SetPauseSteps(const std::vector<int32_t>& Steps)
{
    PauseSteps = Steps;
    Invalidate();
}

bool TCustomWheel::IsPaused() const
{
    return std::find(PauseSteps.begin(), PauseSteps.end(), FValue) != PauseSteps.end();
}

void TCustomWheel::SetShowEnabled(bool Value)
{
    if (Value == ShowEnabled())
        return;
    FOptions ^= wwShowDisabled;
    Invalidate();
}

void TCustomWheel::SetHotSideX(int32_t Value)
{
    FHotSide.X = Value;
    UpdateOutsideRect();
}

void TCustomWheel::SetHotSideY(int32_t Value)
{
    FHotSide.Y = Value;
    UpdateOutsideRect();
}

void TCustomWheel::UpdateOutsideRect()
{
    TCustomSelector::UpdateOutsideRect();
    TRect R = HotRect();
    R.Left -= FHotSide.X;
    R.Right += FHotSide.X;
    R.Top -= FHotSide.Y;
    R.Bottom += FHotSide.Y;
    SetHotRect(R);
}

void TCustomWheel::SetDefaultValue(int32_t Value)
{
    TCustomSelector::SetDefaultValue(Value);
    if ((FOptions & wwPause) && Value != NoSelectorValue)
        SetPauseSteps({Value});
}

// An endless range counts one position more, so that 1 falls together with 0: for 0 to 9 the value
// 9 lies at 0.9. An empty range gives the factor 0, which puts the display at 0 without a division
// by zero.
void TCustomWheel::SetMinMax(int32_t Index, int32_t Value)
{
    TCustomSelector::SetMinMax(Index, Value);
    const int64_t Range = int64_t(Max_Endless()) - FMin;
    DivRange_Endless = Range > 0 ? 1.0 / double(Range) : 0.0;
}

void TCustomWheel::Loaded()
{
    TCustomSelector::Loaded();
    if (!IsSmallRange())
        FOptions |= wwSmoothing;
    UpdateSmoothing();
}

// The inner maximum keeps the clamp valid when FMax is below FMin; the result is then FMin. An
// unchanged value still refreshes the display, since the range may have moved under it. The value
// is stored before DoChange, so a handler reads the new one.
void TCustomWheel::UpdateValue(int32_t NewValue, bool Change)
{
    NewValue = std::clamp(NewValue, FMin, std::max(FMin, FMax));
    if (NewValue == FValue) {
        UpdateSmoothing();
        return;
    }
    FValue = NewValue;
    UpdateSmoothing();
    if (Change)
        DoChange();
}

// Adding N before the second remainder brings negative results back into range: for 0 to 9, 12
// becomes 2 and -1 becomes 9. Smoothing is switched off only for the one call, directly in
// FOptions, to avoid what SetOptions does besides.
void TCustomWheel::UpdateValue_Wrap(int64_t NewValue, bool Change, bool Smoothed)
{
    const int64_t N = int64_t(FMax) - FMin + 1;
    // An empty range does not wrap: UpdateValue clamps.
    if ((FOptions & wwEndless) && N > 0)
        NewValue = ((NewValue - FMin) % N + N) % N + FMin;
    NewValue = std::clamp<int64_t>(NewValue, INT32_MIN, INT32_MAX);
    const TWheelOptions Saved = FOptions;
    if (!Smoothed)
        FOptions &= ~wwSmoothing;
    UpdateValue(int32_t(NewValue), Change);
    FOptions = Saved;
}

void TCustomWheel::InitDragPos()
{
    LastValue = FValue;
    // With FMin 0, a divisor of 4 and speed 32, value 5 lies at 320 and a pause zone is 2560 wide.
    // Resting on a step at 5 thus starts at 2880.
    StartValue = ValueToDragPos(FValue);
    SkipFirstPause = false;
    if (ShiftHeld)
        return;
    // One pause zone for every step at or below the value: resting on a step starts at the
    // upper end of its zone.
    for (int32_t S : PauseSteps) {
        if (ValueToDragPos(FValue) >= ValueToDragPos(S))
            StartValue += PauseWidth();
        if (FValue == S)
            SkipFirstPause = true;
    }
}

void TCustomWheel::DragBy(double Delta, TShiftState Shift)
{
    if (Delta == 0)
        return;
    // At speed 32 and divisor 4 a pixel counts 128, or two values of 64 each; with the slow
    // combination it counts 32, half a value.
    double D = Delta * FMoveSpeed;
    if (!(Shift & FSlowMotionCombo))
        D *= FSlowMotionDiv;
    StartValue += D;
    const double Unit = double(FSlowMotionDiv) * 16;
    if (FOptions & wwEndless) {
        const int64_t N = int64_t(FMax) - FMin + 1;
        // One turn includes the pause zones, which take up drag distance as well. fmod keeps the
        // sign, so a negative position is lifted by one turn.
        double L = double(N) * Unit;
        if (!ShiftHeld)
            L += double(PauseSteps.size()) * PauseWidth();
        // An empty range or no turn at all: no wrap, the value clamps.
        if (N > 0 && L > 0) {
            StartValue = std::fmod(StartValue, L);
            if (StartValue < 0)
                StartValue += L;
        }
    }
    if (SkipFirstPause) {
        // Resting on a step, the first motion leaves it downwards as well.
        if (D < 0)
            StartValue -= PauseWidth();
        SkipFirstPause = false;
    }
    double P = StartValue;
    if (!ShiftHeld) {
        // Takes out the zones that InitDragPos put in, under the same ShiftHeld test. With a step
        // at 320 and zones of 2560, position 1000 is held at 320, while 3000 becomes 440 and
        // rounds to value 7.
        for (int32_t S : PauseSteps) {
            const double E = ValueToDragPos(S);
            if (P < E + PauseWidth()) {
                if (P >= E)
                    P = E;
                break;
            }
            P -= PauseWidth();
        }
    }
    const int64_t NewValue = Round(P / Unit) + FMin;
    UpdateValue_Wrap(NewValue, true, (Shift & ssTouch) || (FOptions & wwTweakSmoothing));
    if (FOptions & wwDelayedChange)
        StartContinuousMoveTimer(60, MoveEventOf<&TCustomWheel::DelayedReleaseTick>(*this));
}

// The tick stops its own timer, so the release is not repeated.
void TCustomWheel::DelayedReleaseTick()
{
    DoRelease();
    StopContinuousMoveTimerFor(MoveEventOf<&TCustomWheel::DelayedReleaseTick>(*this));
}

void TCustomWheel::StepValue(int32_t Steps)
{
    // Speed 32 moves two values per step; speed 8 would give 0 and is raised to 1. Going from 3 to
    // 7 across a pause step at 5 ends at 5. Each stop found shortens the move, so the nearest
    // wins.
    int64_t Step = int64_t((uint32_t(FMoveSpeed) * uint32_t(std::abs(int64_t(Steps)))) >> 4);
    Step = std::max<int64_t>(Step, 1);
    int64_t NewValue = int64_t(FValue) + Sign(Steps) * Step;
    // Stops at the nearest pause step crossed; leaving one or landing on one is free.
    for (int32_t S : PauseSteps)
        if (Sign(int64_t(FValue) - S) == -Sign(NewValue - S) && std::abs(int64_t(S) - FValue) < std::abs(NewValue - FValue))
            NewValue = S;
    UpdateValue_Wrap(NewValue, true, true);
}

void TCustomWheel::JumpToPauseStep(int32_t Direction)
{
    const int32_t C = int32_t(PauseSteps.size());
    const bool Endless = FOptions & wwEndless;
    // Without steps there is no target, and the remainder below would divide by zero.
    if (Endless && C == 0)
        return;
    int32_t I;
    if (Direction > 0) {
        I = C;
        for (int32_t k = 0; k < C; ++k)
            if (PauseSteps[k] > FValue) {
                I = k;
                break;
            }
    } else {
        I = -1;
        for (int32_t k = C - 1; k >= 0; --k)
            if (PauseSteps[k] < FValue) {
                I = k;
                break;
            }
    }
    int64_t Target;
    if (Endless)
        Target = PauseSteps[(C + I) % C];
    else
        Target = I < 0 ? FMin : I == C ? FMax : PauseSteps[I];
    UpdateValue_Wrap(Target, true, true);
}

void TCustomWheel::AutoMoveSpeed_Width(float SetWidth, float Scaling)
{
    if (!(SetWidth > 0))
        return;
    // A range of 100 over 200 pixels at scale 1 gives 8, half a value per pixel.
    FMoveSpeed = int32_t(Round((double(FMax) - FMin) * 16 * TrueScaling() * Scaling / SetWidth));
}

void TCustomWheel::SetSmoothedValue(double NewValue)
{
    FSmoothedValue = NewValue;
    InvalidateValue();
}

void TCustomWheel::UpdateSmoothing()
{
    const double Target = NormalizedValue_Endless();
    if (Target == FSmoothedValue)
        return;
    // The clock is asked last, only when a glide is wanted; if it does not connect, the display
    // jumps.
    if ((FOptions & wwSmoothing) && AnimSmoothingFactor > 0 && !IsOffScreen(*this) &&
        ConnectSharedAnimTimer(MoveEventOf<&TCustomWheel::AnimateSmoothing>(*this), false))
        return;
    SetSmoothedValue(Target);
}

void TCustomWheel::AnimateSmoothing()
{
    const double Target = NormalizedValue_Endless();
    for (int32_t i = std::max(GetSharedAnimStep_Frames(), 1); i > 0; --i) {
        // From 0.95 to 0.05 the difference is -0.9; taking off its rounded value -1 leaves 0.1, so
        // the display moves forward through the wrap.
        double D = Target - FSmoothedValue;
        // Endless: the shorter way across the wrap.
        if (FOptions & wwEndless)
            D -= double(Round(D));
        if (std::abs(D) < 0.0005) {
            CancelSmoothing();
            return;
        }
        const double V = FSmoothedValue + D * AnimSmoothingCoef;
        SetSmoothedValue((FOptions & wwEndless) ? V + 1 - std::floor(V + 1) : std::clamp(V, 0.0, 1.0));
    }
}

// Moves to the exact target only if a glide was running.
void TCustomWheel::CancelSmoothing()
{
    if (DisconnectSharedAnimTimer(MoveEventOf<&TCustomWheel::AnimateSmoothing>(*this)))
        SetSmoothedValue(NormalizedValue_Endless());
}
