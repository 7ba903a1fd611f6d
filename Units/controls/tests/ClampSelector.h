#pragma once
// The smallest value control: clamps (or wraps) into range in UpdateValue and records its
// events in order, so that tests of the base see what an owner would.
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_Selector.h"

class TClampSelector : public TCustomSelector {
public:
    explicit TClampSelector(int32_t AMin = 0, int32_t AMax = 100, TComponent* AOwner = nullptr) : TCustomSelector(AOwner)
    {
        SetMin(AMin);
        SetMax(AMax);
        FValue = AMin;
        OnChange = [this](TObject&) { Events.push_back("change " + std::to_string(FValue)); };
        OnRelease = [this](TObject&) { Events.push_back("release " + std::to_string(FValue)); };
    }
    void UpdateValue(int32_t NewValue, bool Change) override
    {
        NewValue = std::clamp(NewValue, FMin, std::max(FMin, FMax));
        if (NewValue == FValue)
            return;
        FValue = NewValue;
        Invalidate();
        if (Change)
            DoChange();
    }
    std::vector<std::string> Events;
};
