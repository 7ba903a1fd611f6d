#pragma once
// The keyboard notes of MIDI input as the engine holds them, with the recording they write
// into, the note router that picks their channel and the step-edit position commands. The
// editors, the playlist and the recording windows are not built: their links answer as if none
// were open. GUI thread.
#include "engine/app/EngineKeyCommandLinks.h"
#include "engine/channels/KeyboardNotes.h"
#include "engine/channels/NoteInputLinks.h"
#include "engine/channels/PositionCommands.h"
#include "engine/channels/RecordLinks.h"
#include "engine/channels/SongRecording.h"
#include "engine/channels/TypedNotes.h"

class TEngineObjects;
class TMillisecondClock;

class TEngineNoteRecordLinks final : public TRecordLinks {
public:
    int32_t SnapToMainSnap(int32_t Time, int32_t) override { return Time; }
    void AddPatternItem(int32_t, int32_t) override {}
    int32_t SongLoopStart() override { return 0; }
    bool FinishTrackRecording(int32_t, std::u16string&) override { return false; }
    void CompleteTrackRecording(int32_t, bool) override {}
    void ShowCurrentMixerTrack() override {}
    int32_t GetEventValue(int32_t ID) override;
    void ClearRecordedIDLists() override {}
    void RefreshCurrentPattern() override {}
    bool PianoRollIDRange(int32_t&, int32_t&) override { return false; }
    bool PianoRollHasSelection() override { return false; }
    void ScrollPianoRollToSelection(double) override {}
    void AfterEdition() override {}
};

class TEngineNoteInputLinks final : public TNoteInputLinks {
public:
    bool WaitingForInputToRecord() override { return false; }
    void StartPlaybackFromInput() override {}
    bool PrecountRunning() override { return false; }
    const TVelMap* EditedVelMap() override { return nullptr; }
    void SetVelMapLocator(double) override {}
    int32_t PianoRollNoteColor() override { return 0; }
};

class TEngineNoteInput {
public:
    // Clock stamps typed notes for recording.
    TEngineNoteInput(TEngineObjects& E, TMillisecondClock& Clock);
    TKeyboardNotes& Keys() { return FKeys; }
    // The song's recording, which the played notes write into.
    TSongRecording& Recording() { return FRecording; }
    TPositionCommands& Positions() { return FPositions; }
    TTypedNotes& Typed() { return FTyped; }

private:
    TEngineNoteRecordLinks FRecordLinks;
    TEngineNoteInputLinks FInputLinks;
    TSongRecording FRecording;
    TKeyboardNotes FKeys;
    TEngineKeyCommandLinks FKeyLinks;
    TPositionCommands FPositions;
    TTypedNotes FTyped;
};
