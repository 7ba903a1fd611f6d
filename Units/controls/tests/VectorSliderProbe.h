#pragma once
// A vector slider with its protected hooks open to the tests: the point-to-value and zone
// answers, the held modifier, the effect step, and a paint into a bitmap of its own. A knob's
// sheen shows on a recording canvas as a call "KnobSheen" (X, Y, Radius, Alpha, Flags, Angle,
// AlphaOfs).
#include <memory>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/RecordingAgg2D.h"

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
    using TVectorSlider::SetSmoothedValue;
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
    void PaintAt(TDIB& D, int32_t X, int32_t Y) { PaintInto(D, X, Y); }
    // Alone over Background in a bitmap grown by Margin on every side; its origin at (Margin, Margin).
    std::unique_ptr<TDIB> RenderWhole(int32_t Margin, uint32_t Background = 0)
    {
        auto D = std::make_unique<TDIB>(Width() + 2 * Margin, Height() + 2 * Margin, 32, true);
        D->FillRect(D->GetRect(), Background, 256);
        PaintInto(*D, Margin, Margin);
        return D;
    }

protected:
    void PaintKnobSheen(TDIB& B, const TKnobSheen& S) override
    {
        TVectorSlider::PaintKnobSheen(B, S);
        if (auto* Recording = dynamic_cast<TRecordingAgg2D*>(&B.Agg2D()))
            Recording->Note("KnobSheen", {S.X, S.Y, S.Radius, S.Alpha, double(S.Flags), S.Angle, S.AlphaOfs});
    }
};
