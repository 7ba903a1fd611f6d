#pragma once
// The engine's end, when the host destroys the instance: everything that runs stopped, the
// forms destroyed, then the engine-wide objects freed. GUI thread only.

// Set for the rest of the shut-down: outside requests are refused from then on.
extern bool ShuttingDown;

void ShutdownEngine();
// Audio and transport stopped, plugins and windows closed, the project cleared.
void CloseEverything();
void FreeEngineGlobals();
