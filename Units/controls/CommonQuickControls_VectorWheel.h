#pragma once
// The rotary knob drawn entirely with vectors, in concentric layers: pause-step marks just
// outside, the rail (ticks, a solid ruler, a gauge disc or a thin arc) showing the value as a
// fill, the gear turning with the value, the cap, and the pointer. Its angle model maps values
// clockwise from the start angle to the end angle; the gap between them is at the bottom. Only
// the cap may be cached as a picture, which windows share between equal knobs.
//
// Defined in: CommonQuickControls_VectorWheel.cpp (model, colours, angles, hit tests, outside
// rectangle, image cache), CommonQuickControls_VectorWheelPaint.cpp (the paint: shared
// quantities, layer order, pause-step marks and rails), _VectorWheelGear.cpp (the gear and the
// radii it leaves), _VectorWheelCap.cpp (the cap and the pointer). On the gear ring the longest
// and the bevelled pointer lines draw nothing.
#include <cstdint>
#include <functional>

#include "Units/controls/CommonQuickControls_BaseVectorWheel.h"

class TDIB;
class TDIBmp;

enum TVectorWheelPauseStepStyle : uint8_t { VWPS_InRuler, VWPS_None, VWPS_Dot, VWPS_Arc, VWPS_Arrow, VWPS_Ruler };
enum TVectorWheelRailStyle : uint8_t {
    VWR_None,
    VWR_RulerIn,
    VWR_RulerOut,
    VWR_InterFillIn,
    VWR_InterFill,
    VWR_SolidRulerIn,
    VWR_SolidRulerOut,
    VWR_Gauge,
    VWR_FlatGauge,
    VWR_Line
};
enum TVectorWheelGearStyle : uint8_t { VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented };
enum TVectorWheelGearTexture : uint8_t {
    VWGT_Glossy,
    VWGT_AltGlossy,
    VWGT_BrightGlossy,
    VWGT_HardGlossy,
    VWGT_SmoothGlossy,
    VWGT_MidGlossy,
    VWGT_LinearGlossy,
    VWGT_UnderColor,
    VWGT_Glass,
    VWGT_Glow,
    VWGT_Plain,
    VWGT_BevelledGlossy
};
enum TVectorWheelCapStyle : uint8_t {
    VWC_None,
    VWC_Nothing,
    VWC_SoftBump,
    VWC_SoftBump2,
    VWC_GearBumpIn,
    VWC_GearBumpOut,
    VWC_GearHole,
    VWC_GearChrome,
    VWC_SofterBump,
    VWC_Bevelled,
    VWC_GearGlow,
    VWC_GearGlass,
    VWC_GearOutline,
    VWC_Chrome,
    VWC_Chrome2,
    VWC_Chrome3,
    VWC_Chrome4,
    VWC_Chrome5,
    VWC_Chrome6,
    VWC_ColorRing,
    VWC_LEDRing
};
enum TVectorWheelPointerStyle : uint8_t {
    VWP_None,
    VWP_Dot,
    VWP_GlowDot,
    VWP_ShortLine,
    VWP_LongLine,
    VWP_LongestLine,
    VWP_BevelledLine,
    VWP_Hole
};
using TVectorWheelDentCount = uint8_t; // 1..28

struct TParams_VectorWheel {
    int32_t FillColor = 0; // alpha $FF
};
using TOnAdjustParams_VectorWheel = std::function<void(TObject& Sender, TParams_VectorWheel& Params)>;

class TVectorWheel : public TBaseVectorWheel {
public:
    explicit TVectorWheel(TComponent* AOwner);

    // Styles and proportions: written as fields, painted by the next paint.
    TVectorWheelPauseStepStyle PauseStepStyle = VWPS_Dot;
    TVectorWheelRailStyle RailStyle = VWR_Gauge;
    TVectorWheelGearTexture GearTexture = VWGT_Glossy;
    TVectorWheelCapStyle CapStyle = VWC_SoftBump;
    TVectorWheelPointerStyle PointerStyle = VWP_Dot;
    float GearSize = 0.9f, CapSize = 1.0f, DentSize = 0.1f, PointerDentSize = 0, DentGap = 0;
    float GearShadowSize = 0.1f, CapShadowSize = 0.2f;
    TVectorWheelDentCount DentCount = 7;
    // Radians, mathematical (y up): the minimum at StartAngle, values clockwise to EndAngle - 2 pi.
    float StartAngle = 0, EndAngle = 0;
    TOnAdjustParams_VectorWheel OnAdjustParams;

    TVectorWheelGearStyle GearStyle() const { return FGearStyle; }
    void SetGearStyle(TVectorWheelGearStyle Value);

    // Colours by index: 0 fill, 1 fill pressed, 2 gear (made opaque), 3 cap, 4 cap pressed.
    TColor FillColor() const { return FFillColor; }
    TColor FillPressedColor() const { return FFillPressedColor; }
    TColor GearColor() const { return FGearColor; }
    TColor CapColor() const { return FCapColor; }
    TColor CapPressedColor() const { return FCapPressedColor; }
    void SetColorByIndex(int32_t Index, TColor Value);
    // The knob's colour is its cap's; writing it sets rail, gear and cap.
    TColor Color() const { return FCapColor; }
    void SetColor(TColor Value);
    TColor GearOutColor() const { return FGearOutColor; }
    void SetGearOutColor(TColor Value);
    bool IsGearOutColorStored() const { return !(VectorOptions() & vwAutoGearOutColor); }
    TColor GearSatColor() const { return FGearSatColor; }
    // The gear's opacity alone, without a repaint.
    void SetGearColorAlpha(int32_t Value);
    void SetRailColor(TColor Value) override;

    // Half the gap in units of pi, centred on the bottom.
    void SetAngleRange(float SetValue);
    // The knob then covers the part of the arc its range takes within MinValue..MaxValue.
    void AdjustAnglesForRange(int32_t MinValue, int32_t MaxValue);
    // The fill arc for a normalised value, from sa clockwise to ea; TickW is the half width of
    // the tick an endless gapless knob shows instead.
    void ValueToAngles(float& sa, float& ea, float SetValue, float TickW) const;

    void UpdateMetrics() override;
    void SetIsPressed(bool Value) override;
    void RandomizeStyle() override;

    // The cap picture: Flags 1 at rest, 2 at the full effect step, 3 both; <= 0 drops it.
    void CacheToImage(int32_t Flags);

protected:
    void Loaded() override;
    void Paint() override;
    int32_t PauseStepsShown() override;
    int32_t HitZoneAt(int32_t Pos) override;
    int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue) override;
    void ChangeScale(int32_t M, int32_t D) override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    void CMParentColorChanged(TMessage& Message) override;

    // The centre and radius hit tests and clicks measure from.
    void GetKnobCircle(float& cx, float& cy, float& r) const;
    void MeasureOutsideRect();
    uint32_t LiveCapColor() const; // the cap's colour at the effect step

    bool IsMeasuring = false;
    bool IsCaching = false;

private:
    // Angles are Single arithmetic throughout.
    static constexpr float Pi = 3.14159265358979f;
    static constexpr float TwoPi = 6.28318530717959f;
    struct TPaintState;
    struct TGearShape;
    void PaintPauseSteps(TPaintState& P);
    void PaintRail(TPaintState& P);
    void PaintTickRuler(TPaintState& P);
    void PaintSolidRuler(TPaintState& P);
    // One band segment between two ruler marks, in the fill colour already set.
    static void FillBandSegment(const TPaintState& P, float A0, float A1, float Gap, float Base, float In,
                                float Outer0, float Outer1, bool Large);
    void PaintGauge(TPaintState& P);
    void PaintLineRail(TPaintState& P);
    // The gear radius inside any ruler rail.
    float RulerGearRadius(const TPaintState& P) const;
    // The angles whose marks take the fill colour; TicksLight: a resting pause step lights its tick.
    void LitRulerRange(const TPaintState& P, bool TicksLight, float& lo, float& hi);
    void PaintGear(TPaintState& P);
    bool BuildGearPath(TPaintState& P, TGearShape& G, int32_t Pass, float& Circle);
    void PaintGearBody(TPaintState& P, const TGearShape& G);
    void FitPointerToCap(TPaintState& P);
    void PaintCap(TPaintState& P);
    void PaintCapBevel(TPaintState& P, uint32_t capC);
    void PaintCapGlass(TPaintState& P, uint32_t capC);
    void PaintPointer(TPaintState& P);

    TVectorWheelGearStyle FGearStyle = VWG_None;
    TColor FFillColor = 0, FFillPressedColor = 0, FGearColor = 0, FCapColor = 0, FCapPressedColor = 0;
    TColor FGearOutColor = 0, FGearSatColor = 0;
};
