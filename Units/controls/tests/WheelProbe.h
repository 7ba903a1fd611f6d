#pragma once
// A wheel that shows what tests of the wheel family need: its protected hooks, its events in
// order, the points it was asked the value of and how often it repainted its value.
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_Wheel.h"

class TWheelProbe : public TCustomWheel {
public:
    explicit TWheelProbe(int32_t AMin = 0, int32_t AMax = 100) : TCustomWheel(nullptr)
    {
        SetMin(AMin);
        SetMax(AMax);
        FValue = AMin;
        OnChange = [this](TObject&) { Events.push_back("change " + std::to_string(FValue)); };
        OnRelease = [this](TObject&) { Events.push_back("release " + std::to_string(FValue)); };
        OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { Events.push_back("down"); };
        OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { Events.push_back("up"); };
    }
    using TCustomWheel::DoGesture;
    using TCustomWheel::Loaded;
    void HoldShift(bool Value) { ShiftHeld = Value; }
    // Answered by ValueAtPoint; 0 answers "none".
    int32_t PointAnswer = 0, PointValue = 0;
    std::vector<TPoint> Asked;
    std::vector<std::string> Events;
    int32_t ValuePaints = 0;

protected:
    int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue) override
    {
        Asked.push_back({X, Y});
        NewValue = PointValue;
        return PointAnswer;
    }
    void InvalidateValue() override
    {
        ++ValuePaints;
        TCustomWheel::InvalidateValue();
    }
};
