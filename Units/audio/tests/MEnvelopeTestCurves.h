#pragma once
// Small curves and state bytes for the multi-point envelope tests.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Units/audio/MEnvelope.h"
#include "platform/vcl/Classes.h"

struct TPointDef {
    float Delta, Level, Tension = 0;
    uint8_t Mode = 0;
    uint8_t ArpBreak = 0;
};

// Replaces the points of Env (no Update).
void SetPoints(TCustomMEnvelope& Env, std::initializer_list<TPointDef> Defs);

// Replaces the points of Env by straight segments through (time, level) pairs, then Update.
void SetTimedPoints(TCustomMEnvelope& Env, std::initializer_list<std::pair<double, float>> Pts);

// The state a curve (or anything with SaveRestoreState) writes, and reading one back.
template <typename T>
std::vector<uint8_t> SaveBytes(T& Obj)
{
    TMemoryStream S;
    Obj.SaveRestoreState(S, true);
    const auto* P = static_cast<const uint8_t*>(S.Memory());
    return {P, P + S.GetSize()};
}

template <typename T>
void LoadBytes(T& Obj, const std::vector<uint8_t>& Bytes)
{
    TReadMemoryStream S(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    Obj.SaveRestoreState(S, false);
}
