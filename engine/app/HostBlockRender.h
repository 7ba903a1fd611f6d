#pragma once
// Audio rendered on the host's demand, block by block, into the host's 32-bit float buffers:
// one interleaved buffer per stereo output, or two (left, right) per output. The host's audio
// thread calls start, render (one or more times) and end; the mixer lock is held from start to
// end. Nothing here allocates or waits on the GUI thread.
#include <cstdint>

class TEngineObjects;

// Flags bit 0 of the block's start: SysTime (nanoseconds) is the block's time.
constexpr int32_t HostBlockTimed = 1;

// Buffers: the host's array of buffer pointers. Outputs no track writes are silenced, and with
// the plugin output closed the first HostOutputCount outputs.
void StartHostBlock(TEngineObjects& E, float* const* Buffers, double SysTime, int32_t Length, int32_t Flags);
// At most one mix buffer; nothing with the plugin output closed.
void RenderHostBlock(TEngineObjects& E, int32_t Length);
void EndHostBlock(TEngineObjects& E);
