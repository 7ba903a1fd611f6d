#pragma once
// The GUI settings that all of the maker's programs share, under one key of the current user:
// scaling of each group of windows, input device, animation level and smoothing.
#include <cstdint>
#include <functional>
#include <string>

extern const std::u16string SharedGUISettingsKey; // "Software\Quorvane\Shared\General"

// The scaling values as read; below 96 means automatic.
struct TPPISettings {
    int32_t Main = 0;
    int32_t Popups = 0;
    int32_t Toolbars = 0;
    int32_t Cursors = 0;
    int32_t Rounded = 0;
    int32_t TruePPI = 0;
};
extern TPPISettings PPISettings;

// 0 mouse, 1 pen or tablet, 2 touch.
extern int32_t InputDeviceType;
// The touch engine's part of a change of the input device type, once it is there; bit 0 of
// Flags keeps the cursors as they are.
extern std::function<void(int32_t Value, int32_t Flags)> InputDeviceTypeHook;
void SetInputDeviceType(int32_t Value, int32_t Flags);

// Reads the key (missing or unreadable values take their defaults) and applies the scaling.
void ReadSharedGUISettings();
