#pragma once
// The eight zones of a form's border that resize it, as the forms' hit tests number them:
// 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom right.
#include <cstdint>

#include "platform/vcl/Controls.h"

inline bool IsLeftZone(int32_t Zone) { return Zone == 1 || Zone == 4 || Zone == 7; }
inline bool IsRightZone(int32_t Zone) { return Zone == 2 || Zone == 5 || Zone == 8; }
inline bool IsTopZone(int32_t Zone) { return Zone >= 3 && Zone <= 5; }
inline bool IsBottomZone(int32_t Zone) { return Zone >= 6 && Zone <= 8; }

// The sizing arrow over a zone; the default cursor elsewhere.
inline TCursor ZoneCursor(int32_t Zone)
{
    switch (Zone) {
    case 1:
    case 2: return crSizeWE;
    case 3:
    case 6: return crSizeNS;
    case 4:
    case 8: return crSizeNWSE;
    case 5:
    case 7: return crSizeNESW;
    default: return crDefault;
    }
}
