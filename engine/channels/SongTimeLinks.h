#pragma once
// What the song's time base calls of parts built elsewhere: plugins, channels, editors, the
// transport, MIDI output and capture, the main window's panels. Those parts install their own;
// the recording default notes what was asked and answers from its fields.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/EventFilter.h"

class TSongTimeLinks {
public:
    virtual ~TSongTimeLinks() = default;

    // Transport state.
    virtual bool IsTempoImposed() = 0;      // hosted or slave mode
    virtual bool TempoFollowsProject() = 0; // the transport's tempo-follow flag
    virtual bool IsTwiceSlower() = 0;       // the main window's half-tempo item
    virtual bool IsCountingBeats() = 0;     // the time display counts beats instead of steps
    virtual bool IsMinutesDisplay() = 0;    // the time display shows minutes, not bars
    virtual void StopPlayback() = 0;
    virtual void PostVisualUpdate(int32_t Kind) = 0;

    // Plugins and channels.
    virtual void SetEditorTempoWheels(int32_t BPM) = 0; // every open plugin editor's default
    virtual void UpdateTempoAllPlugins() = 0;
    virtual void UpdateTimeSigAllPlugins() = 0;
    virtual void UpdateChannelEnvelopes() = 0;  // tempo-dependent envelopes
    virtual void UpdateChannelPitchLevels() = 0;
    virtual void UpdateChannelTickTimes() = 0;  // porta, arpeggio, gate, shift

    // Editors, playlist and settings window.
    virtual void FilterPianoRollClipboard(TEventFilterProc FilterProc) = 0; // when it exists
    virtual void UpdatePLEventLengths() = 0;
    virtual void SelectPPQInChooser(const std::u16string& Text) = 0;
    virtual void EditorsFollowCurrentPattern() = 0;
    virtual void ReapplyEditorZooms() = 0;
    virtual void EditorLengthsChanged() = 0;
    virtual void RemeasureTempoDisplay() = 0;
    virtual void RefreshSongPosSlider() = 0;

    // Position displays.
    virtual void RepaintTimePanel() = 0;
    virtual void MoveMainPositionArrow(int32_t Tick) = 0;
    virtual bool IsSongPosWheelDragged() = 0;
    virtual void SetSongPosWheel(int32_t Tick, bool AllowWrap) = 0;
    virtual void MoveEditorPositionArrows(int32_t Tick) = 0;
    virtual void SetStepSeqPosition(int32_t Tick) = 0; // -1 in song mode

    // MIDI: the song position pointer to the outputs that send it (when not suppressed), the
    // MIDI clock's tick offset, the capture track of the song.
    virtual bool SendsMIDISongPos() = 0;
    virtual void SendMIDISongPosBytes(const std::array<uint8_t, 3>& Bytes) = 0;
    virtual void ShiftMIDIClockTickOffset(int32_t Ticks) = 0;
    virtual bool IsCapturingMIDISong() = 0;
    virtual int32_t MIDICaptureTime() = 0;
    virtual void AddCaptureMetaEvent(int32_t Time, uint8_t Type, const std::vector<uint8_t>& Data) = 0;
};

class TRecordingSongTimeLinks : public TSongTimeLinks {
public:
    bool IsTempoImposed() override { return TempoImposed; }
    bool TempoFollowsProject() override { return TempoFollow; }
    bool IsTwiceSlower() override { return TwiceSlower; }
    bool IsCountingBeats() override { return CountingBeats; }
    bool IsMinutesDisplay() override { return MinutesDisplay; }
    void StopPlayback() override { Calls.push_back("StopPlayback"); }
    void PostVisualUpdate(int32_t Kind) override { Calls.push_back("PostVisualUpdate " + std::to_string(Kind)); }
    void SetEditorTempoWheels(int32_t BPM) override { Calls.push_back("SetEditorTempoWheels " + std::to_string(BPM)); }
    void UpdateTempoAllPlugins() override { Calls.push_back("UpdateTempoAllPlugins"); }
    void UpdateTimeSigAllPlugins() override { Calls.push_back("UpdateTimeSigAllPlugins"); }
    void UpdateChannelEnvelopes() override { Calls.push_back("UpdateChannelEnvelopes"); }
    void UpdateChannelPitchLevels() override { Calls.push_back("UpdateChannelPitchLevels"); }
    void UpdateChannelTickTimes() override { Calls.push_back("UpdateChannelTickTimes"); }
    void FilterPianoRollClipboard(TEventFilterProc) override { Calls.push_back("FilterPianoRollClipboard"); }
    void UpdatePLEventLengths() override { Calls.push_back("UpdatePLEventLengths"); }
    void SelectPPQInChooser(const std::u16string& Text) override
    {
        Calls.push_back("SelectPPQInChooser " + std::string(Text.begin(), Text.end()));
    }
    void EditorsFollowCurrentPattern() override { Calls.push_back("EditorsFollowCurrentPattern"); }
    void ReapplyEditorZooms() override { Calls.push_back("ReapplyEditorZooms"); }
    void EditorLengthsChanged() override { Calls.push_back("EditorLengthsChanged"); }
    void RemeasureTempoDisplay() override { Calls.push_back("RemeasureTempoDisplay"); }
    void RefreshSongPosSlider() override { Calls.push_back("RefreshSongPosSlider"); }
    void RepaintTimePanel() override { Calls.push_back("RepaintTimePanel"); }
    void MoveMainPositionArrow(int32_t Tick) override { Calls.push_back("MoveMainPositionArrow " + std::to_string(Tick)); }
    bool IsSongPosWheelDragged() override { return WheelDragged; }
    void SetSongPosWheel(int32_t Tick, bool AllowWrap) override
    {
        Calls.push_back("SetSongPosWheel " + std::to_string(Tick) + (AllowWrap ? " wrap" : ""));
    }
    void MoveEditorPositionArrows(int32_t Tick) override
    {
        Calls.push_back("MoveEditorPositionArrows " + std::to_string(Tick));
    }
    void SetStepSeqPosition(int32_t Tick) override { Calls.push_back("SetStepSeqPosition " + std::to_string(Tick)); }
    bool SendsMIDISongPos() override { return SongPosOutputs; }
    void SendMIDISongPosBytes(const std::array<uint8_t, 3>& Bytes) override { SentMIDI.push_back(Bytes); }
    void ShiftMIDIClockTickOffset(int32_t Ticks) override { MIDIClockTickOffset += Ticks; }
    bool IsCapturingMIDISong() override { return Capturing; }
    int32_t MIDICaptureTime() override { return CaptureTime; }
    void AddCaptureMetaEvent(int32_t Time, uint8_t Type, const std::vector<uint8_t>& Data) override
    {
        CaptureEvents.push_back({Time, Type, Data});
    }

    struct TMetaEvent {
        int32_t Time;
        uint8_t Type;
        std::vector<uint8_t> Data;
        bool operator==(const TMetaEvent&) const = default;
    };

    bool TempoImposed = false, TempoFollow = false, TwiceSlower = false, CountingBeats = false;
    bool MinutesDisplay = false, WheelDragged = false, SongPosOutputs = false, Capturing = false;
    int32_t CaptureTime = 0;
    int32_t MIDIClockTickOffset = 0;
    std::vector<std::string> Calls;
    std::vector<std::array<uint8_t, 3>> SentMIDI;
    std::vector<TMetaEvent> CaptureEvents;
};
