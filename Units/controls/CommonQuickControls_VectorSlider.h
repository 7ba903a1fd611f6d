#pragma once
// The linear fader drawn entirely with vectors: a rail showing the value as a fill, a ruler of
// ticks, markers at the pause steps and a handle with a pointer. All geometry lives in slider
// space, where the rail runs vertically with the minimum at the bottom; a horizontal slider
// maps (x, y) there to (Width - y, x) on its screen. The handle may be cached as a picture that
// windows share between equal sliders.
//
// Defined in: CommonQuickControls_VectorSlider.cpp (model, geometry, value-to-pixel mapping,
// interaction, automatic size, random looks, handle cache), _VectorSliderPaint.cpp (the paint:
// rail, markers, ruler and the handle's dispatch), _VectorSliderClassic.cpp (the classic
// handles and their pointers), _VectorSliderMixer.cpp (the mixer, flat and knob handles).
#include <cstdint>
#include <functional>

#include "Units/controls/CommonQuickControls_BaseVectorWheel.h"
#include "Units/gui/DIBmp.h"

enum TVectorSliderRailStyle : uint8_t { VSR_None, VSR_Line, VSR_Gauge, VSR_AltGauge, VSR_Carved };
enum TVectorSliderRulerStyle : uint8_t {
    VSRU_None,
    VSRU_Transparent,
    VSRU_RulerIn,
    VSRU_RulerOut,
    VSRU_InterFillIn,
    VSRU_InterFill
};
enum TVectorSliderPauseStepStyle : uint8_t { VSPS_InRuler, VSPS_None, VSPS_Dot, VSPS_Bar, VSPS_Ruler, VSPS_HorseShoe };
enum TVectorSliderHandleStyle : uint8_t {
    VSH_None,
    VSH_Classic,
    VSH_ClassicAlt,
    VSH_ClassicChromed,
    VSH_Mixer,
    VSH_Flat,
    VSH_SoftBumpKnob,
    VSH_ChromeKnob,
    VSH_ChromeKnob2
};
enum TVectorSliderPointerStyle : uint8_t {
    VSP_None,
    VSP_CarvedLine,
    VSP_FullCarvedLine,
    VSP_CarvedLine2,
    VSP_Band,
    VSP_FullBand,
    VSP_Opening,
    VSP_Opening2,
    VSP_SideDots,
    VSP_Grid,
    VSP_Holes,
    VSP_ColorLine,
    VSP_ColorDots
};

// What a paint is about to draw with; a handler may change any of it.
struct TParams_VectorSlider {
    int32_t FillColor = 0;       // opaque
    float RailY1 = 0, RailY2 = 0; // the fill's ends along the rail, slider space
    float ShadowHeight = 0;
};
using TOnAdjustParams_VectorSlider = std::function<void(TObject& Sender, TParams_VectorSlider& Params)>;

class TVectorSlider : public TBaseVectorWheel {
public:
    explicit TVectorSlider(TComponent* AOwner);

    // Styles and shape factors: plain fields, painted by the next paint.
    TVectorSliderPauseStepStyle PauseStepStyle = VSPS_Dot;
    TVectorSliderRulerStyle RulerStyle = VSRU_RulerOut;
    TVectorSliderRailStyle RailStyle = VSR_Line;
    int32_t RailSize = 2, RailPressedSize = 2;
    float HandleSizeAspect = 0.6f;
    float HandlePinch = 0, HandleMiddle = 0.7f, HandleBorder = 0, HandleCornerSize = 0, HandleCornerAspect = 1;
    float RailOutline = 1;   // in hairlines
    float RulerPan = 0;      // -1..1: the rail moves aside, the ruler keeps the other side
    float ShadowSize = 0.2f; // of the larger handle side
    float RulerGap = 2;      // in hairlines
    TOnAdjustParams_VectorSlider OnAdjustParams;

    TVectorSliderHandleStyle HandleStyle() const { return FHandleStyle; }
    void SetHandleStyle(TVectorSliderHandleStyle Value);
    TVectorSliderPointerStyle PointerStyle() const { return FPointerStyle; }
    void SetPointerStyle(TVectorSliderPointerStyle Value);
    int32_t HandleSize() const { return FHandleSize; }
    // Keeps the parity of the half hairline, so that the handle centres on the pixel grid.
    void SetHandleSize(int32_t Value);

    // Colours by index: 0 fill, 1 fill pressed, 2 handle, 3 handle pressed (clNone: none).
    TColor FillColor() const { return FFillColor; }
    TColor FillPressedColor() const { return FFillPressedColor; }
    TColor HandleColor() const { return FHandleColor; }
    TColor HandlePressedColor() const { return FHandlePressedColor; }
    void SetColorByIndex(int32_t Index, TColor Value);

    // The geometry, in slider space; recomputed by CalcGeometry.
    float RulerLeft = 0, RulerRight = 0;
    TRectA<float> RailR{0, 0, 0, 0};
    TRectA<float> HandleR{0, 0, 0, 0}; // around the handle's centre on the rail
    float RailBase = 0, RailMul = 0;   // y = RailBase + v x RailMul for a normalised value v
    float ShadowHeight = 0;

    void CalcGeometry();
    void UpdateMetrics() override;
    // The rail on the screen, rounded.
    TRect GetRailR();
    // The rail's usable length in pixels.
    int32_t RulerSize() const;
    // The value's distance in pixels from the minimum end; written without a change event.
    double PixelValue() const;
    void SetPixelValue(double X);
    // The drag speed that covers the range in one rail length at Scaling.
    void AutoMoveSpeed(float Scaling);
    // Resizes the control along the rail so that steps of StepValue fall on whole pixels;
    // StepSize <= 0 asks for the nearest; Alignment -0.5 keeps the centre.
    void AutoSize(double StepValue, int32_t& StepSize, float Alignment);
    void RandomizeStyle() override;

    // The fill's ends along the rail for a normalised value, Y1 <= Y2 (Y2 exclusive).
    void GetFillRange(double V, float& Y1, float& Y2) const;
    TRectA<float> GetHandleRectAt(double V, bool Snap) const;
    // The handle at the smoothed value with its shadow, on the screen, in whole pixels.
    TRect GetHandlePixelRect() const;
    TRectA<float> SliderToScreen(const TRectA<float>& R) const;

    // The handle picture; Flags <= 0 drops it.
    void CacheToImage(int32_t Flags);

protected:
    void Loaded() override;
    void Paint() override;
    void SetSmoothedValue(double NewValue) override;
    int32_t PauseStepsShown() override;
    void SetIsPressed(bool Value) override;
    void RepeatStep(int32_t& Interval) override;
    int32_t HitZoneAt(int32_t Pos) override;
    int32_t ValueAtPoint(int32_t X, int32_t Y, int32_t& NewValue) override;
    void RulerStepsChanged() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    bool IsHorizontal() const { return Orientation() == trHorizontal; }
    // The control rectangle in slider space.
    int32_t AcrossSize() const { return IsHorizontal() ? Height() : Width(); }
    int32_t AlongSize() const { return IsHorizontal() ? Width() : Height(); }
    // Along the rail, clamped to the range; 0 on a rail without length.
    double NormalizedAt(double Y) const;

    // The chrome knobs' sheen: a white glow of two lit quarters added over the face, centred at
    // (X, Y) out to Radius, turned by Angle.
    struct TKnobSheen {
        float X, Y, Radius, Alpha;
        TGGCFlags Flags;
        float Angle, AlphaOfs;
    };
    // A step of its own: the glow is a pixel routine, which the face's canvas does not see.
    virtual void PaintKnobSheen(TDIB& B, const TKnobSheen& Sheen);

private:
    struct TPaintState;
    void PaintRail(TPaintState& P);
    void PaintPauseSteps(TPaintState& P);
    void PaintRuler(TPaintState& P);
    void PaintHandle(TPaintState& P);
    void PaintClassicHandle(TPaintState& P);
    void PaintMixerHandle(TPaintState& P); // and the flat one
    void PaintKnobHandle(TPaintState& P);

    TVectorSliderHandleStyle FHandleStyle = VSH_Classic;
    TVectorSliderPointerStyle FPointerStyle = VSP_CarvedLine;
    int32_t FHandleSize = 30;
    TColor FFillColor = -1, FFillPressedColor = -1;
    TColor FHandleColor = 0x978E8B, FHandlePressedColor = TColor(clNone);
};
