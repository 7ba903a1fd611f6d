#pragma once
// The size rule of plugin editor thumbnails.
#include <cstdint>

struct TThumbnailSize {
    int32_t Width = 0, Height = 0;
};

// A snapshot of Width x Height at PPI (at least 96) gives a thumbnail at most 128 pixels high and
// 256 wide, never more than half the snapshot's height.
TThumbnailSize ThumbnailSize(int32_t Width, int32_t Height, int32_t PPI);
