#pragma once
// What the X server shows of a screen area, saved as a picture for a person to look at.
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "platform/win/CodePage.h"
#include "platform/x11/tests/X11Session.h"

// Saves the same picture to every path given.
inline void SaveScreenPicture(const TRect& Area, const std::vector<std::string>& Paths)
{
    const int32_t W = Area.Right - Area.Left, H = Area.Bottom - Area.Top;
    const std::vector<uint32_t> Screen = x11test::Screenshot(Area);
    TDIBmp Shot(W, H, 32, true);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            Shot.DrawPixel_32(x, y, Screen[size_t(y) * size_t(W) + size_t(x)] | 0xFF000000);
    for (const std::string& Path : Paths)
        Shot.SaveToPNGFile(Utf8ToUtf16(Path), 0);
}

// The folder VN_SCREENSHOTS names, when it names one, gets the picture under Name.
inline void KeepScreenPicture(const TRect& Area, const std::string& Name)
{
    if (const char* Dir = std::getenv("VN_SCREENSHOTS"))
        SaveScreenPicture(Area, {std::string(Dir) + "/" + Name});
}
