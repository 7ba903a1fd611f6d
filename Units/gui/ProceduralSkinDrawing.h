#pragma once
// Helpers the drawn skin images share.
#include <cstdint>

#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"

// Fills the canvas's current path with its fill colour or gradient.
inline void FillSkinPath(TDIB& Strip) { Strip.Agg2D().drawPath(TAgg2D::FillOnly); }

// Sizes the strip to Count images of W x H at 32 bits, filled with Background at full opacity.
inline void PrepareSkinStrip(TDIBmp& Strip, int32_t W, int32_t H, int32_t Count, uint32_t Background)
{
    Strip.SetSize(Count * W, H, 32);
    Strip.SetILCount(Count);
    Strip.FillRect(Strip.GetRect(), Background, 256);
}

// The shared list, made when missing.
inline TDIBmpList& SharedSkinList(TDIBmpList*& List)
{
    if (!List)
        List = new TDIBmpList(nullptr);
    return *List;
}
