#pragma once
// A song position as the editors' rulers and the hints write it: bar, step (or beat) and tick.
#include <cstdint>
#include <string>

class TSongState;

// "bar:step:tick", the step and tick zero-padded to their digit counts; unless Raw, bar and
// step count from 1.
std::u16string FormatSongPosBST(const TSongState& Song, int32_t Time, int32_t BarLength, bool Raw);
