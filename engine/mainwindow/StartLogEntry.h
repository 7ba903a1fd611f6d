#pragma once
// The debug log's entry for a start: the time, the processor's features, the input device, the
// display scaling and the session's temporary folder, one line each ("\r" between them).
#include <cstdint>
#include <string>

struct TStartLogFacts {
    std::string Time;
    int32_t PointerBits = 64;
    bool Has3DNow = false, SSE = false, SSE2 = false, SSE3 = false, SSSE3 = false, AVX = false;
    int32_t InputDeviceType = 0; // 2: a touch screen
    int32_t MaxContacts = 0;
    double Scaling = 1;
    int32_t ScreenPPI = 96;
    std::string TempFolder;
};

// The facts of this process now: its processor, input device, main scaling and folders.
TStartLogFacts CurrentStartLogFacts();
std::string StartLogEntry(const TStartLogFacts& Facts);
