#pragma once
// Control values the settings keep by component name: switch buttons with the option they
// show, the settings window's controls, and stand-ins keeping the stored value of a control
// that no window holds yet (the main window's groups button). GUI thread only.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Units/base/FormPlacement.h"

class TComponent;
class TCustomQuickBtn;

// A switch button: the option it shows is its value; both are set together without its click.
class TOptionButtonValue final : public TValueControl, public TValueCheckBox {
public:
    TOptionButtonValue(TCustomQuickBtn& Button, bool& Option) : FButton(Button), FOption(Option) {}
    std::u16string GetName() const override;
    TValueCheckBox* AsCheckBox() override { return this; }
    bool GetChecked() const override;
    void SetChecked(bool Value) override;

private:
    TCustomQuickBtn& FButton;
    bool& FOption;
};

// The stored value of a control no window holds: an entry of Kept once read or set.
class TKeptControlValue final : public TValueControl, public TValueSelector {
public:
    TKeptControlValue(std::u16string Name, std::map<std::u16string, int32_t>& Kept)
        : FName(std::move(Name)), FKept(Kept) {}
    std::u16string GetName() const override { return FName; }
    TValueSelector* AsSelector() override { return this; }
    int32_t GetValue() const override;
    void UpdateValue(int32_t NewValue, bool /*Change*/) override { FKept[FName] = NewValue; }
    void Reset() override {}
    bool Stored() const { return FKept.contains(FName); }

private:
    std::u16string FName;
    std::map<std::u16string, int32_t>& FKept;
};

// The settings window's 53 values of "General\MIDIForm", in their order; the last is the
// channel rack's.
extern const std::array<const char16_t*, 53> SettingsControlNames;

// The 53 values over the settings window's controls and the rack's switch bound to its option;
// a window or rack not made yet keeps no values.
class TSettingsControlValues {
public:
    TSettingsControlValues(TComponent* SettingsForm, TCustomQuickBtn* IntSSBtn, bool& InteractiveSteps);
    ~TSettingsControlValues();
    TSettingsControlValues(const TSettingsControlValues&) = delete;
    TSettingsControlValues& operator=(const TSettingsControlValues&) = delete;

    // A missing or unreadable value leaves the control as it is.
    void Read(TQuickRegIniFile& Ini);
    void Write(TQuickRegIniFile& Ini);
    // A check box's state or a selector's value not 0; none for a control not made.
    std::optional<bool> State(const std::u16string& Name);
    // A selector's value, 0 or 1 for a check box; none for a control not made.
    std::optional<int32_t> Value(const std::u16string& Name);
    void SetOn(const std::u16string& Name, bool Value);

private:
    TValueControl* Find(const std::u16string& Name);

    std::vector<TValueControl*> FControls;
    std::vector<std::unique_ptr<TValueControl>> FOwned;
};
