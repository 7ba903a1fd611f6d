#pragma once
// What a plugin window asks of the rest of the program: the main window's keys and menus, the
// channel rack and the mixer, the browser and the news panel, the channels' samples and the
// engine's options. The defaults do nothing (a window on its own, in tests). GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

class TDSPPlugin;
class TPublicChannel;

class TPluginFormLinks {
public:
    virtual ~TPluginFormLinks() = default;
    // The main window's key handlers, which a window without a parent passes its keys to first;
    // a handled key comes back as 0.
    virtual void MainKeyDown(uint16_t& /*Key*/, TShiftState /*Shift*/) {}
    virtual void MainKeyUp(uint16_t& /*Key*/, TShiftState /*Shift*/) {}
    // The channel played in step with the song.
    virtual void PreviewChannel(TPublicChannel& /*Channel*/) {}
    // The channel Step places from Channel in the channel rack, cyclic, selected alone with its
    // window in front.
    virtual void SelectNextChannel(TPublicChannel& /*Channel*/, int32_t /*Step*/) {}
    // The slot's mixer track made current, and the plugin Step places from the slot on the
    // current track focused.
    virtual void FocusNextTrackPlugin(TDSPPlugin& /*Slot*/, int32_t /*Step*/) {}
    // A channel selected alone (its target track current when routed), an effect slot's track
    // current.
    virtual void SelectMixerTrack(TDSPPlugin& /*Slot*/) {}
    // The engine's options: a focused plugin selects its mixer track; a window docked into its
    // parent keeps its position.
    virtual bool SelectTrackOnFocus() { return false; }
    virtual bool DockedWindowsStay() { return false; }
    // The main window's plugin menu at a screen point; the same menu opened at its preset chooser.
    virtual void PopupPluginMenu(TDSPPlugin& /*Slot*/, TPoint /*Screen*/) {}
    virtual void PopupPluginPresetMenu(TDSPPlugin& /*Slot*/, TPoint /*Screen*/) {}
    // The browser shows its automatic state (it follows the focused plugin's presets).
    virtual bool BrowserFollowsPlugins() { return false; }
    // The main window's news panel shows the plugin of this identifier (empty: none).
    virtual void SetNewsPanelPlugin(const std::u16string& /*UID*/) {}
    // A file loaded as the channel's sample with the loading flags.
    virtual void LoadChannelSample(TPublicChannel& /*Channel*/, const std::u16string& /*FileName*/, uint32_t /*Flags*/) {}
    // Reads the channel's file again with the sample's loading options.
    virtual void ReloadChannelSample(TPublicChannel& /*Channel*/) {}
    // A note of the window's keyboard played on the channel as a keyboard note: a velocity above
    // 0 starts it, else it ends with release -Velocity.
    virtual void PlayKeyboardNote(TPublicChannel& /*Channel*/, int32_t /*Note*/, int32_t /*Velocity*/) {}
    // Whether FileName is the channel's sample file already.
    virtual bool IsChannelSample(TPublicChannel& /*Channel*/, const std::u16string& /*FileName*/) { return false; }
    // The sample sheet's scope: the channel's sample previewed while the button is down, note
    // 60 let go after a drag out of it, the channel's open voices released; the plugin menu at
    // its sample sub-menu.
    virtual void PreviewChannelSample(TPublicChannel& /*Channel*/) {}
    virtual void StopChannelSamplePreview(TPublicChannel& /*Channel*/) {}
    virtual void ReleaseChannelNote(TPublicChannel& /*Channel*/, int32_t /*Note*/) {}
    virtual void ReleaseChannelVoices(TPublicChannel& /*Channel*/) {}
    virtual void PopupPluginSampleMenu(TDSPPlugin& /*Slot*/, TPoint /*Screen*/) {}
    // The sample sheet's file line: the browser's most recent file and its jump to a file
    // (adding the folder when needed), the recently used samples, the open-sample dialog.
    virtual void SetRecentBrowserFile(const std::u16string& /*FileName*/) {}
    virtual void FindInBrowser(const std::u16string& /*FileName*/) {}
    virtual std::vector<std::u16string> RecentSamples() { return {}; }
    virtual void OpenSampleDialog(TPublicChannel& /*Channel*/) {}
    // The work area that windows with a parent live in; nullptr: none.
    virtual TWinControl* WorkArea() { return nullptr; }

    // The channel controls: the mixer's current track, the mixer shown at a track, the main
    // window's command that routes the channel to a free track, its plugin menu at the
    // articulator tools, an undo step of the channel's settings named after a control's hint,
    // and the project's changed state (0 saved).
    virtual void SetCurrentMixerTrack(int32_t /*Track*/) {}
    virtual void ShowMixerAtTrack(int32_t /*Track*/) {}
    virtual void AssignFreeMixerTrack(TPublicChannel& /*Channel*/) {}
    virtual void PopupArticulatorTools(TPublicChannel& /*Channel*/, TPoint /*Screen*/) {}
    virtual void SaveChannelUndo(TPublicChannel& /*Channel*/, const std::u16string& /*Hint*/) {}
    virtual int32_t ProjectChanged() { return 0; }
    virtual void SetProjectChanged(int32_t /*Value*/) {}

    // The plugin whose window has the focus; the windows keep it.
    TDSPPlugin* FocusedPlugin = nullptr;
};
