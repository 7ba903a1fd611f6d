#pragma once
// Small curves for the multi-point envelope tests.
#include <initializer_list>

#include "Units/audio/MEnvelope.h"

struct TPointDef {
    float Delta, Level, Tension = 0;
    uint8_t Mode = 0;
    uint8_t ArpBreak = 0;
};

// Replaces the points of Env (no Update).
void SetPoints(TCustomMEnvelope& Env, std::initializer_list<TPointDef> Defs);
