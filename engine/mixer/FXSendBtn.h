#pragma once
// A strip's send button: a toggle whose mouse-sensitive area can differ from its bounds, so that
// the tab framing a send knob leaves the knob's clicks to the knob.
#include "Units/controls/MyTransBtn_QuickBtn.h"

class TFXSendBtn : public TQuickBtn {
public:
    using TQuickBtn::TQuickBtn;
    // In the button's coordinates; an empty one is the bounds.
    void SetHitArea(const TRect& R);
    void UpdateOutsideRect() override;

private:
    TRect FHitArea{};
};
