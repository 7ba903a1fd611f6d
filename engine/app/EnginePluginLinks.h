#pragma once
// The plugin slots' links: voices, the mix routine's generator jobs, the mixer's threading map,
// the channels event IDs name, the plugin files projects name, the rename dialog and the plugin
// windows. Browser, menus and the other dialogs keep the headless defaults until their windows
// exist.
#include "engine/app/EnginePluginFormLinks.h"
#include "engine/mixer/PluginLinks.h"

class TEngineObjects;

class TEnginePluginLinks : public TPluginLinks {
public:
    explicit TEnginePluginLinks(TEngineObjects& E) : FormLinks(E), E(E) {}
    void KillPluginVoices(TChanPlugin* Plugin) override;
    void RebuildThreadedGenIndex() override;
    // The internal links from the closed source's ids.
    void RemoveControllerLinks(int32_t FirstID, int32_t LastID) override;
    void RebuildMixerThreadingMap() override;
    int32_t ChannelCount() override;
    // To the mixer window, while one is shown.
    void RefreshSlotButtons(int32_t Track, int32_t Index) override;
    TChanPlugin* Channel(int32_t Index) override;
    // Through the engine's plugin scanner, which remembers where the last plugin was found.
    std::string LocatePluginFile(const std::string& Reference, bool Is64Bit, int32_t PlugClass) override;
    bool RenameDialog(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                      int32_t& IconIndex, const std::u16string& PresetsFile, int32_t Options) override;
    // The plugin windows, and the plugin whose window has the focus.
    std::unique_ptr<TPluginEditorWindow> CreateEditorWindow(TDSPPlugin* Plugin) override;
    TDSPPlugin* FocusedEditorPlugin() override { return FormLinks.FocusedPlugin; }
    void WorkAreaOrigin(int32_t& Left, int32_t& Top) override;

    TEnginePluginFormLinks FormLinks;

private:
    TEngineObjects& E;
};
