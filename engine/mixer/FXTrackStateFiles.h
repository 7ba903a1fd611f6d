#pragma once
// Mixer track state files: one track's settings, slots with their plugin states, EQ, sends and
// routing saved to a state file and opened into any track. The file dialogs and the drag source
// of the mixer window call these with the chosen file name.
#include <cstdint>
#include <string>

struct TStateModel;
class TPluginHosting;

class TFXTrackStateLinks {
public:
    virtual ~TFXTrackStateLinks() = default;
    virtual void RereadBrowser() {}
    virtual void BrowserJumpTo(const std::u16string&, bool /*Automatic*/) {}
    virtual bool BrowserFollowsFocus() { return false; }
};

class TFXTrackStateFiles {
public:
    TFXTrackStateFiles(TStateModel& Model, TFXTrackStateLinks& Links) : Model(Model), Links(Links) {}

    // The state writer's result (0, 3 or 6).
    int32_t SaveFXTrackState(int32_t Track, const std::u16string& FileName);
    // The reader's result; the output is suspended around the load and resumed whatever happens.
    // A file of another kind goes to the plugin-state loader with the track: a plugin preset into
    // its first free slot, a channel state as a new channel routed to it.
    int32_t LoadFXTrackState(int32_t Index, const std::u16string& FileName);

    // The file menu with the name the dialog gave (empty: cancelled).
    void SaveMixStateMenuClick(int32_t CurrentFXTrack, const std::u16string& FileName);
    void OpenMixStateMenuClick(int32_t CurrentFXTrack, const std::u16string& FileName);
    // The file a drag of the save item out of the menu creates for the track.
    std::u16string MixStateDragFileName(const TPluginHosting& Hosting, int32_t Track) const;
    void BrowsePresetsMenuClick();
    void FormActivate();

    TStateModel& Model;
    TFXTrackStateLinks& Links;
    std::u16string LastMixStateFileName;
};
