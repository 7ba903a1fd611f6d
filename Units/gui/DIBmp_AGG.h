#pragma once
// The vector canvas of a bitmap: bitmaps create one on first use (TDIB::Agg2D) through the
// factory that the DSP library exports.
#include "platform/dsp_ipp/Agg2DCanvas.h"

// The factory canvases are made with, or none. At first the DSP library's export (named
// "AggCreateInstance", so the pointer has another), looked up on the first call, which raises
// when the library or its export is missing.
extern TAggCreateInstance AggFactory;

