#pragma once
// A knob whose owner paints its look in OnPaint (from Value, SmoothedValue and FXStep); it draws
// nothing itself.
#include "Units/controls/CommonQuickControls_Wheel.h"

class TPaintWheel : public TCustomWheel {
public:
    explicit TPaintWheel(TComponent* AOwner) : TCustomWheel(AOwner) {}
    TNotifyEvent OnPaint;
    void SetIsPressed(bool Value) override;

protected:
    void Paint() override;
};
