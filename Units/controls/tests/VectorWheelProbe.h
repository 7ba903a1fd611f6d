#pragma once
// A vector knob with its protected hooks open to the tests: the point-to-value and zone answers,
// the held modifier, the effect step and the paint modes.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/DIBmp.h"

constexpr double Pi = 3.14159265358979323846;

// How far apart two angles lie around the circle.
inline double ArcDistance(double A, double B)
{
    const double D = std::fmod(std::fmod(A - B, 2 * Pi) + 2 * Pi, 2 * Pi);
    return std::min(D, 2 * Pi - D);
}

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
    // Only the marks and the rail draw: no gear, no cap, its ring and shadow, no pointer.
    void RailsOnly()
    {
        SetGearStyle(VWG_None);
        CapStyle = VWC_Nothing;
        CapShadowSize = 0;
        PointerStyle = VWP_None;
    }

    void PaintAt(TDIB& D, int32_t X, int32_t Y) { PaintInto(D, X, Y); }
    using TVectorWheel::LiveCapColor;
    // Alone over Background in a bitmap grown by Margin on every side, clipped to Clip (in its
    // own coordinates) when given; its origin at (Margin, Margin).
    std::unique_ptr<TDIB> RenderWhole(int32_t Margin, const TRect* Clip = nullptr, uint32_t Background = 0)
    {
        auto D = std::make_unique<TDIB>(Width() + 2 * Margin, Height() + 2 * Margin, 32, true);
        D->FillRect(D->GetRect(), Background, 256);
        if (Clip)
            D->SetClipR({Clip->Left + Margin, Clip->Top + Margin, Clip->Right + Margin, Clip->Bottom + Margin}, 1);
        PaintAt(*D, Margin, Margin);
        return D;
    }
    // The pixel under the point at Angle (mathematical) and Radius from the painted centre, in a
    // render with Margin; 0 outside the bitmap.
    uint32_t PixelAt(const TDIB& D, int32_t Margin, double Angle, double Radius) const
    {
        const double X = Margin + Width() / 2.0 + Radius * std::cos(Angle);
        const double Y = Margin + std::min(Width(), Height()) / 2.0 - Radius * std::sin(Angle);
        const int64_t i = int64_t(std::floor(X)), j = int64_t(std::floor(Y));
        return i < 0 || j < 0 || i >= D.Width() || j >= D.Height() ? 0 : D.ReadPixel(i, j);
    }
};
