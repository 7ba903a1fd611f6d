#include "platform/vcl/SystemColors.h"

#include <array>

namespace {

// The desktop's classic scheme, by system colour index (0x00BBGGRR).
constexpr std::array<uint32_t, 25> SystemColorTable = {
    0xC8C8C8, // scroll bar
    0x000000, // desktop
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application work space
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
};

} // namespace

uint32_t ColorToRGB(TColor Color)
{
    if ((uint32_t(Color) & 0xFF000000u) != uint32_t(clSystemColor))
        return uint32_t(Color) & 0x00FFFFFFu;
    uint32_t Index = uint32_t(Color) & 0xFFu;
    return Index < SystemColorTable.size() ? SystemColorTable[Index] : 0;
}
