#pragma once
// A knob strip for the track slider's tests: three images of W x H, a dark frame round a fill of
// grey (normal), light (pressed) and dark red (disabled), with a white centre line.
#include <memory>

#include "Units/gui/BmpLists.h"

inline std::unique_ptr<TDIBmpList> KnobStrip(int32_t W, int32_t H)
{
    TDIBmp Strip(3 * W, H, 32, true);
    const uint32_t Fill[] = {0xFF8890A0, 0xFFD0D8E8, 0xFF603030};
    for (int32_t i = 0; i < 3; ++i) {
        Strip.FillRect({i * W, 0, i * W + W, H}, 0xFF202020, 256);
        Strip.FillRect({i * W + 1, 1, i * W + W - 1, H - 1}, Fill[i], 256);
        Strip.FillRect({i * W + 2, H / 2, i * W + W - 2, H / 2 + 1}, 0xFFFFFFFF, 256);
    }
    Strip.SetILCount(3);
    auto List = std::make_unique<TDIBmpList>(nullptr);
    List->SetGlyph(Strip);
    return List;
}
