#pragma once
// What the plugin picker asks of the program when a choice is carried out or a tile is hovered
// or dragged. The program installs its own (engine/app); the do-nothing defaults stand for the
// windows not built yet (the browser, the playlist).
#include <cstdint>
#include <memory>
#include <string>

#include "Units/host/engine/PlugItem.h"
#include "Units/host/engine/PlugListPresets.h"
#include "platform/win/WinTypes.h"

class TQuickFont;

class TPlugListLinks {
public:
    virtual ~TPlugListLinks() = default;

    // A preset into the first free effect slot of the current mixer track.
    virtual void LoadIntoFreeEffectSlot(const std::u16string& /*FileName*/) {}
    // A preset as the state of a channel the rack's add command makes (0 append, 1 insert after
    // the selected channel, 2 replace the selected channel's content).
    virtual void LoadIntoNewChannel(const std::u16string& /*FileName*/, int32_t /*AddMode*/) {}
    // A preset into the plugin of the mixer slot with that event ID, or into the channel.
    virtual void LoadIntoSlot(int32_t /*SlotEventID*/, const std::u16string& /*FileName*/) {}
    virtual void LoadIntoChannel(int32_t /*Channel*/, const std::u16string& /*FileName*/) {}
    // After a right-button choice: the preset browser of the plugin just loaded.
    virtual void BrowseLoadedPresets() {}
    // The browser's recent files, its file preview, and its plugin database view (Expand: the
    // folder opened, else the tree collapsed and the folder selected).
    virtual void AddRecentFile(const std::u16string& /*FileName*/) {}
    virtual void PreviewFile(const std::u16string& /*FileName*/) {}
    virtual void ShowDatabaseFolder(const std::u16string& /*Folder*/, bool /*Expand*/) {}
    // The tile dragged out of the picker, handed to the main window with the pointer's offset in it.
    virtual void StartDrag(std::unique_ptr<TPlugItem> /*Item*/, TPoint /*Offset*/) {}
    // The mouse cursor moved to a screen point.
    virtual void MoveCursor(TPoint /*ScreenPoint*/) {}
    // The main window's hint bar while the database is read; empty clears it.
    virtual void ShowHint(const std::u16string& /*Text*/) {}

    // The project picker's tiles of the project.
    virtual TPlugItems ReadProjectTiles(TQuickFont* /*Font*/, float /*Scaling*/) { return {}; }
    // Its state when the project picker opens (pattern, modes, position, play-start marker,
    // filter group and every channel's selection), put back when it closes: the playback too when a preview changed
    // it, with ChosenPattern (when above 0) as the pattern to return to.
    virtual void SaveProjectState() {}
    virtual void RestoreProjectState(bool /*Playback*/, int32_t /*ChosenPattern*/) {}
    virtual bool SongPlaysInSongMode() { return false; }
    // The dancing-figure plugin plays in the project: the picker shows its figure.
    virtual bool AnimationPluginLoaded() { return false; }
    // The song's tempo in BPM, which the hovered tile pulses to.
    virtual double SongTempo() { return 140; }
    // Previews: the pattern played from its start in pattern mode, the channel in step with the
    // song; the pattern preview stopped.
    virtual void PreviewPattern(int32_t /*PatNum*/) {}
    virtual void StopPatternPreview() {}
    virtual void PreviewChannel(int32_t /*Channel*/) {}
    // The pattern holds notes of the channel.
    virtual bool ChannelPlaysInPattern(int32_t /*Channel*/, int32_t /*PatNum*/) { return false; }
    // The rack shows the channel's filter group with the channel selected alone.
    virtual void ShowChannelAlone(int32_t /*Channel*/) {}
    // A chosen channel also becomes the playlist's current item, opens its settings and shows
    // in the piano roll; a chosen pattern shows in the project browser when asked.
    virtual void ChooseChannel(int32_t /*Channel*/) {}
    virtual void ShowPatternInBrowser(int32_t /*PatNum*/) {}
};
