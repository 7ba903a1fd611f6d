#pragma once
// The DSP library's vector renderer: the canvas interface of the bitmaps on the AGG core.
#include "platform/dsp_ipp/Agg2DCanvas.h"

// A new canvas, attached to nothing; free it with DestroyObject.
extern "C" TAgg2D* AggCreateInstance();
