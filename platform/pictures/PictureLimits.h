#pragma once
// A compressed picture can declare far more pixels than its bytes need: its size is held to
// what a skin or artwork may reasonably be, and refused before anything is reserved for it.
#include <cstdint>

inline constexpr int64_t MaxCompressedPictureSide = 32768;
inline constexpr int64_t MaxCompressedPicturePixels = int64_t(1) << 25; // 128 MB at 32 bits

inline bool CompressedPictureTooLarge(int64_t Width, int64_t Height)
{
    return Width > MaxCompressedPictureSide || Height > MaxCompressedPictureSide ||
           Width * Height > MaxCompressedPicturePixels;
}
