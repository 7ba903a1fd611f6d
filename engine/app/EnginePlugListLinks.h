#pragma once
// The plugin picker's links to the engine: presets loaded into mixer slots and channels, a new
// channel made for one, a dragged tile handed to the main window, the scan hints, and a chosen
// channel's window opened with the rack scrolled to it. The browser's, the preset browser's, the
// playlist's and the piano roll's parts keep the do-nothing defaults until they exist.
#include <vector>

#include "Units/host/engine/PlugListLinks.h"

class TEngineObjects;

// The main window's message for a tile dragged out of the picker: WParam the tile (owned by
// the receiver), LParam the pointer's offset in it (x low, y high word).
inline constexpr uint32_t WM_PickerStartDrag = 1366;

class TEnginePlugListLinks : public TPlugListLinks {
public:
    explicit TEnginePlugListLinks(TEngineObjects& E) : E(E) {}
    void LoadIntoFreeEffectSlot(const std::u16string& FileName) override;
    void LoadIntoNewChannel(const std::u16string& FileName, int32_t AddMode) override;
    void LoadIntoSlot(int32_t SlotEventID, const std::u16string& FileName) override;
    void LoadIntoChannel(int32_t Channel, const std::u16string& FileName) override;
    void StartDrag(std::unique_ptr<TPlugItem> Item, TPoint Offset) override;
    void MoveCursor(TPoint ScreenPoint) override;
    void ShowHint(const std::u16string& Text) override;

    TPlugItems ReadProjectTiles(TQuickFont* Font, float Scaling) override;
    void SaveProjectState() override;
    void RestoreProjectState(bool Playback, int32_t ChosenPattern) override;
    bool SongPlaysInSongMode() override;
    double SongTempo() override;
    bool AnimationPluginLoaded() override;
    void PreviewPattern(int32_t PatNum) override;
    void StopPatternPreview() override;
    void PreviewChannel(int32_t Channel) override;
    bool ChannelPlaysInPattern(int32_t Channel, int32_t PatNum) override;
    void ShowChannelAlone(int32_t Channel) override;
    void ChooseChannel(int32_t Channel) override;

private:
    struct TSavedProject {
        bool SongMode = false;
        bool Playing = false;
        int32_t PatNum = 1;
        int32_t FilterGroup = 0;
        int32_t SongPos = 0;
        int32_t PlayStartMarker = -1;
        std::vector<bool> Selected;
    };
    TSavedProject Saved;

    void LoadIntoRack(int32_t Track, int32_t Slot, const std::u16string& FileName);
    TEngineObjects& E;
};
