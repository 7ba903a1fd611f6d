#pragma once
// What the channel rack window asks of the main window: its pattern selector and moves, the
// rotate commands, the steps shown, the rack's fit, the automatic backup, its menus, plugin
// picker, edit items, key and drop handlers, transport and settings. The defaults do nothing
// (no main window); the main window installs its own. GUI thread.
#include <cstdint>

#include "platform/vcl/ControlMessages.h"
#include "platform/win/WinTypes.h"

class TPublicChannel;
class TStringList;

// The main menu's items the application commands click; redo clicks the undo item too.
enum class TRackEditItem : uint8_t { Undo, Copy, Cut, Paste };

class TStepSeqMainLinks {
public:
    virtual ~TStepSeqMainLinks() = default;

    // The pattern selector steps by Delta; the current pattern moves up or down in the list.
    virtual void StepPatternSelector(int32_t /*Delta*/) {}
    virtual void MoveCurrentPattern(bool /*Up*/) {}
    // The selected channel's notes rotate one step.
    virtual void RotateSelectedNotes(bool /*Right*/) {}
    // The steps shown; the main window calls the rack's side back (SetnStepsShown).
    virtual void SetnStepsShown(int32_t /*N*/) {}
    // The steps shown and size limits again, after the interactive mode changed.
    virtual void UpdateStepsShown() {}
    virtual void FitChannelRack() {}
    virtual void AutoSaveProject() {}
    virtual void ShowAddChannelMenu(TPoint /*Screen*/) {}
    virtual void ShowPluginPicker() {}
    // The channel plays for Ticks, in time with the song.
    virtual void PreviewChannel(TPublicChannel& /*C*/, int32_t /*Ticks*/) {}
    // A row's mixer-track selector made the track the mixer's current one.
    virtual void MakeMixerTrackCurrent(int32_t /*Track*/) {}
    // A double click on a row's mixer-track selector: the mixer shows with the track current.
    virtual void ShowMixerAtTrack(int32_t /*Track*/) {}
    // A clip channel's clip becomes what the playlist paints.
    virtual void SetPlaylistPaintItem(TPublicChannel& /*C*/) {}
    // The main menu's undo, copy, cut or paste item is clicked, with the menus above it.
    virtual void ClickEditItem(TRackEditItem /*Item*/) {}
    // The main window's own key handling, before the rack's.
    virtual void KeyDown(uint16_t& /*Key*/, TShiftState /*Shift*/) {}
    // Files dropped outside the rack's rows (screen point); true when taken.
    virtual bool DropFiles(TStringList& /*Files*/, TPoint /*Screen*/) { return false; }
    // The pattern plays (in pattern mode) or stops.
    virtual void PlayPattern(bool /*Play*/) {}
    virtual void StopPlayback() {}
    // The current pattern becomes the playlist's paint item.
    virtual void SetPLPaintPattern() {}
    // The controller surfaces hear that the focus changed; Activated: the browser may show
    // the plugin database.
    virtual void FocusChanged(bool /*Activated*/) {}

    // The main window's settings and flags.
    virtual bool AutoScrollOn() { return false; }
    virtual bool ShowMixerTracks() { return false; }
    virtual bool SettingsWindowExists() { return false; }
    virtual bool GlobalLayoutFlag() { return false; }
    virtual bool Loading() { return false; }
};
