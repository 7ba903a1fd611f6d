#pragma once
// What recording and merging a take call of parts built elsewhere: the editors' main snap, the
// playlist, the song's loop range, the mixer tracks' audio recordings, the event values and their
// recorded-ID lists, the piano roll. Those parts install their own; the recording default notes
// what was asked and answers from its fields.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/channels/NoteRecChannel.h"

class TRecordLinks {
public:
    virtual ~TRecordLinks() = default;

    // The main snap setting applied to Time, with BarTicks ticks to a bar.
    virtual int32_t SnapToMainSnap(int32_t Time, int32_t BarTicks) = 0;
    // A playlist item of the pattern at Time: through the open playlist (which selects it and
    // scrolls to it), or straight into the song's playlist.
    virtual void AddPatternItem(int32_t PatNum, int32_t Time) = 0;
    virtual int32_t SongLoopStart() = 0;

    // Mixer track Track's audio recording: true, with its file name, when the track was
    // recording and its file is finished.
    virtual bool FinishTrackRecording(int32_t Track, std::u16string& FileName) = 0;
    // Its audio clip in song mode (wrapped when Wrap); disarms it unless recording stays armed
    // through looped playback.
    virtual void CompleteTrackRecording(int32_t Track, bool Wrap) = 0;
    virtual void ShowCurrentMixerTrack() = 0;

    // Event values: the current value, and the end of a take for the recorded-ID lists.
    virtual int32_t GetEventValue(int32_t ID) = 0;
    virtual void ClearRecordedIDLists() = 0;

    // Editors.
    virtual void RefreshCurrentPattern() = 0; // what shows the current pattern's content
    // False when no piano roll is open; else the event IDs of the notes it edits.
    virtual bool PianoRollIDRange(int32_t& First, int32_t& Last) = 0;
    virtual bool PianoRollHasSelection() = 0;
    virtual void ScrollPianoRollToSelection(double Factor) = 0;
    virtual void AfterEdition() = 0;
};

class TRecordingRecordLinks : public TRecordLinks {
public:
    // Nearest step of SnapStep ticks, or the step at or before Time with SnapDown.
    int32_t SnapToMainSnap(int32_t Time, int32_t) override
    {
        if (SnapStep <= 1)
            return Time;
        const int64_t T = SnapDown ? Time : int64_t(Time) + SnapStep / 2;
        const int64_t Floor = T >= 0 ? T / SnapStep : -((-T + SnapStep - 1) / SnapStep);
        return int32_t(Floor * SnapStep);
    }
    // Writes the item the playlist would: pattern items name the pattern as 999 - PatNum.
    void AddPatternItem(int32_t PatNum, int32_t Time) override
    {
        Calls.push_back("AddPatternItem " + std::to_string(PatNum) + " " + std::to_string(Time));
        if (Playlist)
            Playlist->AddNoteEvent(Time, PatternItemID, ItemLength, 999 - PatNum, 0, 0);
    }
    int32_t SongLoopStart() override { return LoopStart; }
    bool FinishTrackRecording(int32_t Track, std::u16string& FileName) override
    {
        const auto It = TrackFiles.find(Track);
        if (It == TrackFiles.end())
            return false;
        FileName = It->second;
        return true;
    }
    void CompleteTrackRecording(int32_t Track, bool Wrap) override
    {
        Calls.push_back("CompleteTrackRecording " + std::to_string(Track) + (Wrap ? " wrap" : ""));
    }
    void ShowCurrentMixerTrack() override { Calls.push_back("ShowCurrentMixerTrack"); }
    int32_t GetEventValue(int32_t ID) override
    {
        const auto It = Values.find(ID);
        return It == Values.end() ? 0 : It->second;
    }
    void ClearRecordedIDLists() override { Calls.push_back("ClearRecordedIDLists"); }
    void RefreshCurrentPattern() override { Calls.push_back("RefreshCurrentPattern"); }
    bool PianoRollIDRange(int32_t& First, int32_t& Last) override
    {
        First = PRFirstID;
        Last = PRLastID;
        return PianoRollOpen;
    }
    bool PianoRollHasSelection() override { return PRSelection; }
    void ScrollPianoRollToSelection(double Factor) override
    {
        Calls.push_back("ScrollPianoRollToSelection " + std::to_string(Factor));
    }
    void AfterEdition() override
    {
        Calls.push_back("AfterEdition");
        if (OnAfterEdition)
            OnAfterEdition();
    }

    static constexpr int32_t PatternItemID = 0x60000000;
    int32_t SnapStep = 24;
    bool SnapDown = false;
    TNoteRecChannel* Playlist = nullptr; // where AddPatternItem writes
    int32_t ItemLength = 384;
    int32_t LoopStart = 0;
    std::map<int32_t, std::u16string> TrackFiles; // the tracks that were recording
    std::map<int32_t, int32_t> Values;
    bool PianoRollOpen = false, PRSelection = false;
    int32_t PRFirstID = 0, PRLastID = 0;
    std::function<void()> OnAfterEdition;
    std::vector<std::string> Calls;
};
