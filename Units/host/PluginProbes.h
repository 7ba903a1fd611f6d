#pragma once
// The probes the plugin scanner asks what a VST2 file or a VST3 bundle holds. A fast probe loads
// nothing and answers one unverified result from the file alone; a verifying one loads the file
// in the probe program, so that a plugin that crashes or hangs costs one failed result, never
// the scanner.
#include <functional>
#include <string>
#include <vector>

#include "Units/host/PluginScanOptions.h"
#include "Units/host/PluginScanResult.h"

using TProbeLogEvent = std::function<void(const std::u16string& Text)>;

// What every probe's log line starts with.
inline constexpr char16_t ProbeExceptionPrefix[] = u"EXCEPTION (ScanPlugin_VST): ";

// Inside a probe's catch block: logs what escaped it, its text or that it was unknown.
void LogProbeException(const TProbeLogEvent& OnLog);

// Whether the file's ELF bitness is the process's: only such a file is loaded.
bool IsProcessBitness(int32_t ELFBits);

// True when at least one result was added. ProgramFolder (with its trailing "/") holds the probe
// program, which a verifying probe runs.
bool ScanPlugin_VST(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, TScanOptions Options,
                    const std::u16string& ProgramFolder, const TProbeLogEvent& OnLog = {});
// The same for a VST3 bundle folder (or its library).
bool ScanPlugin_VST3(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, TScanOptions Options,
                     const std::u16string& ProgramFolder, const TProbeLogEvent& OnLog = {});
