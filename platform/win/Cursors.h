#pragma once
// Cursors made from pictures: 32-bit pixels 0xAARRGGBB with straight (not premultiplied)
// alpha, rows from the top, and a hot spot. The backend shows the current one.
#include <vector>

#include "platform/win/Input.h"

struct TCursorPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels; // Width x Height
};

struct TIconInfo {
    bool fIcon = false; // false: a cursor with the hot spot below
    uint32_t xHotspot = 0;
    uint32_t yHotspot = 0;
    TCursorPicture Color;
};

// 0 for an empty picture, a pixel count that does not match, or a hot spot outside it.
HCURSOR CreateIconIndirect(const TIconInfo& Info);
bool DestroyCursor(HCURSOR Cursor); // false for the standard cursors and unknown handles
// The picture of a cursor made here; false for the standard ones.
bool GetIconInfo(HCURSOR Cursor, TIconInfo& Info);
