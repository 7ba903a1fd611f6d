#pragma once
// Digit wheels: a small framed number box worked like a knob (dragged, wheeled, its upper and
// lower parts repeating as increment zones, digits typed while it is held), with two arrows
// beside the text. TVectorMultiDigiWheel lets its owner choose from the mouse position within
// the text which digit a gesture changes, so that dragging on the decimals changes fractions.
//
// Defined in: CommonQuickControls_DigiWheel.cpp (model and input) and
// CommonQuickControls_DigiWheelPaint.cpp (the box, the arrows, the text).
#include <cstdint>
#include <functional>
#include <string>

#include "Units/controls/CommonQuickControls_Wheel.h"
#include "Units/gui/BorderStyles.h"
#include "Units/gui/FrameSpecs.h"

enum TVectorDigiWheelStyle : uint8_t { VDWS_Default, VDWS_Simple, VDWS_Transparent };
enum TVectorDigiWheelArrowStyle : uint8_t { VDWA_None, VDWA_Default, VDWA_Hollow };
enum TVectorDigiOption : uint32_t { vdVCenterUpper = 1u << 0 };
using TVectorDigiOptions = uint32_t;

using TOnVectorDigiPaint = std::function<void(TObject& Sender, const TRectA<double>& R)>;
using TOnVectorDigiGetText = std::function<void(TObject& Sender, int32_t ThisValue, std::u16string& ThisText)>;
using TOnDigiGetIncrement = std::function<void(TObject& Sender, int32_t X, int32_t& Increment, int32_t& Speed)>;

// The screen cursor shown over a digit wheel.
constexpr TCursor crDigiWheel = 209;

class TVectorDigiWheel : public TCustomWheel {
public:
    explicit TVectorDigiWheel(TComponent* AOwner);

    // For the owner's layout only.
    int32_t NumDigits() const { return FNumDigits; }
    void SetNumDigits(int32_t Value) { FNumDigits = Value; }
    int32_t NullValue() const { return FNullValue; }
    void SetNullValue(int32_t Value);
    TVectorDigiWheelStyle Style() const { return FStyle; }
    void SetStyle(TVectorDigiWheelStyle Value);
    TVectorDigiWheelArrowStyle ArrowStyle() const { return FArrowStyle; }
    void SetArrowStyle(TVectorDigiWheelArrowStyle Value);
    TQuickBorderStyleEx BorderStyleEx() const { return FBorderStyleEx; }
    void SetBorderStyleEx(TQuickBorderStyleEx Value);
    TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TTextAlign Value);
    int32_t ArrowGutter() const { return FArrowGutter; }
    void SetArrowGutter(int32_t Value);
    TVectorDigiOptions VectorOptions() const { return FVectorOptions; }
    void SetVectorOptions(TVectorDigiOptions Value);
    const TBtnCorners& Corners() const { return FCorners; }
    // Index as TFrameCorner.
    void SetCorner(int32_t Index, TBtnCornerStyle Value);
    float TextXOfs() const { return FTextXOfs; }

    void UpdateText();
    void UpdateValue(int32_t NewValue, bool Change) override;
    void StepValue(int32_t Steps) override;
    void SetIsPressed(bool Value) override;
    // The digits typed during the current press.
    const std::u16string& TypeInS() const { return FTypeInS; }
    void WndProc(TMessage& Message) override;

    // Draws the content into R in place of the text.
    TOnVectorDigiPaint OnPaint;
    TOnVectorDigiGetText OnGetText;

protected:
    void Loaded() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void Paint() override;
    int32_t GetRepeatInterval(bool First) override;

private:
    bool TypeDigit(char16_t Key);

    int32_t FNumDigits = 3;
    int32_t FNullValue = -1;
    float FTextXOfs = 0;
    TVectorDigiWheelStyle FStyle = VDWS_Default;
    TVectorDigiWheelArrowStyle FArrowStyle = VDWA_Default;
    TQuickBorderStyleEx FBorderStyleEx = 0;
    TTextAlign FTextAlign = ttaRight;
    int32_t FArrowGutter = 9;
    TVectorDigiOptions FVectorOptions = vdVCenterUpper;
    std::u16string FTypeInS;
    TBtnCorners FCorners;
};

class TVectorMultiDigiWheel : public TVectorDigiWheel {
public:
    explicit TVectorMultiDigiWheel(TComponent* AOwner) : TVectorDigiWheel(AOwner) {}

    // The increment chosen for the current press, -1 while not pressed.
    int32_t GetPressedIncrement() const { return IsPressed() ? MoveSpeed() >> 4 : -1; }
    // Where X lies in the text as the owner measures it: from the text's right end for
    // right-aligned text.
    int32_t TextPosOf(int32_t X) const;
    void InitDragPos() override;
    void DragBy(double Delta, TShiftState Shift) override;
    void StepValue(int32_t Steps) override;

    TOnDigiGetIncrement OnGetIncrement;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

private:
    void ChooseIncrement(int32_t X);

    double FAcc = 0;
    // Drag motion per step; a wheel that never asked an owner steps as Increment 1, Speed 16.
    int32_t FAccSpeed = 4;
};
