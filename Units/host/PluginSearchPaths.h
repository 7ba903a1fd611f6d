#pragma once
// The folders in which plugin scans and lookups look, each tagged with the plugin class it holds:
// the program's own folders and the usual Linux plugin folders by default, overlaid with the
// user's list in the shared registry key (which the plugin manager writes; we only read it).
// Classes are stored normalised: VST effects and generators share class 0, VST3 ones class 7.
// Stored paths use "/" and end in "/"; lookups ignore letter case and either separator.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/base/RegSettings.h"
#include "platform/win/WinTypes.h"

// 0 and 4 give 0, 7 and 8 give 7; every other class stays.
int32_t NormalizedSearchPathClass(int32_t PlugClass);

struct TPluginSearchPath {
    std::u16string Path;
    int32_t PlugClass = -1;
    bool IsCustom = true;  // the user added it; default folders are not custom
    bool IsEnabled = true; // the user's tick: disabled folders are skipped by scans and lookups

    static TPluginSearchPath Create(const std::u16string& APath, int32_t AClass);
    void SetPath(const std::u16string& Value);
    void SetClass(int32_t Value);
};

// The user's list: HKEY_CURRENT_USER "Software\Quorvane\Shared\Plugin search paths", record
// list "List" with "path", "plugclass", "selected" and "custom".
class TPluginSearchPathSettings : public TRegSettings {
public:
    TPluginSearchPathSettings();
    const std::string ListName;
protected:
    TPluginSearchPathSettings(const std::string& Key, const std::string& AListName);
};

// The plugin scanner's former key, read only when the new one lists nothing. Its list is read
// under "Search paths", the name the old program wrote it under.
class TOldPluginSearchPathSettings : public TPluginSearchPathSettings {
public:
    TOldPluginSearchPathSettings();
};

class TPluginSearchPathList {
public:
    void SetVNPath(const std::u16string& Folder);
    const std::u16string& VNPath() const { return FVNPath; }

    // The VST folder the system's registry names (View 0: the 32-bit view, 1: the 64-bit one),
    // when it exists; else empty.
    static std::u16string GetRegistryVSTPath(int32_t View);

    void FindDefaultPaths();
    void LoadFromSystem();

    int32_t Add(const TPluginSearchPath& Item);
    void Remove(int32_t PlugClass, const std::u16string& Path);
    void Clear(int32_t PlugClass);
    int32_t IndexOf(int32_t PlugClass, const std::u16string& Path) const;
    int32_t FirstIndexOfClass(int32_t PlugClass) const;
    TPluginSearchPath GetItems(int32_t Index) const { return FItems.at(size_t(Index)); }
    int32_t GetCount() const { return int32_t(FItems.size()); }

    // Where the system's plugin folders (/usr/lib/vst and the like) are looked for: "/" but in
    // tests.
    std::u16string SystemRoot = u"/";

private:
    std::vector<TPluginSearchPath> FItems;
    std::u16string FVNPath;

    void AddDefault(const std::u16string& Folder, int32_t PlugClass);
    void AddNativeDefaults();
    void AddVSTDefaults();
    void AddVST3Defaults();
    void AddFoldersOfVariable(const char* Name, int32_t PlugClass);
    void AddSystemFolders(const std::vector<const char16_t*>& InHome, const std::vector<const char16_t*>& InRoot,
                          int32_t PlugClass);
};

// Scans and lookups call this first: the list reloads from the registry at most once every
// ReloadIntervalMs by Clock (the multimedia clock), and always on the first call.
class TPluginSearchPathReload {
public:
    static constexpr DWORD ReloadIntervalMs = 10000;
    explicit TPluginSearchPathReload(TPluginSearchPathList& List, std::function<DWORD()> Clock = {});
    bool ReloadIfDue(); // true when it reloaded

private:
    TPluginSearchPathList& FList;
    std::function<DWORD()> FClock;
    bool FReloaded = false;
    DWORD FLastReload = 0;
};
