#pragma once
// Rectangles as the drawing code and the image primitives take them.
#include <algorithm>

#include "platform/dsp_ipp/ippi.h"
#include "platform/win/WinTypes.h"

inline IppiSize SizeOf(const TRect& R) { return {R.Right - R.Left, R.Bottom - R.Top}; }

inline bool IsEmpty(const TRect& R) { return R.Left >= R.Right || R.Top >= R.Bottom; }

// The overlap of A and B, all zero when there is none.
inline TRect Intersection(const TRect& A, const TRect& B)
{
    const TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    return IsEmpty(R) ? TRect{} : R;
}

// Whether A and B overlap.
inline bool RectsMeet(const TRect& A, const TRect& B)
{
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

inline TRect MovedRect(const TRect& R, int32_t DX, int32_t DY)
{
    return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}
