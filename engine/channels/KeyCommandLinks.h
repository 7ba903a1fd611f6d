#pragma once
// What typed notes, the note router and the position commands ask of the main window, the
// editors, the playlist's live mode and the channel list. The main window installs its own;
// the recording default keeps each call as a line of text and answers from its fields. GUI
// thread.
#include <cstdint>
#include <string>
#include <vector>

class TKeyCommandLinks {
public:
    virtual ~TKeyCommandLinks() = default;

    // Main window.
    virtual void ShowHint(const std::u16string& Text) = 0;
    virtual void ShowPositionHint() = 0;
    virtual bool TapTempoFocused() = 0;
    virtual void TapTempo() = 0;
    // A render, a load or the shut-down is under way.
    virtual bool Busy() = 0;
    // The song-position setter; while the song plays only the goal position is set.
    virtual void SetSongPos(int32_t Tick, bool KeepVoices) = 0;
    virtual void SetGoalPos(int32_t Tick) = 0;
    virtual void EditorsFollowPosition() = 0;
    virtual void UpdatePlayRange() = 0;
    // Step edit: stops playback, leaves song mode and disarms recording where they were on.
    virtual void LeaveTransportForStepEdit() = 0;
    // The step-edit button and the controller surfaces show the state.
    virtual void ShowStepEditMode(bool On) = 0;
    virtual bool MetronomeOn() = 0;
    virtual void PlayMetronomeTick() = 0;

    // Editors: the piano roll's snap step in ticks (-1 when no piano roll shows a channel), the
    // global snap in ticks, and the time selection of the open editor.
    virtual int32_t PianoRollSnapStep() = 0;
    virtual int32_t GlobalSnapStep() = 0;
    virtual bool EditorSelection(int32_t& Start, int32_t& End) = 0;
    virtual void SelectEditorTime(int32_t Start, int32_t End) = 0;
    virtual void ClearEditorSelection() = 0;
    virtual void AddTimeMarkerAtPos() = 0;
    virtual void LiveSelectAtCursor(bool Stop) = 0;
    // The piano roll shows Channel's notes; a key drawn pressed or released.
    virtual bool PianoRollShows(int32_t Channel) = 0;
    virtual void DrawPianoRollKey(int32_t Note, bool Pressed) = 0;

    // Channel list.
    virtual void UnmuteAllChannels() = 0;
    virtual void SoloChannel(int32_t Channel) = 0;
    virtual void ToggleChannelMute(int32_t Channel) = 0;

    // Playlist live mode.
    virtual bool LiveModeRunning() = 0;
    virtual void TriggerLiveTrackClip(int32_t Track, int32_t Column, int32_t Flags, double Value) = 0;
    virtual void ShowLiveKeyZone(int32_t FirstColumn, int32_t LastColumn, int32_t FirstTrack, int32_t LastTrack) = 0;
};

class TRecordingKeyCommandLinks : public TKeyCommandLinks {
public:
    void ShowHint(const std::u16string& Text) override { Keep("ShowHint " + std::string(Text.begin(), Text.end())); }
    void ShowPositionHint() override { Keep("ShowPositionHint"); }
    bool TapTempoFocused() override { return TapFocused; }
    void TapTempo() override { Keep("TapTempo"); }
    bool Busy() override { return IsBusy; }
    void SetSongPos(int32_t Tick, bool KeepVoices) override
    {
        Keep("SetSongPos " + std::to_string(Tick) + (KeepVoices ? " keep" : ""));
    }
    void SetGoalPos(int32_t Tick) override { Keep("SetGoalPos " + std::to_string(Tick)); }
    void EditorsFollowPosition() override { Keep("EditorsFollowPosition"); }
    void UpdatePlayRange() override { Keep("UpdatePlayRange"); }
    void LeaveTransportForStepEdit() override { Keep("LeaveTransportForStepEdit"); }
    void ShowStepEditMode(bool On) override { Keep(On ? "ShowStepEditMode on" : "ShowStepEditMode off"); }
    bool MetronomeOn() override { return Metronome; }
    void PlayMetronomeTick() override { Keep("PlayMetronomeTick"); }
    int32_t PianoRollSnapStep() override { return PRSnap; }
    int32_t GlobalSnapStep() override { return GlobalSnap; }
    bool EditorSelection(int32_t& Start, int32_t& End) override
    {
        Start = SelStart;
        End = SelEnd;
        return HasSelection;
    }
    void SelectEditorTime(int32_t Start, int32_t End) override
    {
        Keep("SelectEditorTime " + std::to_string(Start) + " " + std::to_string(End));
    }
    void ClearEditorSelection() override { Keep("ClearEditorSelection"); }
    void AddTimeMarkerAtPos() override { Keep("AddTimeMarkerAtPos"); }
    void LiveSelectAtCursor(bool Stop) override { Keep(Stop ? "LiveSelectAtCursor stop" : "LiveSelectAtCursor start"); }
    bool PianoRollShows(int32_t Channel) override { return Channel == PRChannel; }
    void DrawPianoRollKey(int32_t Note, bool Pressed) override
    {
        Keep("DrawPianoRollKey " + std::to_string(Note) + (Pressed ? " down" : " up"));
    }
    void UnmuteAllChannels() override { Keep("UnmuteAllChannels"); }
    void SoloChannel(int32_t Channel) override { Keep("SoloChannel " + std::to_string(Channel)); }
    void ToggleChannelMute(int32_t Channel) override { Keep("ToggleChannelMute " + std::to_string(Channel)); }
    bool LiveModeRunning() override { return LiveRunning; }
    void TriggerLiveTrackClip(int32_t Track, int32_t Column, int32_t Flags, double Value) override
    {
        Keep("TriggerLiveTrackClip " + std::to_string(Track) + " " + std::to_string(Column) + " " +
             std::to_string(Flags) + " " + std::to_string(Value));
    }
    void ShowLiveKeyZone(int32_t FirstColumn, int32_t LastColumn, int32_t FirstTrack, int32_t LastTrack) override
    {
        Keep("ShowLiveKeyZone " + std::to_string(FirstColumn) + ".." + std::to_string(LastColumn) + " " +
             std::to_string(FirstTrack) + ".." + std::to_string(LastTrack));
    }

    // Calls since the last Take, and forgets them.
    std::vector<std::string> Take()
    {
        std::vector<std::string> Result;
        Result.swap(Calls);
        return Result;
    }

    std::vector<std::string> Calls;
    bool TapFocused = false, IsBusy = false, Metronome = false, HasSelection = false, LiveRunning = false;
    int32_t PRSnap = -1, GlobalSnap = 24, SelStart = 0, SelEnd = 0, PRChannel = -1;

private:
    void Keep(std::string Call) { Calls.push_back(std::move(Call)); }
};
