#pragma once
// The verifying VST2 probe in the calling process: the library is loaded, asked for its kind,
// vendor, category and shell contents through the scan host, and unloaded. The probe program
// runs it; a plugin that crashes or hangs takes the calling process with it.
#include "Units/host/PluginProbes.h"

bool ProbeVST2File(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog);
