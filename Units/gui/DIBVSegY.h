#pragma once
// The limits of one waveform column, carried from column to column so that a steep curve stays
// joined: the previous (1) and current (2) upper and lower limits and the raw pair last given.
// Screen y grows downward, so an upper limit is the smaller number.
#include <cstdint>

enum TVSegYFlag : uint32_t {
    VSegY_FirstColumn = 1, // the column stands alone; the previous limits equal the new ones
    VSegY_NoJoin = 2       // the new pair is not joined to the previous raw pair
};

struct TVSegY {
    float yMax1 = 0, yMax2 = 0, yMin1 = 0, yMin2 = 0, OldyMax = 0, OldyMin = 0;

    // The next column's pair (either order), widened (Step 2, 3) or narrowed (Step 0, -1) by up
    // to a quarter pixel; steps outside -1..3 count as the nearest end. Narrowing stops at the
    // column's middle.
    void Advance(float a, float b, int8_t Step, uint32_t Flags);
    // The same, widened by Margin pixels.
    void AdvanceThick(float a, float b, float Margin, uint32_t Flags);

private:
    // Orders a >= b, moves the current limits to the previous ones and takes the new pair.
    void TakePair(float& a, float& b, uint32_t Flags);
    void Finish(float a, float b, float Margin, uint32_t Flags);
};
