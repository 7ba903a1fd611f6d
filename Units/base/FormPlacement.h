#pragma once
// What windows and tools keep in their registry INI file: the placement of a form or a dockable
// control, the values of a set of controls, and lists of named numbers, flags and texts, each
// read or written in one direction chosen by a flag.
//
// The controls are those of the GUI framework; these routines see them through the small
// interfaces below, which the framework's classes implement.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Units/base/QuickRegIniFile.h"

struct TPlacementBounds {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TPlacementBounds&) const = default;
};

enum class TPlacementWindowState { wsNormal, wsMinimized, wsMaximized };

class TPlacedForm;

// A control as placement sees it.
class TPlacedControl {
public:
    virtual ~TPlacedControl() = default;
    virtual std::u16string GetName() const = 0;
    virtual TPlacementBounds GetBounds() const = 0;
    virtual void SetBounds(const TPlacementBounds& B) = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual TPlacedControl* GetParent() const { return nullptr; }
    virtual std::span<TPlacedControl* const> GetChildren() const { return {}; }
    virtual TPlacedForm* AsForm() { return nullptr; }

    // Docking: a dockable control sits in a dock site, or floats in a floating host window.
    virtual bool IsDockable() const { return false; }
    virtual bool IsFloating() const { return false; }
    virtual TPlacedControl* GetHostDockSite() const { return nullptr; } // the floating window while floating
    virtual bool IsAlignedToClient() const { return false; }
    virtual void FloatAt(const TPlacementBounds&) {} // alignment none, floating at these bounds
    virtual void DockInto(TPlacedControl*) {}
    virtual bool HasEndDockHandler() const { return false; }
    virtual void EndDock(TPlacedControl* /*Site*/, int32_t /*X*/, int32_t /*Y*/) {}
};

// A form; those of the vector GUI framework also have outer bounds and roll up to their caption.
class TPlacedForm : public TPlacedControl {
public:
    TPlacedForm* AsForm() override { return this; }
    virtual TPlacementWindowState GetWindowState() const = 0;
    virtual void SetWindowState(TPlacementWindowState State) = 0;
    virtual TPlacementBounds GetRestoredBounds() const = 0; // of the system's window placement
    // Stores the restored bounds in the window placement; Hide makes its show command hidden.
    virtual void SetRestoredBounds(const TPlacementBounds& B, bool Hide) = 0;
    virtual void SetPositionDesigned() = 0;
    // The window the form sits in, by name; none on the desktop.
    virtual std::optional<std::u16string> GetParentName() const
    {
        const TPlacedControl* Parent = GetParent();
        return Parent ? std::optional(Parent->GetName()) : std::nullopt;
    }
    virtual void SetParentNone() = 0;
    virtual void HandleNeeded() {}

    virtual bool IsVectorForm() const { return false; }
    virtual TPlacementBounds GetBounds_Safe() const { return GetBounds(); }
    virtual void SetBounds_Safe(const TPlacementBounds& B) { SetBounds(B); }
    virtual bool GetCaptionized() const { return false; }
    virtual void SetCaptionizedEx(bool /*Value*/, int32_t /*Flags*/) {}
    virtual void SetMaximized(bool /*Value*/) {}
};

// WriteFormPlacement flags.
constexpr uint8_t fpPosition = 0x01;   // "Left", "Top"
constexpr uint8_t fpSize = 0x02;       // "Width", "Height"
constexpr uint8_t fpWidth = 0x04;
constexpr uint8_t fpHeight = 0x08;
constexpr uint8_t fpVisible = 0x10;
constexpr uint8_t fpDockParent = 0x40; // "Parent": the dock site, empty when floating
constexpr uint8_t fpFormParent = 0x80; // "Parent": the parent control, or "Desktop"

void ReadFormPlacement(TPlacedControl& Control, TQuickRegIniFile& IniFile, const std::string& Section);
void WriteFormPlacement(TPlacedControl& Control, TQuickRegIniFile& IniFile, const std::string& Section, uint8_t Flags);

// The control kinds whose values are kept, tried in this order.
class TValueSelector {
public:
    virtual ~TValueSelector() = default;
    virtual int32_t GetValue() const = 0;
    virtual void UpdateValue(int32_t NewValue, bool Change) = 0;
    virtual void Reset() = 0;
};
class TValuePanel {
public:
    virtual ~TValuePanel() = default;
    virtual bool GetCollapsed() const = 0;
    virtual void SetCollapsed(bool Value) = 0;
};
class TValueScroller {
public:
    virtual ~TValueScroller() = default;
    virtual int32_t GetPositionI() const = 0;
    virtual void UpdatePositionSmoothed(double NewPosition, bool Change) = 0; // flags: nbpSmoothed only
};
class TValueTrackSlider {
public:
    virtual ~TValueTrackSlider() = default;
    virtual int32_t GetValue() const = 0;
    virtual void SetValue(int32_t NewValue) = 0;
};
class TValueCheckBox {
public:
    virtual ~TValueCheckBox() = default;
    virtual bool GetChecked() const = 0;
    virtual void SetChecked(bool Value) = 0;
};

class TValueControl {
public:
    virtual ~TValueControl() = default;
    virtual std::u16string GetName() const = 0;
    virtual TValueSelector* AsSelector() { return nullptr; }
    virtual TValuePanel* AsPanel() { return nullptr; }
    virtual TValueScroller* AsScroller() { return nullptr; }
    virtual TValueTrackSlider* AsTrackSlider() { return nullptr; }
    virtual TValueCheckBox* AsCheckBox() { return nullptr; }
};

// One integer entry per control, under its name. Reading leaves a control without an entry as
// it is; writing stops at the first control of none of the kinds.
void ControlsFromToReg(std::span<TValueControl* const> Controls, TQuickRegIniFile& IniFile, const std::string& Section,
                       bool ToReg);
void ResetSelectors(std::span<TValueControl* const> Controls);

// Names and variables side by side; reading takes each variable's value as its default.
void IntegersFromToReg(std::span<const std::u16string> Names, std::span<int32_t* const> Values,
                       TQuickRegIniFile& IniFile, const std::string& Section, bool ToReg);
void BoolsFromToReg(std::span<const std::u16string> Names, std::span<bool* const> Values, TQuickRegIniFile& IniFile,
                    const std::string& Section, bool ToReg);
void StringsFromToReg(std::span<const std::u16string> Names, std::span<std::u16string* const> Values,
                      TQuickRegIniFile& IniFile, const std::string& Section, bool ToReg);
// A remembered file name: read back only when that file still exists.
void StringFromToReg(const std::u16string& Name, std::u16string& Variable, TQuickRegIniFile& IniFile,
                     const std::string& Section, bool ToReg);
