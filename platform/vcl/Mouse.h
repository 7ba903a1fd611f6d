#pragma once
// The mouse's system settings the controls read. The desktop has no wheel setting to read, so
// the lines a wheel notch scrolls are the usual three.
#include <cstdint>

struct TMouse {
    int32_t WheelScrollLines = 3;
};

inline TMouse Mouse;
