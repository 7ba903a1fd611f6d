#pragma once
// The base of every control turned or slid with the mouse (knobs, sliders, digit wheels): a
// fine drag position so that many pixels map onto few values or few onto many, slow motion,
// pause steps that hold the value for a stretch of motion, endless knobs that wrap, a display
// position that glides after the value on the animation clock, and the input that drives it
// (drag, zones and side buttons that repeat, wheel, touch, gestures, moves from outside) with
// an animated pressed look.
#include <cstdint>
#include <vector>

#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickBtnIntf.h"

enum TWheelOption : uint32_t {
    wwAutoSize = 1u << 0,
    wwCentered = 1u << 1,
    wwRight = 1u << 2,
    wwEndless = 1u << 3,
    wwPause = 1u << 4,
    wwRulerPauses = 1u << 5,
    wwRulerPauses_Small = 1u << 6,
    wwShowDisabled = 1u << 7,
    wwNoMouseRelocation = 1u << 8,
    wwSmoothing = 1u << 9,
    wwTweakSmoothing = 1u << 10,
    wwNoPress = 1u << 11,
    wwIncMode = 1u << 12,
    wwSliderIncMode = 1u << 13,
    wwNeedRelease = 1u << 14,
    wwDelayedChange = 1u << 15,
    wwNoVisSmoothing = 1u << 16,
    wwInvalidateHandle = 1u << 17,
    wwBorder = 1u << 18,
    wwKnobBeforeMask = 1u << 19,
    wwBigLine = 1u << 20,
    wwShadow = 1u << 21,
    wwFixedMoveSpeed = 1u << 22,
    wwFlipOrientation = 1u << 23,
};
using TWheelOptions = uint32_t;

// What runs (CurrentAction).
constexpr int32_t waNone = 0;
constexpr int32_t waDrag = 1;
constexpr int32_t waZoneRepeat = 2;
constexpr int32_t waSideRepeat = 3;
constexpr int32_t waContinuousMove = 10;
constexpr int32_t waTouchDrag = -1;
constexpr int32_t waAborted = -2147483647;

class TCustomWheel : public TCustomSelector {
public:
    explicit TCustomWheel(TComponent* AOwner);
    ~TCustomWheel() override;

    // Model.
    TWheelOptions Options() const { return FOptions; }
    void SetOptions(TWheelOptions Value);
    int32_t MoveSpeed() const { return FMoveSpeed; }
    void SetMoveSpeed(int32_t Value) { FMoveSpeed = Value; }
    int32_t SlowMotionDiv() const { return FSlowMotionDiv; }
    void SetSlowMotionDiv(int32_t Value) { FSlowMotionDiv = Value < 1 ? 1 : Value > 256 ? 256 : Value; }
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value) { FOrientation = Value; }
    TMouseButton MouseButton() const { return FMouseButton; }
    // The buttons and keys that make a drag slow.
    TShiftState SlowMotionCombo() const { return FSlowMotionCombo; }
    void SetMouseButton(TMouseButton Value);
    int32_t Max_Endless() const { return (FOptions & wwEndless) ? FMax + 1 : FMax; }
    double NormalizedValue_Endless() const { return (double(FValue) - FMin) * DivRange_Endless; }
    double SmoothedValue() const { return FSmoothedValue; }
    const std::vector<int32_t>& PauseStepList() const { return PauseSteps; }
    virtual void SetPauseSteps(const std::vector<int32_t>& Steps);
    bool IsPaused() const;
    bool ShowEnabled() const { return !(FOptions & wwShowDisabled); }
    void SetShowEnabled(bool Value);
    TPoint HotSide() const { return FHotSide; }
    void SetHotSideX(int32_t Value);
    void SetHotSideY(int32_t Value);
    TCustomWheel* LinkedWheel = nullptr;

    void SetDefaultValue(int32_t Value) override;
    void SetMinMax(int32_t Index, int32_t Value) override;
    void UpdateValue(int32_t NewValue, bool Change) override;
    // Wraps an endless knob; Smoothed false makes the display jump.
    void UpdateValue_Wrap(int64_t NewValue, bool Change, bool Smoothed);
    virtual void InitDragPos();
    // Delta in logical pixels, positive = increase.
    virtual void DragBy(double Delta, TShiftState Shift);
    virtual void StepValue(int32_t Steps);
    void JumpToPauseStep(int32_t Direction);
    // A drag over SetWidth / Scaling physical pixels covers the whole range.
    void AutoMoveSpeed_Width(float SetWidth, float Scaling);
    void CancelSmoothing();
    void UpdateOutsideRect() override;

    // Input.
    int32_t CurrentAction() const { return FCurrentAction; }
    int32_t HitPoint() const { return FHitPoint; }
    bool IsPressed() const { return FPressed; }
    virtual void SetIsPressed(bool Value);
    void AbortMouseDown() { FCurrentAction = waAborted; }
    void StartContinuousMove(int32_t Speed);
    // 2147483647 stops any; another speed only the start that gave it.
    void StopContinuousMove(int32_t Speed);
    TFXWhen FXWhen() const { return FX_When; }
    void SetFXWhen(TFXWhen Value) { FX_When = Value; }
    TFXBlink FXBlink() const { return FX_Blink; }
    void SetFXBlink(TFXBlink Value) { FX_Blink = Value; }
    float FXStep() const { return FX_Step; }
    void SetFX_Pressed(bool Value);
    bool FXPressed() const { return FX_Pressed; }
    // A single rise and fall of the pressed look.
    void Flash();

protected:
    void Loaded() override;
    virtual void SetSmoothedValue(double NewValue);
    virtual int32_t PauseStepsShown() { return 0; }
    virtual void InvalidateValue() { Invalidate(); }
    virtual int32_t GetRepeatInterval(bool First);
    virtual void RepeatStep(int32_t& Interval);
    virtual int32_t HitZoneAt(int32_t Pos);
    // Bit 0: NewValue holds the value at the point; bit 1: a drag follows.
    virtual int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue);

    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void DoTouch() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void WndProc(TMessage& Message) override;

    bool EffectiveHorizontal() const { return (FOrientation == trHorizontal) != bool(FOptions & wwFlipOrientation); }
    float TrueScaling() const;
    int32_t ValueToDragPos(int32_t V) const { return (V - FMin) * FSlowMotionDiv * 16; }
    double PauseWidth() const { return double(FMoveSpeed) * 20 * FSlowMotionDiv; }
    bool IsSmallRange() const { return int64_t(FMax) - FMin < 33; }
    static int32_t Sign(int64_t X) { return (X > 0) - (X < 0); }

    std::vector<int32_t> PauseSteps;
    double FSmoothedValue = 0;
    int32_t FCurrentAction = waNone;
    int32_t FHitPoint = 0;
    int32_t LastValue = NoSelectorValue;
    float FX_Step = 0;
    int32_t ContMoveSpeed = 0;
    double DivRange_Endless = 0;
    double StartValue = 0;
    bool SkipFirstPause = false;
    bool FPressed = false;
    bool ShiftHeld = false;
    bool FMouseInside = false;
    bool FX_Pressed = false;
    bool FFlashing = false;

private:
    void UpdateSmoothing();
    void AnimateSmoothing();
    void AnimateFX();
    void UpdateHitCursor();
    void RepeatTimerTick();
    void ContinuousMoveTick();
    void DelayedReleaseTick();
    void EndInteraction(TShiftState Shift);

    TPoint FHotSide{0, 0};
    float FLastTouchX = 0, FLastTouchY = 0; // the tracked contact at its previous event
    TCursor FOrigCursor = crDefault;
    bool FSettingHitCursor = false;
    int32_t FMoveSpeed = 32;
    TTrackBarOrientation FOrientation = trVertical;
    int32_t FSlowMotionDiv = 4;
    TWheelOptions FOptions = wwAutoSize;
    TFXWhen FX_When = FX_OnPress;
    TFXBlink FX_Blink = FX_NoBlink;
    TShiftState FSlowMotionCombo = ssCtrl | ssRight;
    TMouseButton FMouseButton = TMouseButton::mbLeft;
};
