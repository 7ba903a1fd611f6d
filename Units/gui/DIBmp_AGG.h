#pragma once
// The vector canvas of a bitmap: bitmaps create one on first use (TDIB::Agg2D) through the
// factory that the DSP library exports.
#include "platform/dsp_ipp/Agg2DCanvas.h"

// The factory bound by LoadAggRenderer, or none. (The DSP library's export has the name
// "AggCreateInstance", so the pointer has another.)
extern TAggCreateInstance AggFactory;

// Looks the factory up in the DSP library; none when the library or its export is missing.
void LoadAggRenderer();

