#include <gtest/gtest.h>

#include <functional>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// A sub-pixel form against its three passes done by hand: byte k of every pixel is what the plain
// form writes with only byte k enabled and the shape moved by (k - 1) / 3; alpha stays; the mode
// ends at PM_Normal whatever it was.
TEST(DIBSubPixel, ThreePlanesThirdsApart)
{
    using TDraw = std::function<void(TDIB&, float)>;
    const struct { const char* Name; TDraw Draw, Sub; } Cases[] = {
        {"line", [](TDIB& B, float s) { B.DrawLineEx_A(4 + s, 5, 20 + s, 14, 2.5f, 0xC0804020, 0, 0.9f); },
         [](TDIB& B, float) { B.DrawLineEx_SA(4, 5, 20, 14, 2.5f, 0xC0804020, 0, 0.9f); }},
        {"disc", [](TDIB& B, float s) { B.DrawCircle_A(12.3f + s, 10.6f, 0, 7, 0xC0804020, 1); },
         [](TDIB& B, float) { B.DrawCircle_SA(12.3f, 10.6f, 0, 7, 0xC0804020, 1); }},
        {"ring", [](TDIB& B, float s) { B.DrawCircle_A(12.3f + s, 10.6f, 4, 8, 0xC0804020, 0.7f); },
         [](TDIB& B, float) { B.DrawCircle_SA(12.3f, 10.6f, 4, 8, 0xC0804020, 0.7f); }},
    };
    for (const auto& C : Cases) {
        TDIB Sub(26, 22, 32, true);
        FillRandom(Sub, 4);
        const TDIB Before(Sub, true);
        Sub.SetPixelMode(PM_Add);
        C.Sub(Sub, 0);
        EXPECT_EQ(Sub.PixelMode(), PM_Normal) << C.Name;
        for (int k = 0; k < 4; ++k) {
            TDIB Plane(Before, true);
            Plane.SetPixelMode(PM_ColPlane);
            Plane.PixelMode_ColPlane = k;
            if (k < 3)
                C.Draw(Plane, float(k - 1) / 3);
            for (int32_t y = 0; y < 22; ++y)
                for (int32_t x = 0; x < 26; ++x)
                    ASSERT_EQ(Sub.GetPixelP(x, y)[k], Plane.GetPixelP(x, y)[k]) << C.Name << " byte " << k;
        }
    }
}

} // namespace
