#pragma once
// What the plugin slots call of parts built elsewhere (voices, event storage, controller
// links, the browser, the main window's menus and cursor, the mixer window, the mix routine,
// the plugin locator, the editor windows, message boxes with extra buttons, the web browser).
// The defaults do nothing, or the least that keeps a headless engine working.
#include "engine/mixer/PluginEditorWindow.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChanPlugin;
class TDSPPlugin;

class TPluginLinks {
public:
    virtual ~TPluginLinks() = default;
    virtual void KillPluginVoices(TChanPlugin*) {}
    virtual void DeleteEventIDsEverywhere(int32_t /*FirstID*/, int32_t /*LastID*/) {}
    virtual void RemoveControllerLinks(int32_t /*FirstID*/, int32_t /*LastID*/) {}
    virtual void RefreshBrowserProjectBranch() {}
    // When the browser's current-project branch is open: in its effects (or generators) the
    // plugin's node PluginNodeID, if expanded, has its child ParamNodeID focused and shown.
    virtual void FocusPluginParamInBrowser(bool /*Effect*/, int32_t /*PluginNodeID*/, int32_t /*ParamNodeID*/) {}
    virtual void RebuildViewMenuPluginList() {}
    virtual void SetBusyCursor(bool) {}
    virtual void ShowHint(const std::u16string&) {}
    // The mix routine's index of threaded generators; called under the mixer lock.
    virtual void RebuildThreadedGenIndex() {}
    virtual void RebuildMixerThreadingMap() {}
    virtual void MixerPluginsChanged() {}
    virtual void RefreshMixer() {}
    virtual void RefreshSlotButtons(int32_t /*Track*/, int32_t /*Index*/) {}
    // The channels a channel event ID may name.
    virtual int32_t ChannelCount() { return 0; }
    virtual TChanPlugin* Channel(int32_t) { return nullptr; }
    // Full path of a VST or VST3 plugin file from its name; empty when not found.
    virtual std::string LocatePluginFile(const std::string& /*Name*/, bool /*Flag*/, int32_t /*PlugClass*/) { return {}; }
    // The plugin whose editor window has the focus; nullptr when the focus is elsewhere.
    virtual TDSPPlugin* FocusedEditorPlugin() { return nullptr; }
    // The rename dialog at a screen point: name, colour and icon, with the name presets of
    // PresetsFile; false when cancelled.
    virtual bool RenameDialog(int32_t /*X*/, int32_t /*Y*/, const std::u16string& /*Caption*/, std::u16string& /*Name*/,
                              int32_t& /*Color*/, int32_t& /*IconIndex*/, const std::u16string& /*PresetsFile*/,
                              int32_t /*Options*/)
    {
        return false;
    }
    // nullptr: no editor windows (a headless engine).
    virtual std::unique_ptr<TPluginEditorWindow> CreateEditorWindow(TDSPPlugin*) { return nullptr; }
    // The main window's work area: its client origin on the screen.
    virtual void WorkAreaOrigin(int32_t& Left, int32_t& Top) { Left = Top = 0; }
    // A warning box with extra buttons; the result is the index of the extra button chosen, or
    // -1 for the box's own button. The default shows the text and chooses none.
    virtual int32_t WarningWithButtons(const std::u16string& Text, const std::vector<std::u16string>& Buttons);
    virtual void OpenWebPage(const std::u16string& URL);
    // Help: a topic of the main help file, and a file opened with the desktop's program.
    virtual void DisplayHelpTopic(const std::u16string&) {}
    virtual void OpenFileMaximized(const std::u16string& FileName);
};
