#pragma once
// The song time base's links: visual updates through the engine's posts, tempo and time
// signature to the plugins, channel times and levels through the rack, the transport's stop.
// The song position pointer and the position's jumps go to the MIDI clock; the controller
// devices follow the song time display. The time displays, editors, settings window and MIDI
// capture are windows and devices not built here: their calls do nothing and their questions
// answer as with nothing shown.
#include <functional>

#include "engine/channels/SongTimeLinks.h"

class TEngineObjects;

// The main window's half-speed menu item is checked; installed with the item.
extern std::function<bool()> TwiceSlowerChecked;

class TEngineSongTimeLinks : public TSongTimeLinks {
public:
    explicit TEngineSongTimeLinks(TEngineObjects& E) : E(E) {}
    bool IsTempoImposed() override { return false; }
    bool TempoFollowsProject() override { return false; }
    bool IsTwiceSlower() override { return TwiceSlowerChecked && TwiceSlowerChecked(); }
    bool IsCountingBeats() override { return false; }
    bool IsMinutesDisplay() override { return false; }
    void StopPlayback() override;
    void PostVisualUpdate(int32_t Kind) override;
    void SetEditorTempoWheels(int32_t) override {}
    void UpdateTempoAllPlugins() override;
    void UpdateTimeSigAllPlugins() override;
    void UpdateChannelEnvelopes() override;
    void UpdateChannelPitchLevels() override;
    void UpdateChannelTickTimes() override;
    // Editors, playlist and settings window.
    void FilterPianoRollClipboard(TEventFilterProc) override {}
    void UpdatePLEventLengths() override {}
    void SelectPPQInChooser(const std::u16string&) override {}
    void EditorsFollowCurrentPattern() override {}
    void ReapplyEditorZooms() override {}
    void EditorLengthsChanged() override {}
    void RemeasureTempoDisplay() override {}
    void RefreshSongPosSlider() override;
    // Position displays.
    void RepaintTimePanel() override;
    void MoveMainPositionArrow(int32_t) override {}
    bool IsSongPosWheelDragged() override { return false; }
    void SetSongPosWheel(int32_t, bool) override {}
    void MoveEditorPositionArrows(int32_t) override {}
    void SetStepSeqPosition(int32_t Tick) override;
    // MIDI outputs and the song's MIDI capture.
    bool SendsMIDISongPos() override;
    void SendMIDISongPosBytes(const std::array<uint8_t, 3>& Bytes) override;
    void ShiftMIDIClockTickOffset(int32_t Ticks) override;
    bool IsCapturingMIDISong() override { return false; }
    int32_t MIDICaptureTime() override { return 0; }
    void AddCaptureMetaEvent(int32_t, uint8_t, const std::vector<uint8_t>&) override {}

private:
    TEngineObjects& E;
};
