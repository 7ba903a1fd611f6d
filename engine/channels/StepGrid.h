#pragma once
// What a channel row's step grid shows, kept by the channel: its step lines, which steps of the
// current pattern hold an unmuted note, whether every note fits the grid (length 0), and the
// display mode. The grid control binds to it; TStepView holds what all grids share.
#include <cstdint>
#include <vector>

#include "engine/channels/StepLines.h"

// Display modes of a step grid.
constexpr int32_t PRViewSteps = 0;       // interactive step buttons
constexpr int32_t PRViewEmpty = 1;       // overview, no notes
constexpr int32_t PRViewNotes = 2;       // overview of the notes
constexpr int32_t PRViewIncompatible = 3; // overview, notes that do not fit steps

struct TStepGrid {
    explicit TStepGrid(TPICriticalSection& NotesLock) : Lines(NotesLock) {}

    // 0 outside the pattern.
    uint8_t PRGetBit(int32_t Pos) const
    {
        return Pos >= 0 && Pos < int32_t(PRStepLine.size()) ? PRStepLine[size_t(Pos)] : 0;
    }

    TStepLines Lines;
    std::vector<uint8_t> PRStepLine; // 1 where an unmuted note starts on the step
    bool SSCompatible = true;
    int32_t PRView = PRViewSteps;
};

// What every step grid of the rack reads.
struct TStepView {
    bool InteractiveSteps = true; // the rack's interactive/overview switch
    int32_t nStepsShown = 16;
    int32_t FirstStepShown = 0;
    int32_t PRPlayPosTick = -1; // the last play position given to the grids
};
