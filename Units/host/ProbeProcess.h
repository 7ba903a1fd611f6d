#pragma once
// Running one verifying probe in the probe program, a process of its own: the scanner survives a
// plugin that crashes, hangs or answers nonsense, and gets one failed result for it instead.
#include <cstdint>

#include "Units/host/PluginProbes.h"

enum TProbeFormat { pfVST2, pfVST3 };

// How long the probe program may take for one file before it is killed; 10 s unless set.
void SetProbeTimeLimit(int32_t Seconds);
int32_t ProbeTimeLimit();

// Where the probe program lies in the program folder.
std::u16string ProbeProgramPath(const std::u16string& ProgramFolder);

// The probe's own answer; a child that dies, overruns its time or answers what cannot be read
// adds one result flagged srfError, logs why, and answers false.
bool RunProbeProgram(const std::u16string& ProgramPath, TProbeFormat Format, const std::u16string& FileName,
                     std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog);
