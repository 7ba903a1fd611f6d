#pragma once
// The velocity map: a curve from a key's velocity (0..1) to a level, with its output at the 129
// inputs 0/128 .. 128/128 kept in a table that every key press reads.
#include "Units/audio/MMap.h"

#include <array>

inline constexpr int32_t VelMapSteps = 128;

class TVelMap : public TMMap {
public:
    TVelMap();

    // A straight rising line from 0 to 1.
    void Default() override;
    void Update() override;
    bool IsDefault() const override;
    // The output for a 7-bit value, clamped to 0..128.
    float Lookup(int32_t Value) const;

    std::array<float, VelMapSteps + 1> MapT{};
};
