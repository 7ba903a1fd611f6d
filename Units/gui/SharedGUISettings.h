#pragma once
// The GUI settings that all of the maker's programs share, under one key of the current user:
// scaling of each group of windows, input device, animation level and smoothing, hints.
#include <cstdint>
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
// "Show hints": off, the hint bar no longer shows or repaints.
extern bool SharedShowHints;

// Reads the key (missing or unreadable values take their defaults) and applies the scaling.
void ReadSharedGUISettings();
