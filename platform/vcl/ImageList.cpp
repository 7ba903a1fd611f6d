/*
 * Stores each image as its own pixel vector and blends one onto a device context by index. The
 * width and height belong to the whole list, so Add checks the pixel count against them and a real
 * size change drops all images.
 */
#include "platform/vcl/ImageList.h"

#include <algorithm>

TImageList::TImageList(TComponent* AOwner, int32_t AWidth, int32_t AHeight)
    : TComponent(AOwner), FWidth(std::max(AWidth, 1)), FHeight(std::max(AHeight, 1))
{
}

void TImageList::SetSize(int32_t AWidth, int32_t AHeight)
{
    // Limited before the comparison, so asking for 0 on a list already 1 wide is no change.
    AWidth = std::max(AWidth, 1);
    AHeight = std::max(AHeight, 1);
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    FWidth = AWidth;
    FHeight = AHeight;
    FImages.clear();
}

int32_t TImageList::Add(const std::vector<uint32_t>& Pixels)
{
    if (Pixels.size() != size_t(FWidth) * size_t(FHeight))
        throw EComponentError(u"The image does not have the size of the image list");
    FImages.push_back(Pixels);
    return Count() - 1;
}

void TImageList::Delete(int32_t Index)
{
    // Indexes outside the list are ignored; images after the deleted one move down by one.
    if (Index >= 0 && Index < Count())
        FImages.erase(FImages.begin() + Index);
}

bool TImageList::Draw(HDC DC, int32_t X, int32_t Y, int32_t Index, bool Enabled) const
{
    if (Index < 0 || Index >= Count())
        return false;
    // Greying works on this copy, so the stored image keeps its colours.
    std::vector<uint32_t> Pixels = FImages[size_t(Index)];
    if (!Enabled)
        for (uint32_t& P : Pixels) {
            uint32_t R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
            // The weights add up to 256, so white stays 255 and pure red becomes 255 * 77 >> 8 =
            // 76. An average of premultiplied channels cannot exceed their largest, so the grey
            // still fits the alpha.
            uint32_t Grey = (R * 77 + G * 151 + B * 28) >> 8;
            P = (P & 0xFF000000u) | Grey << 16 | Grey << 8 | Grey;
        }
    TDCSurface Source;
    Source.Bits = reinterpret_cast<uint8_t*>(Pixels.data());
    Source.Width = FWidth;
    Source.Height = FHeight;
    Source.Stride = int64_t(FWidth) * 4;
    Source.BitCount = 32;
    BlendSurfaceToDC(DC, X, Y, FWidth, FHeight, Source, 0, 0);
    return true;
}
