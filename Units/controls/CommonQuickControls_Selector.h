#pragma once
// The base of every value control (knobs, wheels, sliders, cell selectors, buttons, combo
// boxes): one integer between a minimum and a maximum, an optional default, OnChange when the
// user changes it and OnRelease when an interaction ends. Owners write model values back
// through SetValue, which fires nothing, so that nothing echoes. Also the four entries a value
// control puts into its context menu: reset, copy, paste and type in.
#include <cstdint>
#include <limits>

#include "Units/base/FormPlacement.h"
#include "Units/gui/QuickControls.h"
#include "platform/vcl/Menus.h"

// No default value (and the "none" marker of the value controls in general).
constexpr int32_t NoSelectorValue = std::numeric_limits<int32_t>::max();

class TCustomSelector : public TQuickGraphicControl, public TValueControl, public TValueSelector {
public:
    explicit TCustomSelector(TComponent* AOwner);

    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    void SetMin(int32_t Value) { SetMinMax(0, Value); }
    void SetMax(int32_t Value) { SetMinMax(1, Value); }
    int32_t Value() const { return FValue; }
    // Quiet: brought into range, never fires OnChange.
    void SetValue(int32_t NewValue) { UpdateValue(NewValue, false); }
    // Bypasses the range, the events and the repaint.
    int32_t Value_NoUpdate() const { return FValue; }
    void SetValue_NoUpdate(int32_t NewValue) { FValue = NewValue; }
    int32_t DefaultValue() const { return FDefaultValue; }

    // 0..1 over Min..Max; 0 when the range is empty. Writing is quiet.
    double NormalizedValue() const { return ValueToNormalizedValue(FValue); }
    void SetNormalizedValue(double X) { UpdateValue(NormalizedValueToValue(X), false); }
    // Value / Max: -1..1 on a range symmetric around 0; 0 when Max is 0.
    double BipolarNormalizedValue() const;
    double ValueToNormalizedValue(int32_t NewValue) const { return (double(NewValue) - FMin) * DivRange; }
    // Min + Round(X x (Max - Min)), saturated to 32 bits; Min when the range is empty or X is
    // not a number.
    int32_t NormalizedValueToValue(double X) const;

    // Steps by Step (any size; wrapping past Max continues at Min and back) and fires
    // OnChange when the value changed.
    void IncrementValue(int32_t Step, bool Wrap);

    virtual void SetDefaultValue(int32_t Value) { FDefaultValue = Value; }
    // Index 0 writes Min, 1 writes Max.
    virtual void SetMinMax(int32_t Index, int32_t Value);
    // Every change of the value goes through here: into range, stored when it differs,
    // repainted, OnChange only when it changed and Change holds.
    void UpdateValue(int32_t NewValue, bool Change) override = 0;
    // To the default value, then OnRelease; nothing without a default.
    void Reset() override;

    // Rebuilds the selector's four entries at StartIndex of the menu (run each time it opens):
    // the ones a call before inserted are taken out first.
    void FillTCustomSelectorPopup(TPopupMenu& PopupMenu, int32_t StartIndex);

    int32_t GetValue() const override { return FValue; }
    std::u16string GetName() const override { return Name(); }
    TValueSelector* AsSelector() override { return this; }

    TNotifyEvent OnChange;
    TNotifyEvent OnRelease;

protected:
    void DoChange();
    void DoRelease();
    // Keeps DivRange in step for subclasses that set their range without SetMinMax.
    void UpdateDivRange();

    int32_t FMin = 0;
    int32_t FMax = 0;
    int32_t FValue = 0;
    int32_t FDefaultValue = NoSelectorValue;
    double DivRange = 0;

private:
    void PasteValue();
    void TypeInValue();
};
