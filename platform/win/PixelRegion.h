#pragma once
// Inside the window core: a set of pixels as sorted bands of rectangles (pixman's regions),
// owned by value. Regions, device contexts and the update regions of windows share it.
#include <pixman.h>

#include <algorithm>
#include <vector>

#include "platform/win/WinTypes.h"

namespace wincore {

class TPixelRegion {
public:
    TPixelRegion() { pixman_region32_init(&FRegion); }
    explicit TPixelRegion(const TRect& R);
    // A region without rectangle data of its own (empty or one rectangle) is copied whole, as
    // pixman's copy does it, without a call.
    TPixelRegion(const TPixelRegion& Other)
    {
        if (OwnsNoData(Other.FRegion))
            FRegion = Other.FRegion;
        else
            CopyFrom(Other);
    }
    TPixelRegion& operator=(const TPixelRegion& Other)
    {
        if (this == &Other)
            return *this;
        if (OwnsNoData(Other.FRegion) && OwnsNoData(FRegion))
            FRegion = Other.FRegion;
        else
            pixman_region32_copy(&FRegion, &Other.FRegion);
        return *this;
    }
    // Moves hand the rectangle data over: regions pass through every paint and invalidation.
    TPixelRegion(TPixelRegion&& Other) noexcept : FRegion(Other.FRegion) { pixman_region32_init(&Other.FRegion); }
    TPixelRegion& operator=(TPixelRegion&& Other) noexcept
    {
        if (this != &Other) {
            pixman_region32_fini(&FRegion);
            FRegion = Other.FRegion;
            pixman_region32_init(&Other.FRegion);
        }
        return *this;
    }
    ~TPixelRegion() { pixman_region32_fini(&FRegion); }

    // Read from pixman's public fields as its own accessors do: regions are asked these on
    // every paint and invalidation, and a call into the library costs more than the answer.
    bool Empty() const { return FRegion.data && !FRegion.data->numRects; }
    TRect Box() const
    {
        return Empty() ? TRect{} : TRect{FRegion.extents.x1, FRegion.extents.y1, FRegion.extents.x2, FRegion.extents.y2};
    }
    std::vector<TRect> Rects() const;
    int32_t RectCount() const { return FRegion.data ? int32_t(FRegion.data->numRects) : 1; }
    bool Contains(TPoint P) const;
    bool Meets(const TRect& R) const;
    bool operator==(const TPixelRegion& Other) const { return pixman_region32_equal(&FRegion, &Other.FRegion); }

    void Clear() { pixman_region32_clear(&FRegion); }
    void SetRect(const TRect& R);
    void Intersect(const TPixelRegion& Other) { pixman_region32_intersect(&FRegion, &FRegion, &Other.FRegion); }
    void Intersect(const TRect& R);
    void Unite(const TPixelRegion& Other) { pixman_region32_union(&FRegion, &FRegion, &Other.FRegion); }
    void Unite(const TRect& R);
    void Subtract(const TPixelRegion& Other) { pixman_region32_subtract(&FRegion, &FRegion, &Other.FRegion); }
    void Subtract(const TRect& R);
    void Xor(const TPixelRegion& Other);
    void Offset(int32_t DX, int32_t DY)
    {
        if (DX || DY)
            pixman_region32_translate(&FRegion, DX, DY);
    }
    // The region moved by (DX, DY), this one unchanged.
    TPixelRegion Moved(int32_t DX, int32_t DY) const;

    pixman_region32_t* Raw() { return &FRegion; }
    const pixman_region32_t* Raw() const { return &FRegion; }

private:
    static bool OwnsNoData(const pixman_region32_t& R) { return !R.data || !R.data->size; }
    void CopyFrom(const TPixelRegion& Other);

    pixman_region32_t FRegion;
};

// An empty rectangle has Right <= Left or Bottom <= Top.
inline bool IsEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
inline TRect MovedRect(const TRect& R, int32_t DX, int32_t DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }
inline TRect IntersectRects(const TRect& A, const TRect& B)
{
    const TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    return IsEmptyRect(R) ? TRect{} : R;
}

} // namespace wincore
