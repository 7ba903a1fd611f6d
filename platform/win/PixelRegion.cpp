/*
 * Builds, tests and combines sets of pixels kept in a pixman 32-bit region. Rectangles come in as
 * four edges while pixman takes an origin and an unsigned size, so empty or inverted ones are
 * turned away before a negative width could wrap to a huge one. The rectangle forms of the set
 * operations try the region's extents first and fall back on pixman's general operations only when
 * the extents can't settle the answer.
 */
#include "platform/win/PixelRegion.h"

#include <algorithm>

namespace wincore {

TPixelRegion::TPixelRegion(const TRect& R)
{
    if (IsEmptyRect(R))
        pixman_region32_init(&FRegion);
    else
        pixman_region32_init_rect(&FRegion, R.Left, R.Top, uint32_t(R.Right - R.Left), uint32_t(R.Bottom - R.Top));
}

// Called from the copy constructor, where FRegion is still raw memory: the init has to come first,
// because pixman's copy looks at the data the destination already holds.
void TPixelRegion::CopyFrom(const TPixelRegion& Other)
{
    pixman_region32_init(&FRegion);
    pixman_region32_copy(&FRegion, &Other.FRegion);
}

std::vector<TRect> TPixelRegion::Rects() const
{
    int Count = 0;
    // B points into the region's own storage, so the boxes are copied out and the result stays
    // valid when the region changes.
    const pixman_box32_t* B = pixman_region32_rectangles(&FRegion, &Count);
    std::vector<TRect> Out;
    Out.reserve(size_t(Count));
    for (int I = 0; I < Count; ++I)
        Out.push_back({B[I].x1, B[I].y1, B[I].x2, B[I].y2});
    return Out;
}

bool TPixelRegion::Contains(TPoint P) const
{
    return pixman_region32_contains_point(&FRegion, P.X, P.Y, nullptr);
}

bool TPixelRegion::Meets(const TRect& R) const
{
    if (IsEmptyRect(R))
        return false;
    pixman_box32_t Box{R.Left, R.Top, R.Right, R.Bottom};
    // Partial and full overlap both count, so only OUT means no shared pixel.
    return pixman_region32_contains_rectangle(&FRegion, &Box) != PIXMAN_REGION_OUT;
}

void TPixelRegion::SetRect(const TRect& R)
{
    // Frees the old rectangle data first; the init calls overwrite the pointer without looking at
    // it.
    pixman_region32_fini(&FRegion);
    if (IsEmptyRect(R))
        pixman_region32_init(&FRegion);
    else
        pixman_region32_init_rect(&FRegion, R.Left, R.Top, uint32_t(R.Right - R.Left), uint32_t(R.Bottom - R.Top));
}

namespace {

bool BoxInside(const pixman_box32_t& B, const TRect& R)
{
    return B.x1 >= R.Left && B.y1 >= R.Top && B.x2 <= R.Right && B.y2 <= R.Bottom;
}

// Right and bottom edges are exclusive: a box ending at x 10 and a rectangle starting at x 10
// touch but do not meet.
bool BoxMeets(const pixman_box32_t& B, const TRect& R)
{
    return B.x1 < R.Right && R.Left < B.x2 && B.y1 < R.Bottom && R.Top < B.y2;
}

} // namespace

// The rectangle forms below answer from the extents when they can: a small update region tested
// against a whole window is the common case, and pixman's general pass would copy it.
void TPixelRegion::Intersect(const TRect& R)
{
    if (IsEmptyRect(R)) {
        Clear();
        return;
    }
    // Extents of (10,10)-(20,20) against a window of (0,0)-(800,600) lose nothing, so the region
    // stays as it is.
    if (Empty() || BoxInside(FRegion.extents, R))
        return;
    pixman_region32_intersect_rect(&FRegion, &FRegion, R.Left, R.Top, uint32_t(R.Right - R.Left),
                                   uint32_t(R.Bottom - R.Top));
}

void TPixelRegion::Unite(const TRect& R)
{
    if (!IsEmptyRect(R))
        pixman_region32_union_rect(&FRegion, &FRegion, R.Left, R.Top, uint32_t(R.Right - R.Left),
                                   uint32_t(R.Bottom - R.Top));
}

void TPixelRegion::Subtract(const TRect& R)
{
    if (IsEmptyRect(R) || Empty())
        return;
    const pixman_box32_t& B = FRegion.extents;
    if (!BoxMeets(B, R))
        return;
    // The extents enclose every rectangle of the region, so once they lie inside R nothing
    // remains.
    if (BoxInside(B, R))
        Clear();
    else
        Subtract(TPixelRegion(R));
}

void TPixelRegion::Xor(const TPixelRegion& Other)
{
    // The overlap has to be taken before Unite changes this region. For x ranges 0-10 and 5-15 it
    // is 5-10; the union 0-15 less that leaves 0-5 and 10-15.
    TPixelRegion Both(*this);
    Both.Intersect(Other);
    Unite(Other);
    Subtract(Both);
}

TPixelRegion TPixelRegion::Moved(int32_t DX, int32_t DY) const
{
    TPixelRegion R(*this);
    R.Offset(DX, DY);
    return R;
}

} // namespace wincore
