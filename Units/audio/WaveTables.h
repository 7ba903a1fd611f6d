#pragma once
// The LFO wave tables: one cycle of 16384 values each, built once at start-up and then only read.
#include <cstdint>

constexpr int32_t WaveTableLength = 16384;
using TWaveT = float[WaveTableLength];
using PWaveT = const float*;

enum TWaveTableIndex { wtSine, wtTriangle, wtSquare, wtSaw, wtCustom, wtNoise, wtCount };

// The six tables in one block, in the order of TWaveTableIndex.
extern TWaveT WaveTables[wtCount];
// LFO shape knob 0..9 -> table.
extern const PWaveT LFOShapeTables[10];

// Runs at start-up; calling it again rebuilds the same tables.
void InitWaveTables();
