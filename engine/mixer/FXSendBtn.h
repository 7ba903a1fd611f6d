#pragma once
// A strip's send button and send knob: controls whose mouse-sensitive area can differ from their
// bounds, so that the tab framing a knob leaves the knob's clicks to it and the knob answers
// over its strip's width.
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"

template <class TBase> class THitAreaControl : public TBase {
public:
    using TBase::TBase;
    // In the control's coordinates; an empty one is the bounds.
    void SetHitArea(const TRect& R)
    {
        FHitArea = R;
        UpdateOutsideRect();
    }
    void UpdateOutsideRect() override
    {
        if (FHitArea.Right > FHitArea.Left && FHitArea.Bottom > FHitArea.Top)
            this->SetHotRect(FHitArea);
        else
            TBase::UpdateOutsideRect();
    }

private:
    TRect FHitArea{};
};

class TFXSendBtn : public THitAreaControl<TQuickBtn> {
public:
    using THitAreaControl<TQuickBtn>::THitAreaControl;
};

class TFXSendWheel : public THitAreaControl<TVectorWheel> {
public:
    using THitAreaControl<TVectorWheel>::THitAreaControl;
};
