#pragma once
// How parameter 0 of the VST2 fault plugin picks its processing fault, shared with its tests.
#include <cmath>

enum TProcessFault { FaultNone = 0, FaultCrash = 1, FaultHang = 2, FaultSleep = 3, FaultThrow = 4 };

// Parameter 0 as a fault: its value × 10, rounded (0.1 crashes, 0.2 hangs, 0.3 sleeps, 0.4 throws).
inline TProcessFault FaultOf(float Param) { return TProcessFault(std::lround(Param * 10.0f)); }
inline float FaultParam(TProcessFault F) { return float(F) / 10.0f; }
