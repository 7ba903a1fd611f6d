#pragma once
// A list of pictures of one size, drawn by index into a device context.
#include <cstdint>
#include <vector>

#include "platform/vcl/Component.h"

class TImageList : public TComponent {
public:
    TImageList(TComponent* AOwner, int32_t AWidth = 16, int32_t AHeight = 16);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // A new size empties the list.
    void SetSize(int32_t AWidth, int32_t AHeight);
    int32_t Count() const { return int32_t(FImages.size()); }
    // Pixels 0xAARRGGBB (premultiplied), Width x Height, top-down; the new image's index.
    // EComponentError for a wrong pixel count, and nothing is added.
    int32_t Add(const std::vector<uint32_t>& Pixels);
    void Delete(int32_t Index);
    void Clear() { FImages.clear(); }
    // Lays image Index over (X, Y) of DC by its alpha, clipped as the DC clips; a disabled image
    // in grey.
    // False for an index outside the list.
    bool Draw(HDC DC, int32_t X, int32_t Y, int32_t Index, bool Enabled = true) const;

private:
    int32_t FWidth, FHeight;
    std::vector<std::vector<uint32_t>> FImages;
};
