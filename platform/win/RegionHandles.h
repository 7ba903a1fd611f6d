#pragma once
// Inside the window core: what an HRGN holds, for the device contexts and painting.
#include "platform/win/PixelRegion.h"
#include "platform/win/Regions.h"

struct HRGN__ {
    explicit HRGN__(wincore::TPixelRegion R) : Pixels(std::move(R)) {}
    explicit HRGN__(const TRect& R) : Pixels(R) {}
    wincore::TPixelRegion Pixels;
};

namespace wincore {

// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int32_t KindOf(const TPixelRegion& R);
HRGN NewRegion(TPixelRegion R);

} // namespace wincore
