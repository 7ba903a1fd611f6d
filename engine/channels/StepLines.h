#pragma once
// A channel's step lines: per pattern nine rows of 64 step parameters (pan, velocity, release,
// mod X and Y, fine pitch, shift, note, on/off) that older step data and the step-parameter
// tools use, allocated on the first write that leaves a default. The step-parameter table gives
// each row's range, default and colour.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/channels/Patterns.h"
#include "platform/win/PICriticalSection.h"

constexpr int32_t StepLineSteps = 64;
constexpr int32_t StepParamCount = 9;

enum TStepParam : int32_t {
    spPan,
    spVelocity,
    spRelease,
    spModX,
    spModY,
    spPitch,
    spShift,
    spNote,
    spDot, // bit 0 on, bit 6 portamento
};

constexpr uint8_t StepDotOn = 0x01;
constexpr uint8_t StepDotPorta = 0x40;

struct TStepLine {
    std::array<std::array<uint8_t, StepLineSteps>, StepParamCount> FXT;

    uint8_t At(TStepParam Row, int32_t Step) const { return FXT[size_t(Row)][size_t(Step)]; }
    void Fill(); // every row its default
};
static_assert(sizeof(TStepLine) == 576);

struct TFXInfo {
    int32_t MaxVal;
    int32_t DefaultVal;
    int32_t DrawType; // 0 from the bottom, 1 centred
    uint32_t Color;
    std::u16string Name;
};

// The step-parameter table, row by row.
const std::array<TFXInfo, StepParamCount>& StepParams();

class TStepLines {
public:
    explicit TStepLines(TPICriticalSection& NotesLock) : FNotesLock(NotesLock) {}

    TStepLine* Line(int32_t PatNum) const { return FLines[size_t(PatNum)]; }
    TStepLine& AllocPat(int32_t PatNum);
    // Under the notes lock: the audio thread may be reading the pattern.
    void ResetPat(int32_t PatNum);
    // False when nothing was written: a default value on a pattern without a line. Pos 0..63,
    // FXNum 0..8.
    bool SetFX(int32_t PatNum, int32_t Pos, int32_t FXNum, uint8_t Value);

    // Over the steps below SSLength (at most 64).
    bool IsPatEmpty(int32_t PatNum, int32_t SSLength) const;      // no step on, every note 60
    bool IsPatEmpty_Step(int32_t PatNum, int32_t SSLength) const; // no step on
    bool IsPatVirgin(int32_t PatNum, int32_t SSLength) const;     // every row at its default
    // A line with a step off its default: what a project stores. Asked for every channel and
    // pattern of a load, most of which have no line.
    bool HasData(int32_t PatNum) const { return Line(PatNum) && !IsPatVirgin(PatNum, StepLineSteps); }
    // The first step on below SSLength, or -1.
    int32_t FirstStepOn(int32_t PatNum, int32_t SSLength) const;
    // The first pattern from PatNum on that has a line; PatternCount when none has.
    int32_t NextLine(int32_t PatNum) const;

private:
    template <class F> bool AllSteps(int32_t PatNum, int32_t SSLength, F Holds) const;

    // Lines come in blocks of several, so that a channel with steps in a few patterns (what a
    // load makes of most) allocates once; a block goes when its last line does.
    static constexpr int32_t LinesPerBlock = 8;
    struct TLineBlock {
        std::array<TStepLine, LinesPerBlock> Lines;
        uint32_t Used = 0; // bit I: Lines[I] is a pattern's
        std::unique_ptr<TLineBlock> Next;
    };
    TStepLine& TakeLine();
    void ReturnLine(const TStepLine* L);

    TPICriticalSection& FNotesLock;
    std::unique_ptr<TLineBlock> FBlocks;
    std::array<TStepLine*, PatternCount> FLines{};
    // Bit P of word P / 64: pattern P has a line. A load walks every channel's lines.
    std::array<uint64_t, (PatternCount + 63) / 64> FHasLine{};
};
