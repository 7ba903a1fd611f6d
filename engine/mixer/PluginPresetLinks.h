#pragma once
// What presets, hybrid loads, spare states and the plugin database call of parts built elsewhere
// (the state writer and reader, the channel-state loader, the settings, the editor window, the
// browser, the animation clock, the content downloader). The defaults suit a headless engine:
// nothing loads or saves, nothing is shown.
#include <cstdint>
#include <string>
#include <vector>

class TExPlugin;
class TDSPPlugin;

// A folder of the browser tree below the plugin database, as the browser shows it.
struct TBrowserFolder {
    std::u16string Path;  // with a trailing "/"
    std::u16string Name;
    bool Visible = false, Expanded = false, Focused = false;
    std::vector<TBrowserFolder> Children;
};

// Set while a plugin picker opened for the modular host plugin is open and while its choice
// runs: presets may then load into that plugin.
extern bool PickerWirrowizing;

class TPluginPresetLinks {
public:
    virtual ~TPluginPresetLinks() = default;

    // The plugin-state stream of a file: the reader's and writer's results (0 success, 5 a file of
    // another format, whose format LastStateFormat then holds).
    virtual int32_t LoadPluginState(TExPlugin&, const std::u16string& /*FileName*/) { return 2; }
    virtual int32_t SavePluginState(TExPlugin&, const std::u16string& /*FileName*/) { return 3; }
    // A state file of another format goes to the plugin-state loader.
    virtual void HandOnStateFile(TExPlugin&, const std::u16string& /*FileName*/, int32_t /*Format*/) {}

    // The event-value service for hybrid loads, and the seed of their random mix.
    virtual int32_t EventValue(int32_t ID, int32_t Value, int32_t Flags);
    virtual uint32_t HybridizeSeed();

    // The settings option that names channels after their presets.
    virtual bool AdjustChannelNames() { return false; }
    // The overflow count of the shared animation clock.
    virtual void ResetAnimationOverflow() {}
    // The editor window's preset buttons: shown or hidden, the caption laid out around them.
    virtual void ShowPresetButtons(TDSPPlugin&, bool /*Visible*/) {}
    // While set, the plugin's requests to recolour its channel are ignored.
    virtual void IgnoreRecolorRequests(bool) {}
    // The wirrowizing switch of the plugin picker and the state loader, and the Shift key.
    virtual bool WirrowizingSwitch() { return false; }
    virtual bool ShiftHeld() { return false; }

    // The browser.
    virtual void ShowBrowser() {}
    virtual bool BrowserOnAutomaticState() { return false; }
    virtual void SetBrowserState(int32_t) {}
    virtual void ShowPluginDatabaseState() {}
    // Fills Folder with the tree below Path; false when the tree does not show Path.
    virtual bool LocateBrowserFolder(const std::u16string& /*Path*/, TBrowserFolder& /*Folder*/) { return false; }
    virtual void BrowserJumpTo(const std::u16string&) {}
    virtual void RereadBrowser() {}

    // The content-download window, owned by the main window; Mode ContentModeRelated shows
    // what relates to the identifier.
    virtual void ShowRelatedContent(const std::u16string& /*UID*/, int32_t /*Mode*/) {}
};

inline constexpr int32_t ContentModeRelated = 2;

TPluginPresetLinks& DefaultPluginPresetLinks();
