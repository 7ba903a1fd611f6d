#pragma once
// Keeps the calling thread's floating-point control words (x87 and SSE) across a scope: a
// library's initialisers and a plugin's constructor may change them.
#include <cfenv>

class TKeepFloatState {
public:
    TKeepFloatState() { std::fegetenv(&FSaved); }
    ~TKeepFloatState() { std::fesetenv(&FSaved); }
    TKeepFloatState(const TKeepFloatState&) = delete;
    TKeepFloatState& operator=(const TKeepFloatState&) = delete;

private:
    std::fenv_t FSaved;
};
