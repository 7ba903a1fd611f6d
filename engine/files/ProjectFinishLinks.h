#pragma once
// What finishing a loaded project asks of the windows and layers built later: the settings
// window's selectors, the editor, channel rack, mixer and browser refreshes, the controllers,
// the transport and the search for missing files. The defaults do nothing, which suits a
// headless engine; the calls come in the order the finishing makes them.
#include <cstdint>
#include <string>
#include <vector>

class TPublicChannel;

class TProjectFinishLinks {
public:
    virtual ~TProjectFinishLinks() = default;

    // The settings window's time-signature selectors, and what follows them (the clip length
    // selector, the sheet change, the path labels).
    virtual void ShowTimeSignature(int32_t /*Numerator*/, int32_t /*StepsPerBeat*/) {}
    virtual void UpdateStepsShown() {}
    // The editor window: automation mode, playlist tracks, zoom and the after-edit step.
    virtual void RefreshEditor() {}
    virtual void CheckTimeMarkers() {}
    // The bass synth's parameters of files before 3.5.1.
    virtual void TranslateKV720(TPublicChannel& /*Channel*/) {}
    virtual void ValidateChannels() {}
    virtual void SortControllerLinks() {}
    // The channel rack: its range, the pattern selected again, a selected channel, its layout.
    virtual void ArrangeChannelRack() {}
    virtual void FitChannelRack() {}
    // The editor's panels repainted and the mixer window rebuilt.
    virtual void RepaintWindows() {}
    virtual void UpdateFXTrackDelays() {}
    virtual void UpdateOutputLatency() {}
    // State, values and mappings changed, to every controller.
    virtual void NotifyControllers() {}
    // The main window's pattern/song button, the play position back to the start and the
    // current song position applied again.
    virtual void ApplyPatternSongMode() {}
    virtual void ResetPlayPosition() {}
    virtual void RefreshProjectBrowser() {}
    virtual void SelectOnlyChannel(TPublicChannel& /*Channel*/) {}
    // Playlist items by position: pattern clips that move to tracks of their own.
    virtual void MovePLItemsToOwnTracks(const std::vector<int32_t>& /*Items*/) {}
    // The live playlist's audio panel zoomed by the editor's own settings.
    virtual void ZoomLiveAudioPanel() {}
    // The online content library searches the files.
    virtual void FindMissingSamplesOnline(const std::vector<std::u16string>& /*Names*/) {}
};
