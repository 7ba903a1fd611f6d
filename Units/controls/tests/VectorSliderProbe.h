#pragma once
// A vector slider with its protected hooks open to the tests: the point-to-value and zone
// answers, the held modifier, the effect step, and a paint into a bitmap of its own.
#include <memory>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/DIBmp.h"

class TVectorSliderProbe : public TVectorSlider {
public:
    explicit TVectorSliderProbe(int32_t AMin = 0, int32_t AMax = 100) : TVectorSlider(nullptr)
    {
        SetMin(AMin);
        SetMax(AMax);
        FValue = AMin;
    }
    using TVectorSlider::ChangeScale;
    using TVectorSlider::HitZoneAt;
    using TVectorSlider::Loaded;
    using TVectorSlider::PauseStepsShown;
    using TVectorSlider::ValueAtPoint;
    void HoldShift(bool Value) { ShiftHeld = Value; }
    void SetEffectStep(float Value) { FX_Step = Value; }
    void SetCurrentAction(int32_t Value) { FCurrentAction = Value; }
    int32_t LastStopValue() const { return LastValue; }
    // The value and its display at once, without smoothing.
    void Put(int32_t V)
    {
        SetValue(V);
        CancelSmoothing();
    }
    // Alone over Background in a bitmap grown by Margin on every side; its origin at (Margin, Margin).
    std::unique_ptr<TDIB> RenderWhole(int32_t Margin, uint32_t Background = 0)
    {
        auto D = std::make_unique<TDIB>(Width() + 2 * Margin, Height() + 2 * Margin, 32, true);
        D->FillRect(D->GetRect(), Background, 256);
        PaintInto(*D, Margin, Margin);
        return D;
    }
};
