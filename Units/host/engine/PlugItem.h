#pragma once
// One tile of the plugin and project picker: a preset of the plugin database, a channel or a
// pattern of the project, or a category tile that filters the others.
#include <cstdint>
#include <memory>
#include <string>

#include "Units/gui/DIBmp.h"
#include "platform/win/WinTypes.h"

inline constexpr int32_t itGeneratorPreset = 0;
inline constexpr int32_t itEffectPreset = 1;
inline constexpr int32_t itChannel = 100;
inline constexpr int32_t itPattern = 200;
inline constexpr int32_t itGeneratorCategory = -1;
inline constexpr int32_t itEffectCategory = -2;
inline constexpr int32_t itChannelsCategory = -101;
inline constexpr int32_t itPatternsCategory = -201;
inline constexpr int32_t itAllCategory = -1000;
inline constexpr int32_t itGeneratorsMore = -1010; // "..." after the generators
inline constexpr int32_t itEffectsMore = -1011;    // "..." after the effects

struct TPlugItem {
    int32_t ItemType = 0;
    int32_t Tag = 0; // channel index or pattern number
    int32_t Color = -1;
    std::u16string FileName; // a category's folder ends in "/"
    std::u16string Title;
    std::u16string Category; // lines separated by CR
    std::u16string Tip;
    std::u16string PreviewPath;
    TRect ZoneR;
    float OrigCenterX = 0, OrigCenterY = 0, CenterX = 0, CenterY = 0, MCenterX = 0, MCenterY = 0;
    int32_t RowNum = 0, RowHeight = 0;
    std::unique_ptr<TDIB> Bitmap;
    uint8_t MarkNum = 0;
    bool Visible = true;
    bool ItemBreak = false;
    bool Filtered = false;
    float AnimPos = 0, AnimStep = 1, AnimOfs = 0, FadePos = 0, AnimAlpha = 0;

    bool IsCategory() const { return ItemType < 0; }
    bool IsPreset() const { return ItemType == itGeneratorPreset || ItemType == itEffectPreset; }
    // The tile's size: its picture's.
    int32_t TileWidth() const { return Bitmap ? Bitmap->Width() : 0; }
    int32_t TileHeight() const { return Bitmap ? Bitmap->Height() : 0; }
};
