#pragma once
// A push button that takes the keyboard focus: a windowed wrapper around a TQuickBtn that
// shows the focus by the button's colours and clicks it on Return and Space.
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickControls.h"

class TQuickFocusBtn : public TQuickCustomControl {
public:
    explicit TQuickFocusBtn(TComponent* AOwner);

    TQuickBtn& Btn() const { return *FBtn; }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { FFocusColor = Value; }
    TColor FocusFontColor() const { return FFocusFontColor; }
    void SetFocusFontColor(TColor Value) { FFocusFontColor = Value; }
    void WndProc(TMessage& Message) override;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    TColor OldColor = 0, OldFontColor = 0;
    TColor FFocusColor = 0, FFocusFontColor = 0;
    TQuickBtn* FBtn = nullptr; // owned as a component
};
