#pragma once
// The band records of a control bar and the layout of its rows: where each band goes, from the
// rows its breaks start and the places the user put the bands, so that bands of a row do not
// overlap, stay within the bar where they can, never start left of 0, and return toward their
// places when room opens. A pure function of the records, the aligned control and the bar's
// rectangle.
#include <cstdint>
#include <vector>

#include "platform/vcl/Controls.h"

// One per row that a docked control spans.
struct TBandRecord {
    TControl* Control = nullptr;
    TRect Insets{0, 0, 0, 0};
    bool Visible = true;
    bool Break = false; // starts a row; always on the first band
    TPoint RequestedPos{0, 0};
    int32_t Width = 0;  // the control's width and the left and right insets
    int32_t Height = 0; // the row height of the band
    int32_t Row = 0;
    TBandRecord* Upper = nullptr; // the band of the row above, for a control spanning rows
    TBandRecord* Lower = nullptr;
    bool WorkBreak = false;
    TPoint WorkPos{0, 0};
    int32_t WorkWidth = 0;
};

// Rows (Row) and places (WorkPos) of Items, in the bar's order, within Rect. AControl is the
// control being aligned: it keeps its place and the others make room. Designing counts hidden
// bands as shown.
void LayoutBandRows(const std::vector<TBandRecord*>& Items, const TControl* AControl, const TRect& Rect,
                    bool Designing);
