#pragma once
// Moving the song position from keys, controllers and commands: step edit (notes entered one
// snap step at a time), bar steps and jumps between time markers. GUI thread.
#include <cstdint>

class TKeyCommandLinks;
class TSongPatterns;
class TSongRecording;
class TSongState;
struct TTimeMarkerChan;

class TPositionCommands {
public:
    // Takes over Recording's step-edit advance.
    TPositionCommands(TSongPatterns& Patterns, TSongRecording& Recording, TKeyCommandLinks& Links);

    bool StepEditMode() const;
    // Ticks of one step-edit step, never below a quarter of a step.
    int32_t GetStepEditStep();
    void AdvanceStepEditPos(int32_t N, bool Metronome);
    void SetStepEditMode(bool On);
    void MoveSongPosByBars(int32_t N);
    // The playlist's markers in song mode, else the current pattern's.
    TTimeMarkerChan& GetCurrentMarkerChannel();
    // N = +1 the next marker, -1 the one before the last passed; the marker index, -1 for none.
    int32_t JumpToMarker(int32_t N, bool Select);
    void JumpToMarkerIndex(int32_t Index);

    // Off while live mode runs, and in plugin mode while the host plays.
    bool PositionCommandsAllowed = true;

private:
    int32_t RoundedSongPos() const;
    void JumpTo(const TTimeMarkerChan& Markers, int32_t Index);

    TSongPatterns& FPatterns;
    TSongState& FSong;
    TSongRecording& FRecording;
    TKeyCommandLinks& FLinks;
};
