#pragma once
// The processor features the engine's start-up checks, read once with CPUID; tests put in the
// sets of older processors.
#include <optional>

struct TCPUFeatures {
    bool CMov = false;
    bool MMX = false;
    bool SSE = false;
    bool SSE2 = false;
};

const TCPUFeatures& CPUFeatures();
// Replaces what CPUFeatures answers; nullopt goes back to the processor's own.
void SetCPUFeatures(std::optional<TCPUFeatures> Features);
