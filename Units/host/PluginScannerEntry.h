#pragma once
// The engine's one plugin scanner and what the engine asks of it: made during the main
// window's set-up, freed when the library unloads. The engine scans fast, on the GUI thread;
// a verifying scan goes to the plugin manager program.
#include <memory>
#include <string>

#include "Units/host/PluginScanner.h"

extern std::unique_ptr<TPluginScanner> PluginScanner;

// Makes the scanner when there is none and sets its program folder; with ScanIfMissing it then
// scans when there is no installed database yet.
void InitPluginScanner(const std::u16string& ProgramFolder, bool ScanIfMissing);
// A fast scan (0x184) when the installed database folder does not exist.
void ScanPluginsIfNoDatabase();
// Scan with soVerify added or removed by Verify.
void StartPluginScan(bool Verify, TScanOptions Options);
// Starts the plugin manager program for a deep scan; nothing without a scanner or the program.
void RunRackwise();
