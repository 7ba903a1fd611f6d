#pragma once
// Mixer track state files: one track's settings, slots with their plugin states, EQ, sends and
// routing saved to a state file and opened into any track. The file dialogs and the drag source
// of the mixer window call these with the chosen file name.
#include <cstdint>
#include <functional>
#include <string>

struct TStateModel;
class TPluginHosting;

// A file of another kind handed to the plugin-state loader: Kind as the reader found it, the
// track the file was opened into.
using TFXTrackStateHandOn = std::function<void(const std::u16string& FileName, int32_t Kind, int32_t Track)>;

class TFXTrackStateLinks {
public:
    virtual ~TFXTrackStateLinks() = default;
    virtual void RereadBrowser() {}
    virtual void BrowserJumpTo(const std::u16string&, bool /*Automatic*/) {}
    virtual bool BrowserFollowsFocus() { return false; }
};

class TFXTrackStateFiles {
public:
    TFXTrackStateFiles(TStateModel& Model, TFXTrackStateLinks& Links, TFXTrackStateHandOn HandOn)
        : Model(Model), Links(Links), HandOn(std::move(HandOn))
    {
    }

    // The state writer's result (0, 3 or 6).
    int32_t SaveFXTrackState(int32_t Track, const std::u16string& FileName);
    // The reader's result; the output is suspended around the load and resumed whatever happens.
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
    TFXTrackStateHandOn HandOn;
    std::u16string LastMixStateFileName;
};
