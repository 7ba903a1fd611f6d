#pragma once
// Where the picker's tiles stand: the category rows at the top of the two blocks (generators and
// effects, or patterns and channels), and the visible item tiles flowed in rows below them. The
// lengths are points at 96 PPI, scaled by the display.
#include <cstdint>

#include "Units/host/engine/PlugListPresets.h"

struct TPlugListLayoutArea {
    int32_t ClientWidth = 0, ClientHeight = 0;
    float Scaling = 1;      // the display's PPI / 96
    bool ProjectPicker = false;
    bool BothLists = true;  // the plugin picker asked for generators and effects
};

// 0 generators or patterns, 1 effects or channels, -1 "All".
int32_t PlugItemBlock(const TPlugItem& Item);
// Sets every tile's Visible, OrigCenterX, OrigCenterY, RowNum and RowHeight for the current
// category (CurCat, one of Items); a hidden tile keeps its place.
void LayoutPlugItems(TPlugItems& Items, const TPlugItem& CurCat, const TPlugListLayoutArea& Area);
// The height a tile glides to: its row's, or lower while it is hidden.
float TargetCenterY(const TPlugItem& Item, float Scaling);
