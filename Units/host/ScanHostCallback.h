#pragma once
// The host a VST2 plugin sees while it is probed: it keeps no state and asks nothing back.
#include <cstdint>

#include "platform/vst/VST2Intf.h"

extern "C" intptr_t ScanHostCallback(AEffect* Effect, int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt);
