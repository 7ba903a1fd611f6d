#pragma once
// After the scan passes one plugin often stands in the result list several times: as a 32-bit
// and a 64-bit file, or as its VST2 and VST3 forms. Combining merges those into one result that
// holds every file; making names unique keeps two plugins that call themselves alike apart.
#include <vector>

#include "Units/host/PluginScanOptions.h"
#include "Units/host/PluginScanResult.h"

// Merges later results into earlier ones, in list order; merged results leave the list.
void CombineScanResults(std::vector<TPluginScanResult>& Results, TScanOptions Options);
// VST and VST3 results of one kind and name both take their file names instead.
void MakeDisplayNamesUnique(std::vector<TPluginScanResult>& Results);
