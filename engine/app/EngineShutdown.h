#pragma once
// The engine's end, when the host destroys the instance: everything that runs stopped, the
// forms destroyed, then the engine-wide objects freed. GUI thread only.

#include <atomic>

// Set for the rest of the shut-down: outside requests are refused from then on (a host's
// threads read it).
extern std::atomic<bool> ShuttingDown;

void ShutdownEngine();
// Audio and transport stopped, plugins and windows closed, the project cleared.
void CloseEverything();
void FreeEngineGlobals();
