/*
 * Prepares tile pictures in memory: one function brightens and shadows a loaded picture in place,
 * the other draws a title as a picture for a tile that has none.
 */
#include "Units/host/engine/PlugTilePictures.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t ShadowSize = 3;
constexpr int32_t ShadowOpacity = 10; // sixteenths
constexpr int32_t TextPadding = 4;
constexpr uint32_t TextCentredMiddle = 2 | 24;

} // namespace

void FinishPresetPicture(TDIB& Picture)
{
    Picture.Lighten_Mul(Picture.GetRect(), 1.1f);
    Picture.Shadow(ShadowSize, ShadowOpacity, 0, ShadowSize);
}

std::unique_ptr<TDIB> MakeTextTile(TQuickFont& Font, const std::u16string& Text, int32_t MinWidth)
{
    double W = 0, H = 0;
    Font.GetTextWH(Text, W, H, 0, 0);
    // MinWidth is a lower bound: a title 310.2 pixels wide gives 311 + 8 = 319 pixels, so a long
    // name widens its tile instead of being cut.
    const int32_t Width = std::max(MinWidth, int32_t(std::ceil(W)) + 2 * TextPadding);
    const int32_t Height = std::max(1, int32_t(std::ceil(H)) + 2 * TextPadding);
    auto Tile = std::make_unique<TDIB>(Width, Height, 32, true);
    Tile->FillRect(Tile->GetRect(), 0, 256);
    Tile->DrawText(Font, Text, Width * 0.5, Height * 0.5, TextCentredMiddle, 0xFFFFFFFF, 256);
    return Tile;
}
