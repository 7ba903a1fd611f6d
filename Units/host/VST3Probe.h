#pragma once
// The verifying VST3 probe in the calling process: the bundle's library is loaded, its factory's
// audio classes listed, and the library unloaded. The probe program runs it.
#include "Units/host/PluginProbes.h"

bool ProbeVST3File(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog);
