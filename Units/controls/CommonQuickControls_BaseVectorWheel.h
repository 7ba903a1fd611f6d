#pragma once
// The base of the vector-drawn knob and slider: a ruler of marks along the travel, the rail's
// colour (following the parent's background on request), the vector options, and ruler marks
// turned into pause steps so that the control stops on the marks it shows.
#include <cstdint>
#include <vector>

#include "Units/controls/CommonQuickControls_Wheel.h"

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

class TBaseVectorWheel : public TCustomWheel {
public:
    explicit TBaseVectorWheel(TComponent* AOwner);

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

protected:
    virtual void RulerStepsChanged();
    void Resize() override;
    void WndProc(TMessage& Message) override;
    virtual void CMParentColorChanged(TMessage& Message);

private:
    TVectorWheelOptions FVectorOptions = 0;
    int32_t FRulerBigSmallSteps[2] = {8, 4};
    TColor FRailColor = 0;
};
