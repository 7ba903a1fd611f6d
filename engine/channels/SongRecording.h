#pragma once
// Live recording: played notes go into the song's recording channels stamped with the song
// position as heard, and at the end of a take MergeRecordedEvents moves them and the recorded
// control values into the current pattern, where they were heard, as one undo step. Also the
// score log of every played note and the time-0 value of a control's automation. GUI thread;
// the recording channels are written under the notes lock.
#include <cstdint>
#include <functional>

#include "engine/channels/RecordLinks.h"

class TChannel;
class TChannelRack;
class TSongPatterns;
class TCtrlRecChannel;
class TSongState;

// Recording flags.
constexpr int32_t RecordControlValues = 0x1;
constexpr int32_t RecordNotes = 0x2;

// The recording switches, set by the main window.
struct TRecordSwitches {
    int32_t Flags = 0;
    bool LoopRecording = false;
    bool BlendRecording = false; // keep the notes under the recorded ones
    bool StepEdit = false;
    bool PlaylistLiveMode = false;
};

// The recording offset from the current pattern's playing instance, under the notes lock;
// before every recorded value or note.
void RefreshRecStartOfs(TSongState& Song);

class TSongRecording {
public:
    TSongRecording(TSongPatterns& Patterns, TChannelRack& Rack, TRecordLinks& Links);

    // A key of the channel pressed with the note's levels, and released.
    void RecordNoteOn(const TChannel& Channel, int32_t NoteNum, uint32_t Levels, uint8_t Color);
    void RecordNoteOff(const TChannel& Channel, int32_t NoteNum, uint8_t ReleaseVelocity);
    void MergeRecordedEvents();
    // The control's current value as a time-0 event of the pattern, or of the song for PatNum < 0.
    void InitAutomationEvent(int32_t ID, int32_t PatNum);

    // Step edit: the keys held since the position last advanced, and what advances it when the
    // last of them is released (before the notes are closed there).
    int32_t StepEditKeys() const { return FStepEditKeys; }
    void ClearStepEditKeys() { FStepEditKeys = 0; }
    std::function<void()> OnStepEditKeysReleased;

    TRecordSwitches Switches;

private:
    bool PlaylistNamesCurrentPattern() const;
    int32_t CtrlTimeInPattern(int32_t Time, int32_t Offset, int32_t Wrap);
    // False when the note is dropped.
    bool NoteInPattern(TNoteEvent& Note, int32_t Offset, int32_t Wrap);
    // The earliest time the take would land at; INT32_MAX when nothing lands.
    int32_t EarliestTimeInPattern(int32_t Offset, int32_t Wrap);
    void MergeControlValues(int32_t Offset, int32_t Wrap);
    void MergeNotes(int32_t Offset, int32_t Wrap);
    void MergeTake(int32_t Recorded, int32_t Wrap);
    bool FinishAudioRecordings();
    void EndStepEditNotes(uint8_t ReleaseVelocity);

    TSongPatterns& FPatterns;
    TChannelRack& FRack;
    TRecordLinks& FLinks;
    bool FMerging = false;
    int32_t FStepEditKeys = 0;
};
