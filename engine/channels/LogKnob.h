#pragma once
// The time knobs' logarithmic scale: a time in 48ths of a step against the knob (1024 = one
// step), single precision as the knobs have always been computed.
#include <cstdint>

// A time of 48 per step to the knob; a time of 0 or less is 0.
int32_t TimeToLogKnob(int32_t Value);
// The knob to a time of 48 per step; a knob below the range counts as 0, and a time longer than
// any song stops at 2^30.
int32_t LogKnobToTime(int32_t Value);
// The knob in ticks at TicksPerStep.
int32_t LogKnobToTicks(int32_t Value, int32_t TicksPerStep);
