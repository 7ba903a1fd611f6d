#pragma once
// Finds the entries of a paint list by control and by area without walking the list: a small
// repaint (a knob turning) then costs the same in a window of a hundred controls as in one of
// a thousand. The cells hold the rectangles of each entry's visible part, so an entry under
// others is not found where it is covered. Built from the entries when first asked after a
// change.
#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

class TControl;
struct TQuickPaintEntry;

class TPaintListIndex {
public:
    void Clear();
    // The control's entry, not counting its post-paint one; -1 when it has none.
    int32_t IndexOf(const std::vector<TQuickPaintEntry>& Entries, const TControl& Control);
    // The entries whose visible part meets R, last entry first (the painting order). For an R
    // that covers most of the list: the entries whose bounding box meets it.
    void Meeting(const std::vector<TQuickPaintEntry>& Entries, const TRect& R, std::vector<uint32_t>& Found);

private:
    struct TCellPart {
        uint32_t Entry;
        TRect R;
    };
    void Build(const std::vector<TQuickPaintEntry>& Entries);
    // Files the parts of the entries' visible areas by cell.
    void PartsByCell(const std::vector<TCellPart>& Parts);
    // The cells R covers, clamped to the grid; false when none.
    bool CellSpan(const TRect& R, int32_t& X0, int32_t& Y0, int32_t& X1, int32_t& Y1) const;
    // Where the control's entry is looked for first in FByControl.
    size_t SlotOf(const TControl* Control) const;

    bool FBuilt = false;
    int32_t FShift = 6; // cells of 64 x 64 pixels unless the area is huge
    int32_t FLeft = 0, FTop = 0, FCols = 0, FRows = 0;
    std::vector<uint32_t> FCellStart; // cell C holds FCellParts[FCellStart[C] .. FCellStart[C + 1])
    std::vector<TCellPart> FCellParts;
    std::vector<uint32_t> FSeen; // per entry, the query that last found it
    uint32_t FQuery = 0;
    // Entries by control, open addressing in a power-of-two table: an invalidation looks here
    // and a hash map's division by a prime costs more than the probe.
    struct TControlSlot {
        const TControl* Control = nullptr;
        int32_t Entry = -1;
    };
    std::vector<TControlSlot> FByControl;
    int32_t FSlotBits = 0;
};
