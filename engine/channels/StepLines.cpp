/*
 * Stores step parameters per pattern and answers questions about them. Lines are handed out from a
 * linked list of blocks: AllocPat takes one on demand and ResetPat gives it back, while a pointer
 * per pattern and a bitmap record who has one. Both records must change together, because the
 * queries follow the pointers and NextLine trusts the bitmap. A pattern without a line reads as
 * all defaults, so the emptiness checks answer true for it.
 */
#include "engine/channels/StepLines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "Units/base/AllTools_Color.h"

namespace {

constexpr float StepParamLightness = 0.5f;
constexpr float StepParamSaturation = 0.55f;
constexpr int32_t PanColorBrighten = 8;
constexpr int32_t ColoredRows = 7; // the note and on/off rows keep colour 0

std::array<TFXInfo, StepParamCount> MakeStepParams()
{
    std::array<TFXInfo, StepParamCount> T = {{
        {128, 64, 1, 0, u"Pan"},
        {128, 100, 0, 0, u"Velocity"},
        {128, 64, 0, 0, u"Release"},
        {255, 128, 1, 0, u"Mod X"},
        {255, 128, 1, 0, u"Mod Y"},
        {240, 120, 1, 0, u"Fine pitch"},
        {48, 0, 0, 0, u"Shift"},
        {131, 60, 0, 0, u"Note"},
        {1, 0, 0, 0, u""},
    }};
    for (int32_t Row = 0; Row < ColoredRows; ++Row) {
        // Spreads the hues a seventh apart; the first five rows exceed 1, so the next statement
        // keeps only the fraction: row 0 gives 1.699, used as 0.699.
        const float Hue = float(9 - Row) / 7 + 0.41333333f;
        T[size_t(Row)].Color =
            HSLToColorBalanced(Hue - std::floor(Hue), StepParamSaturation, StepParamLightness);
    }
    // Has to follow the loop, which would otherwise overwrite the brightened colour.
    T[spPan].Color = BrightenColor(T[spPan].Color, PanColorBrighten);
    return T;
}

} // namespace

const std::array<TFXInfo, StepParamCount>& StepParams()
{
    // Built on the first call and shared afterwards, so returned references stay valid while the
    // program runs.
    static const std::array<TFXInfo, StepParamCount> Table = MakeStepParams();
    return Table;
}

void TStepLine::Fill()
{
    for (int32_t Row = 0; Row < StepParamCount; ++Row)
        FXT[size_t(Row)].fill(uint8_t(StepParams()[size_t(Row)].DefaultVal));
}

TStepLine& TStepLines::AllocPat(int32_t PatNum)
{
    TStepLine*& L = FLines[size_t(PatNum)];
    if (!L) {
        L = &TakeLine();
        // A reused line still holds the values of its former pattern.
        L->Fill();
        FHasLine[size_t(PatNum / 64)] |= uint64_t(1) << (PatNum % 64);
    }
    return *L;
}

void TStepLines::ResetPat(int32_t PatNum)
{
    TStepLine*& L = FLines[size_t(PatNum)];
    if (!L)
        return;
    TPICriticalSectionLock Lock(FNotesLock);
    ReturnLine(L);
    L = nullptr;
    FHasLine[size_t(PatNum / 64)] &= ~(uint64_t(1) << (PatNum % 64));
}

// Searches for a block with a free line and puts a new block at the front if there is none. The
// caller must fill the line.
TStepLine& TStepLines::TakeLine()
{
    constexpr uint32_t AllUsed = (uint32_t(1) << LinesPerBlock) - 1;
    TLineBlock* Block = FBlocks.get();
    while (Block && Block->Used == AllUsed)
        Block = Block->Next.get();
    if (!Block) {
        auto Made = std::make_unique<TLineBlock>();
        Made->Next = std::move(FBlocks);
        FBlocks = std::move(Made);
        Block = FBlocks.get();
    }
    // The count of low one bits is the index of the first free line: Used 1011 in binary gives 2.
    const int32_t Free = std::countr_one(Block->Used);
    Block->Used |= uint32_t(1) << Free;
    return Block->Lines[size_t(Free)];
}

// Finds the owning block by address. Walking the links rather than the blocks lets an emptied
// block be cut out without tracking its predecessor.
void TStepLines::ReturnLine(const TStepLine* L)
{
    for (std::unique_ptr<TLineBlock>* Link = &FBlocks; *Link; Link = &(*Link)->Next) {
        TLineBlock& Block = **Link;
        const TStepLine* First = Block.Lines.data();
        // std::less orders pointers into different blocks, where a plain < gives no guaranteed
        // result.
        if (std::less<>{}(L, First) || !std::less<>{}(L, First + LinesPerBlock))
            continue;
        Block.Used &= ~(uint32_t(1) << (L - First));
        // The move takes Next out before the old block is destroyed, so the rest of the list
        // survives. Block dangles from here on, hence the immediate return.
        if (Block.Used == 0)
            *Link = std::move(Block.Next);
        return;
    }
}

bool TStepLines::SetFX(int32_t PatNum, int32_t Pos, int32_t FXNum, uint8_t Value)
{
    // Only a missing line makes a default write pointless; on an existing line it must be stored
    // to replace the earlier value.
    if (!Line(PatNum) && Value == StepParams()[size_t(FXNum)].DefaultVal)
        return false;
    AllocPat(PatNum).FXT[size_t(FXNum)][size_t(Pos)] = Value;
    return true;
}

// True when Holds accepts each step checked, and so also for a missing line or a length of zero or
// less.
template <class F> bool TStepLines::AllSteps(int32_t PatNum, int32_t SSLength, F Holds) const
{
    const TStepLine* L = Line(PatNum);
    if (!L)
        return true;
    const int32_t N = std::clamp(SSLength, 0, StepLineSteps);
    for (int32_t Step = 0; Step < N; ++Step)
        if (!Holds(*L, Step))
            return false;
    return true;
}

bool TStepLines::IsPatEmpty(int32_t PatNum, int32_t SSLength) const
{
    return AllSteps(PatNum, SSLength, [](const TStepLine& L, int32_t S) {
        // Tests the whole byte, so a portamento bit alone makes the pattern non-empty, whereas
        // FirstStepOn looks at bit 0.
        return L.At(spDot, S) == 0 && L.At(spNote, S) == StepParams()[spNote].DefaultVal;
    });
}

bool TStepLines::IsPatEmpty_Step(int32_t PatNum, int32_t SSLength) const
{
    return AllSteps(PatNum, SSLength, [](const TStepLine& L, int32_t S) { return L.At(spDot, S) == 0; });
}

bool TStepLines::IsPatVirgin(int32_t PatNum, int32_t SSLength) const
{
    // Row by row against a line of defaults: each row's steps lie side by side.
    static const TStepLine Defaults = [] {
        TStepLine L;
        L.Fill();
        return L;
    }();
    const TStepLine* L = Line(PatNum);
    if (!L)
        return true;
    // Each step is one byte, so the step count serves as the byte count for memcmp.
    const size_t N = size_t(std::clamp(SSLength, 0, StepLineSteps));
    for (int32_t Row = 0; Row < StepParamCount; ++Row)
        if (std::memcmp(L->FXT[size_t(Row)].data(), Defaults.FXT[size_t(Row)].data(), N) != 0)
            return false;
    return true;
}

int32_t TStepLines::FirstStepOn(int32_t PatNum, int32_t SSLength) const
{
    const TStepLine* L = Line(PatNum);
    if (!L)
        return -1;
    const int32_t N = std::clamp(SSLength, 0, StepLineSteps);
    for (int32_t Step = 0; Step < N; ++Step)
        if (L->At(spDot, Step) & StepDotOn)
            return Step;
    return -1;
}

int32_t TStepLines::NextLine(int32_t PatNum) const
{
    const int32_t From = std::max(PatNum, 0);
    for (size_t W = size_t(From / 64); W < FHasLine.size(); ++W) {
        // In the first word the mask hides patterns before From: for 70 it clears bits 0 to 5 of
        // word 1, and a hit on bit 6 returns 70.
        const uint64_t Bits = W == size_t(From / 64) ? FHasLine[W] & (~uint64_t(0) << (From % 64)) : FHasLine[W];
        if (Bits)
            return int32_t(W * 64) + std::countr_zero(Bits);
    }
    return PatternCount;
}
