#pragma once
// How many times the program started before this run ("Run counter" of the section "General"):
// 0 on the very first start. GUI thread.
#include <cstdint>

class TQuickRegIniFile;

extern int32_t RunCounter;

// Reads the count as it was before this start, and stores this start in it.
void CountThisRun(TQuickRegIniFile& Settings);
