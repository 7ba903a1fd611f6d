#pragma once
// A vector knob with its protected hooks open to the tests: the point-to-value and zone answers,
// the held modifier, the effect step and the paint modes.
#include <memory>

#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickControlCanvas.h"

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

    // Painted as a window's paint list paints it, not clipped by its bounds (or clipped to
    // Clip, in its coordinates), into a bitmap grown by Margin on every side; its origin at
    // (Margin, Margin).
    std::unique_ptr<TDIB> RenderWhole(int32_t Margin, const TRect* Clip = nullptr)
    {
        auto D = std::make_unique<TDIB>(Width() + 2 * Margin, Height() + 2 * Margin, 32, true);
        D->FillRect(D->GetRect(), 0, 256);
        D->MoveOrg(Margin, Margin, 1);
        if (Clip)
            D->MergeClipR(*Clip, 1);
        QuickCanvas().FDIB = D.get();
        Paint();
        QuickCanvas().FDIB = nullptr;
        D->MoveOrg(-Margin, -Margin, 1);
        return D;
    }
};
