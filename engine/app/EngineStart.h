#pragma once
// The engine's start: CreateBrivoInstance's checks and steps, and the state they leave for the
// life of the instance. GUI thread only (the thread that loaded the library).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/BrivoIntf.h"

class TEngineObjects;
class TQuickRegIniFile;

extern bool Hosted;
extern bool PluginMode;
extern int32_t EngineInstanceCount;
extern TEngineHostRecord* EngineHost;
extern bool StartupDone;
extern TQuickRegIniFile* AppSettingsFile;
extern std::u16string WindowsSection, DevicesSection;
// The program's data paths, built on ProgramFolder.
extern std::u16string DefaultSkinFolder, NewsFile, VersionsFile, HelpFolder, HelpFile, MappingFolder;
// Private to this run, removed at shut-down; ZipFolder lies inside it.
extern std::u16string RunTempFolder, RunZipFolder;
extern uint32_t StartTime; // multimedia milliseconds
// The engine's objects while an instance lives.
extern TEngineObjects* EngineObjects;

// The export's work (engine/library exports it as CreateBrivoInstance). Standalone it returns
// only when the program quits; a bad command line answers BrivoUsageError with the usage on
// stderr.
int32_t StartBrivoInstance(TEngineHostRecord* Host, TBrivoComInstance** Instance);
// 0, 1 or 3, as the export answers.
int32_t InitEngineInstance();
void InitProgramPaths();
// The skin's start sound through the preview channel; the hint it leaves is cleared.
void PlayStartSound();
