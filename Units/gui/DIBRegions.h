#pragma once
// A rectangle as the image primitives take its size.
#include "platform/dsp_ipp/ippi.h"
#include "platform/win/WinTypes.h"

inline IppiSize SizeOf(const TRect& R) { return {R.Right - R.Left, R.Bottom - R.Top}; }
