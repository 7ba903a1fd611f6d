#pragma once
// The plugin picker's tiles from one folder of the plugin database ("Generators/" or
// "Effects/"): a tile per preset title, however many folders hold it, and a category tile per
// first-level folder.
#include <memory>
#include <string>
#include <vector>

#include "Units/host/engine/PlugItem.h"

class TQuickFont;

using TPlugItems = std::vector<std::unique_ptr<TPlugItem>>;

struct TPresetFolderScan {
    std::u16string Folder;   // ends in "/"
    int32_t PresetType = itGeneratorPreset;
    bool SkipVoice = false;  // leave out the presets lying directly in "Voice/"
    TQuickFont* TitleFont = nullptr; // draws the titles of presets without a picture
    int32_t TextTileWidth = 300;
};

// The preset tiles in title order (without case), each with its picture (lightened and
// shadowed), tip and preview sound from its description file.
TPlugItems ReadPresetTiles(const TPresetFolderScan& Scan);
// The category tiles of the folder's first-level folders, sorted by name, without pictures.
TPlugItems ReadCategoryTiles(const std::u16string& Folder, int32_t CategoryType);
