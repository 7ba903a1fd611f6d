#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBGolden.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/DeviceContext.h"

// Image-list pictures lie over what the bitmap holds by their alpha: a soft disc over a
// gradient, as shown and as disabled; the transparent corners leave the gradient as it was.
TEST(ImageListBlend, PicturesBlendOverTheBitmap)
{
    constexpr int32_t Side = 16;
    TImageList Images(nullptr, Side, Side);
    std::vector<uint32_t> Disc(Side * Side);
    for (int32_t y = 0; y < Side; ++y)
        for (int32_t x = 0; x < Side; ++x) {
            const double r = std::hypot(x + 0.5 - Side / 2.0, y + 0.5 - Side / 2.0);
            const uint32_t A = uint32_t(std::clamp((7 - r) * 128, 0.0, 255.0));
            Disc[size_t(y * Side + x)] = A << 24 | (A * 0xE0 / 255) << 16 | (A * 0x40 / 255) << 8 | (A * 0x20 / 255);
        }
    Images.Add(Disc);
    TDIB D(2 * Side + 6, Side + 4, 32, true);
    for (int32_t x = 0; x < D.Width(); ++x)
        D.FillRect({x, 0, x + 1, D.Height()}, 0xFF000000 | uint32_t(x * 6) << 8 | uint32_t(255 - x * 6), 256);
    const TDIB Before(D, true);
    TDCSurface Surface;
    Surface.Bits = D.PBits();
    Surface.Width = D.Width();
    Surface.Height = D.Height();
    Surface.Stride = D.Stride();
    Surface.BitCount = 32;
    HDC DC = CreateSurfaceDC(Surface);
    ASSERT_TRUE(Images.Draw(DC, 2, 2, 0));
    ASSERT_TRUE(Images.Draw(DC, Side + 4, 2, 0, false));
    DeleteDC(DC);
    EXPECT_EQ(D.ReadPixel(2, 2), Before.ReadPixel(2, 2));                       // transparent corner
    EXPECT_EQ(D.ReadPixel(2 + Side / 2, 2 + Side / 2), 0xFFE04020u);           // opaque middle
    const uint32_t Edge = D.ReadPixel(2 + Side / 2, 2 + 1), Under = Before.ReadPixel(2 + Side / 2, 2 + 1);
    EXPECT_NE(Edge, Under);                                                     // the soft edge mixes
    EXPECT_NE(Edge, 0xFFE04020u);
    EXPECT_EQ(Edge >> 24, 0xFFu);
    ExpectDIBGolden(D, std::string(VN_TEST_DATA) + "/image_list_blend.png", 0);
}
