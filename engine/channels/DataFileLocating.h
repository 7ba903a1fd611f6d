#pragma once
// Stored sample and preset names: packing them with path aliases and environment variables so
// that projects move between machines, and finding the file again where it may have moved to.
// Names keep their Windows form ("\" and "%VAR%"); the file system sees "/" and any letter case.
#include <string>
#include <utility>
#include <vector>

// What the search shows and asks of the GUI; the defaults show nothing and never stop.
class TLocateLinks {
public:
    virtual ~TLocateLinks() = default;
    virtual void ShowSearchProgress(const std::u16string& /*Text*/) {}
    virtual void StepSearchProgress() {}
    // Clears the hint bar.
    virtual void EndSearchProgress() {}
    // Escape newly pressed, the browser-stop key held or the hint bar's abort clicked.
    virtual bool SearchStopRequested() { return false; }
    virtual void DebugLog(const std::u16string& /*Line*/) {}
};

struct TPathAlias {
    std::u16string Alias;
    std::u16string Folder; // upper case
};

// The state every lookup shares (GUI thread only).
struct TDataFilePaths {
    std::vector<TPathAlias> Aliases;
    std::u16string LastFolder;                       // where the last lookup found its file
    std::vector<std::u16string> ExtraSearchFolders;  // of the settings window, in list order
    std::u16string ProjectFolder, ProjectDataFolder; // empty when not set
    TLocateLinks* Links = nullptr;
};

extern TDataFilePaths DataFilePaths;

// Start-up: "VelvonaData" for the program's "Data\" folder and, when the registry names one,
// "QVSharedData" for the maker's shared data folder; each also becomes an environment variable.
void InitPathAliases();
void AddPathAlias(const std::u16string& Alias, const std::u16string& Folder);

// "%NAME%" replaced by the environment variable NAME; unknown names stay as written.
std::u16string ExpandEnvVars(const std::u16string& Name);
// Steps before any file test: "\rel" is below the program's "Data\" folder ("\\server\..."
// stays), then variables are expanded.
std::u16string ExpandDataFileName(const std::u16string& FileName);
std::u16string PackFilePath(const std::u16string& FileName);
// Where the file is now. When it is nowhere: with extra search folders set, empty; without,
// the last name tried, which does not exist.
std::u16string LocateDataFile(const std::u16string& FileName);
// One step of a folder search; true when the user asked to stop.
bool LocateSearchStep();
bool IsBrowserSearchAborted();

// The program folder + "Data\System\" + Name.
std::u16string GetSystemDataPath(const std::u16string& Name);
