#pragma once
// A vector knob with its protected hooks open to the tests: the point-to-value and zone answers,
// the held modifier, the effect step and the paint modes.
#include "Units/controls/CommonQuickControls_VectorWheel.h"

class TVectorWheelProbe : public TVectorWheel {
public:
    explicit TVectorWheelProbe(int32_t AMin = 0, int32_t AMax = 100) : TVectorWheel(nullptr)
    {
        SetMin(AMin);
        SetMax(AMax);
        FValue = AMin;
    }
    using TVectorWheel::ChangeScale;
    using TVectorWheel::HitZoneAt;
    using TVectorWheel::IsMeasuring;
    using TVectorWheel::Loaded;
    using TVectorWheel::Paint;
    using TVectorWheel::PauseStepsShown;
    using TVectorWheel::ValueAtPoint;
    void HoldShift(bool Value) { ShiftHeld = Value; }
    void SetEffectStep(float Value) { FX_Step = Value; }
    void SetCurrentAction(int32_t Value) { FCurrentAction = Value; }
};
