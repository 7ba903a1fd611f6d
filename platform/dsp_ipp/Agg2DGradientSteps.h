#pragma once
// The colour index of each distance along a gradient DD subpixels long: d x Size / DD as AGG's
// gradient spans divide it, the last colour from DD on. Looked up, not divided, a pixel.
#include <agg_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Kept by the caller from fill to fill, and made again only for another length or number of
// colours: a run of distances a colour. Distances beyond a bounded table are divided after all.
class TGradientSteps {
public:
    // DD and Size at least 1, Size at most 256.
    void Make(int DD, unsigned Size)
    {
        if (DD == FDD && Size == FSize)
            return;
        FDD = DD;
        FSize = Size;
        FEnd = std::min(DD, MaxTable - 1);
        FIndex.resize(size_t(FEnd) + 1);
        size_t From = 0;
        for (unsigned i = 0; i < Size && From < FIndex.size(); ++i) {
            const size_t To = i + 1 < Size ? std::min(FIndex.size(), size_t(Start(i + 1))) : FIndex.size();
            std::fill(FIndex.begin() + ptrdiff_t(From), FIndex.begin() + ptrdiff_t(To), agg::int8u(i));
            From = To;
        }
    }

    // The index of distance d, 0 <= d <= DD.
    unsigned operator()(int d) const { return d <= FEnd ? FIndex[size_t(d)] : Divided(d); }

private:
    static constexpr int MaxTable = 1 << 17;

    // The first distance of colour i: where d x Size / DD reaches it.
    uint64_t Start(unsigned i) const { return (uint64_t(i) * uint64_t(FDD) + FSize - 1) / FSize; }
    unsigned Divided(int d) const
    {
        return unsigned(std::min<uint64_t>(uint64_t(d) * FSize / uint64_t(FDD), FSize - 1));
    }

    int FDD = 0, FEnd = -1;
    unsigned FSize = 0;
    std::vector<agg::int8u> FIndex;
};
