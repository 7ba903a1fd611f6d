#pragma once
// The application's "read sample tempo" setting: samples that take their tempo from a file
// beside them (slice grids, rendered presets, loops) take it as their sync flag. The settings
// window sets it; loaders on any thread read it.
#include <atomic>

extern std::atomic<bool> ReadSampleTempo;
