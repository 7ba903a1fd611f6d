#pragma once
// The user's plugin scan: Mode 1 (and 0) the engine's fast scan, run here with the busy cursor;
// 2 the verified scan, which the plugin manager program runs. Both end with a note on where the
// plugins are and how to keep the database. GUI thread.
#include <cstdint>

void ScanPlugins(int32_t Mode);
