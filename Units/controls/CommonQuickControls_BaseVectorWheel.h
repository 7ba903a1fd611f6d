#pragma once
// The base of the vector-drawn knob and slider: a ruler of marks along the travel, the rail's
// colour (following the parent's background on request), the vector options, and ruler marks
// turned into pause steps so that the control stops on the marks it shows. It also keeps what
// both paint past their bounds, and the cached picture (the knob's cap, the slider's handle)
// that windows share between equal controls.
#include <cstdint>
#include <vector>

#include "Units/controls/CommonQuickControls_Wheel.h"

class TDIB;
class TDIBmp;

enum TVectorWheelOption : uint16_t {
    vwPointerOnCap = 1u << 0,
    vwFillRuler = 1u << 1,
    vwReflection = 1u << 2,
    vwSnapRuler = 1u << 3,
    vwSnapHandle = 1u << 4,
    vwFillRail = 1u << 5,
    vwAutoRailColor = 1u << 6,
    vwAutoGearOutColor = 1u << 7,
    vwRaiseCap = 1u << 8,
    vwAltRulerPan = 1u << 9,
};
using TVectorWheelOptions = uint16_t;

enum TVectorRulerFlag : uint8_t { VRF_Raised = 1u << 0, VRF_Centered = 1u << 1 };
using TVectorRulerFlags = uint8_t;

// A mark at a normalised position; a negative size marks a big step, its magnitude the length.
struct TRulerStep {
    float NormVal = 0;
    float Size = 0;
};

// Image cache state bits: the knob's picture serves at rest, at the full effect step; the
// control owns its picture.
constexpr int32_t icAtRest = 1, icPressed = 2, icOwned = 128;

class TBaseVectorWheel : public TCustomWheel {
public:
    explicit TBaseVectorWheel(TComponent* AOwner);
    ~TBaseVectorWheel() override;

    TVectorWheelOptions VectorOptions() const { return FVectorOptions; }
    void SetVectorOptions(TVectorWheelOptions Value) { FVectorOptions = Value; }
    TColor RailColor() const { return FRailColor; }
    virtual void SetRailColor(TColor Value);
    int32_t RulerBigSteps() const { return FRulerBigSmallSteps[0]; }
    int32_t RulerSmallSteps() const { return FRulerBigSmallSteps[1]; }
    void SetRulerBigSteps(int32_t Value) { SetRulerBigSmallSteps(0, Value); }
    void SetRulerSmallSteps(int32_t Value) { SetRulerBigSmallSteps(1, Value); }
    void SetRulerBigSmallSteps(int32_t Index, int32_t Value);

    // Evenly spaced marks, a big one every SetSmallSteps marks; both counts <= 0 clear.
    void SetRulerSteps(int32_t SetBigSteps, int32_t SetSmallSteps, TVectorRulerFlags Flags);
    // One mark per value, in the given order.
    void SetRulerSteps(const std::vector<int32_t>& Steps, float SetSize);
    // Keeps the marks sorted; a mark already at the value only takes the new size.
    void AddRulerStepAt(int32_t SetValue, float SetSize);
    // The marks smaller than MinSize become the pause steps (0: the big ones, 1000: all), each
    // snapped to its value; Min only on an endless control, Max never.
    void RulerStepsToPauseSteps(float MinSize);
    void SetPauseSteps(const std::vector<int32_t>& Steps) override;
    virtual void RandomizeStyle() = 0;
    virtual void UpdateMetrics() {}

    std::vector<TRulerStep> RulerSteps;

    void GetRect_Outside(TRect& R) override { R = FRect_Outside; }
    const TRect& Rect_Outside() const { return FRect_Outside; }

    // The caller owns the picture from now on; the control keeps using it.
    TDIBmp* ExtractImageCache(int32_t Flags);
    // Shares Source's picture, which must outlive this control's use of it.
    void AssignImageCache(TBaseVectorWheel& Source, int32_t Flags);
    // Uses Bmp; the control owns it only with icOwned in Flags.
    void SetImageCache(TDIBmp* Bmp, int32_t Flags);
    TDIBmp* ImageCache() const { return ImageCacheGlyph; }
    int32_t ImageCacheState() const { return ImageCacheFlags; }

protected:
    virtual void RulerStepsChanged();
    void Resize() override;
    void WndProc(TMessage& Message) override;
    virtual void CMParentColorChanged(TMessage& Message);
    // After FRect_Outside changed from Old: what was painted outside before is the parent's to
    // repaint, and the control repaints over both.
    void Rect_OutsideChanged(const TRect& Old);
    // Painted at (X, Y) of D within D's clip, not clipped by the bounds, as the paint list does.
    void PaintInto(TDIB& D, int32_t X, int32_t Y);
    // Frees an owned picture; the reference goes in any case.
    void DropImageCache();

    TRect FRect_Outside{0, 0, 0, 0};
    TDIBmp* ImageCacheGlyph = nullptr;
    int32_t ImageCacheFlags = 0;

private:
    TVectorWheelOptions FVectorOptions = 0;
    int32_t FRulerBigSmallSteps[2] = {8, 4};
    TColor FRailColor = 0;
};
