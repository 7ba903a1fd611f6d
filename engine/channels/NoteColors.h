#pragma once
// The colours of the 16 note colour groups and the opacity of muted and unmuted notes, as the
// rack's note overviews draw them (pixel colours). The piano roll takes the same table.
#include <array>
#include <cstdint>

inline constexpr std::array<uint32_t, 16> NoteGroupColors = {
    0xFF9AE26A, 0xFF6AD2E2, 0xFF6A9AE2, 0xFF8A6AE2, 0xFFC26AE2, 0xFFE26AB2, 0xFFE26A7A, 0xFFE28A6A,
    0xFFE2B26A, 0xFFD2D26A, 0xFFB2E26A, 0xFF6AE28A, 0xFF6AE2C2, 0xFFA0A8B0, 0xFF8090A0, 0xFFD0D0D0,
};
// Index 0 unmuted, 1 muted; out of 256.
inline constexpr std::array<int32_t, 2> NoteOpacity = {224, 72};
