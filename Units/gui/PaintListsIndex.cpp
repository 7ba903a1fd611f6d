/*
 * Answers which paint list entries belong to a control or meet a rectangle, using a hash table and
 * a uniform grid. Both are filled together by Build, which the first IndexOf or Meeting after
 * Clear runs, so whoever changes the entries must call Clear before the next query. PartsByCell
 * files the visible rectangles under each grid cell they touch, and Meeting reads back just the
 * cells under its rectangle. Results are indices into the caller's vector, so the same vector has
 * to be passed each time.
 */
#include "Units/gui/PaintListsIndex.h"

#include <algorithm>
#include <functional>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/QuickControlCanvas.h"

namespace {

// Keeps the grid small for huge scrolled areas; a window on screen stays at 64-pixel cells.
constexpr int64_t PaintIndexMaxCells = 1 << 16;

TRect PaintIndexUnion(const TRect& A, const TRect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

} // namespace

void TPaintListIndex::Clear()
{
    FBuilt = false;
}

void TPaintListIndex::Build(const std::vector<TQuickPaintEntry>& Entries)
{
    FBuilt = true;
    // The free half guarantees an empty slot, which ends each probe for an absent control. Five
    // entries need at least 10 slots and get 16.
    FSlotBits = 3; // at most half full
    while ((size_t(1) << FSlotBits) < 2 * Entries.size())
        ++FSlotBits;
    FByControl.assign(size_t(1) << FSlotBits, {});
    std::vector<TCellPart> Parts;
    FSeen.assign(Entries.size(), 0);
    FQuery = 0;
    TRect Bounds{};
    for (uint32_t I = 0; I < Entries.size(); ++I) {
        const TQuickPaintEntry& E = Entries[I];
        if (!(E.Flags & pePostPaint))
            for (size_t S = SlotOf(E.Control);; S = (S + 1) & (FByControl.size() - 1)) {
                if (!FByControl[S].Control)
                    FByControl[S] = {E.Control, int32_t(I)};
                if (FByControl[S].Control == E.Control)
                    break; // a control's first entry is its entry
            }
        Bounds = I == 0 ? E.R : PaintIndexUnion(Bounds, E.R);
        if (!E.Rgn)
            Parts.push_back({I, E.R});
        else
            for (const TRect& Part : GetRegionRects(E.Rgn))
                Parts.push_back({I, Part});
    }
    FCols = FRows = 0;
    // The cell size doubles until the grid fits: 64000 x 64000 pixels give 1000 x 1000 cells at
    // shift 6, 500 x 500 at 7 and 250 x 250 at 8, which is within 65536. Empty bounds leave no
    // columns, and CellSpan then refuses every rectangle.
    if (!IsEmpty(Bounds))
        for (FShift = 6;; ++FShift) {
            FLeft = Bounds.Left >> FShift;
            FTop = Bounds.Top >> FShift;
            FCols = ((Bounds.Right - 1) >> FShift) - FLeft + 1;
            FRows = ((Bounds.Bottom - 1) >> FShift) - FTop + 1;
            if (int64_t(FCols) * FRows <= PaintIndexMaxCells)
                break;
        }
    PartsByCell(Parts);
}

void TPaintListIndex::PartsByCell(const std::vector<TCellPart>& Parts)
{
    // Counts go one place higher than their cell, so the running sum turns them into start
    // offsets, with the total last.
    FCellStart.assign(size_t(FCols) * size_t(FRows) + 1, 0);
    FCellParts.clear();
    // Counted first, then filled, so that all cells share one array.
    int32_t X0, Y0, X1, Y1;
    for (const TCellPart& P : Parts)
        if (CellSpan(P.R, X0, Y0, X1, Y1))
            for (int32_t Y = Y0; Y <= Y1; ++Y)
                for (int32_t X = X0; X <= X1; ++X)
                    ++FCellStart[size_t(Y * FCols + X) + 1];
    for (size_t C = 1; C < FCellStart.size(); ++C)
        FCellStart[C] += FCellStart[C - 1];
    FCellParts.resize(FCellStart.back());
    std::vector<uint32_t> Next(FCellStart.begin(), FCellStart.end() - 1);
    for (const TCellPart& P : Parts)
        if (CellSpan(P.R, X0, Y0, X1, Y1))
            for (int32_t Y = Y0; Y <= Y1; ++Y)
                for (int32_t X = X0; X <= X1; ++X)
                    FCellParts[Next[size_t(Y * FCols + X)]++] = P;
}

size_t TPaintListIndex::SlotOf(const TControl* Control) const
{
    // The product's top bits choose the slot, since aligned pointers differ little in their low
    // bits.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(Control)) * 0x9E3779B97F4A7C15ull) >> (64 - FSlotBits));
}

bool TPaintListIndex::CellSpan(const TRect& R, int32_t& X0, int32_t& Y0, int32_t& X1, int32_t& Y1) const
{
    if (IsEmpty(R) || FCols == 0)
        return false;
    X0 = std::max((R.Left >> FShift) - FLeft, 0);
    Y0 = std::max((R.Top >> FShift) - FTop, 0);
    // Right and Bottom are exclusive: a rectangle ending at 64 stays in cell 0.
    X1 = std::min(((R.Right - 1) >> FShift) - FLeft, FCols - 1);
    Y1 = std::min(((R.Bottom - 1) >> FShift) - FTop, FRows - 1);
    return X0 <= X1 && Y0 <= Y1;
}

int32_t TPaintListIndex::IndexOf(const std::vector<TQuickPaintEntry>& Entries, const TControl& Control)
{
    if (!FBuilt)
        Build(Entries);
    // An empty slot still holds the default entry of -1, the answer for an absent control.
    for (size_t S = SlotOf(&Control);; S = (S + 1) & (FByControl.size() - 1))
        if (FByControl[S].Control == &Control || !FByControl[S].Control)
            return FByControl[S].Entry;
}

void TPaintListIndex::Meeting(const std::vector<TQuickPaintEntry>& Entries, const TRect& R,
                              std::vector<uint32_t>& Found)
{
    Found.clear();
    if (!FBuilt)
        Build(Entries);
    int32_t X0, Y0, X1, Y1;
    if (!CellSpan(R, X0, Y0, X1, Y1))
        return;
    size_t Listed = 0;
    for (int32_t Y = Y0; Y <= Y1; ++Y)
        Listed += FCellStart[size_t(Y * FCols + X1) + 1] - FCellStart[size_t(Y * FCols + X0)];
    // A large area meets most entries: walking the list is cheaper than the cells.
    if (Listed >= Entries.size()) {
        for (uint32_t I = uint32_t(Entries.size()); I-- > 0;)
            if (RectsMeet(Entries[I].R, R))
                Found.push_back(I);
        return;
    }
    // Raising the query number unmarks all entries at once; only when it wraps to 0 must old marks
    // be wiped.
    if (++FQuery == 0) {
        std::fill(FSeen.begin(), FSeen.end(), 0);
        FQuery = 1;
    }
    for (int32_t Y = Y0; Y <= Y1; ++Y) {
        const uint32_t End = FCellStart[size_t(Y * FCols + X1) + 1];
        for (uint32_t C = FCellStart[size_t(Y * FCols + X0)]; C < End; ++C) {
            const TCellPart& P = FCellParts[C];
            // A part can lie in several cells, and sharing a cell does not yet mean touching R.
            if (FSeen[P.Entry] != FQuery && RectsMeet(P.R, R)) {
                FSeen[P.Entry] = FQuery;
                Found.push_back(P.Entry);
            }
        }
    }
    // Cells yield entries in no useful order, so the painting order is restored here.
    std::sort(Found.begin(), Found.end(), std::greater<>());
}
