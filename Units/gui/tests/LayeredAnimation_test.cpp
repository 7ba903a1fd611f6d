#include "Units/gui/LayeredAnimation.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Units/gui/tests/CsvNumbers.h"
#include "Units/gui/tests/DIBGolden.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

// A framed block on transparency: what a layered window's image looks like.
void PaintFramedBlock(TDIB& D)
{
    const int32_t W = D.Width(), H = D.Height();
    D.FillRect(D.GetRect(), 0, 256);
    D.FillRect({8, 8, W - 8, H - 8}, 0xFFE08020, 256);
    D.FillRect({16, 14, W - 16, H - 14}, 0xFF2040C0, 256);
    D.FillRect({W / 2 - 2, 14, W / 2 + 2, H - 14}, 0xFFF0F0F0, 256);
}

// The centre of the image's coverage, in pixel coordinates.
TPointA<double> AlphaCentre(const TDIB& D)
{
    double Sum = 0, X = 0, Y = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x) {
            const double A = D.GetPixelP(x, y)[3];
            Sum += A;
            X += A * x;
            Y += A * y;
        }
    return {X / Sum, Y / Sum};
}

void ExpectLayeredAnimGolden(const TDIB& D, const std::string& Name)
{
    ExpectDIBGolden(D, std::string(VN_TEST_DATA) + "/layered_anim/" + Name + ".png", 1);
}

} // namespace

// Positions with odd and even blur boxes, three image sizes and two zoom centres against the
// table a script works out from the formulas on its own.
TEST(LayeredAnimation, FramesMatchTheTableScript)
{
    VN_REQUIRE_TOOLS("python3");
    vntest::TTempFolder Folder;
    const std::string Csv = Folder.Path("frames.csv");
    ASSERT_EQ(std::system(("python3 " + std::string(VN_TEST_DATA) + "/layered_anim_frames.py " + Csv).c_str()), 0);
    const auto Rows = ReadCsvNumbers(Csv);
    ASSERT_EQ(Rows.size(), 210u);
    for (const auto& Row : Rows) {
        ASSERT_EQ(Row.size(), 27u);
        const auto Mode = TLAnimMode(Row[0]);
        SCOPED_TRACE(testing::Message() << "mode " << Row[0] << " s " << Row[1] << " size " << Row[2] << "x" << Row[3]
                                        << " centre " << Row[4] << "," << Row[5]);
        const TLayeredAnimFrame F = LayeredAnimFrame(Mode, float(Row[1]), int32_t(Row[2]), int32_t(Row[3]),
                                                     {float(Row[4]), float(Row[5])});
        EXPECT_NEAR(F.Fade, Row[26], 2e-7);
        if (Mode == LAM_Alpha)
            continue;
        EXPECT_EQ(F.BoxSize, Row[6]);
        EXPECT_EQ(F.Border, Row[7]);
        EXPECT_EQ(F.Shift, Row[8]);
        EXPECT_EQ(F.Source, (TRect{0, 0, int32_t(Row[9]), int32_t(Row[10])}));
        EXPECT_EQ(F.Kept, (TRect{int32_t(Row[19]), int32_t(Row[20]), int32_t(Row[21]), int32_t(Row[22])}));
        if (Mode == LAM_PerspUp || Mode == LAM_PerspDown) {
            for (size_t c = 0; c < 4; ++c) {
                EXPECT_NEAR(F.DestQuad[c].X, Row[11 + 2 * c], 1e-4) << "corner " << c;
                EXPECT_NEAR(F.DestQuad[c].Y, Row[12 + 2 * c], 1e-4) << "corner " << c;
            }
            EXPECT_EQ(F.SourceQuad[2].X, Row[9]);
            EXPECT_EQ(F.SourceQuad[2].Y, Row[10]);
        } else {
            EXPECT_NEAR(F.Scale, Row[23], 2e-7);
            EXPECT_NEAR(F.X0, Row[24], 1e-4);
            EXPECT_NEAR(F.Y0, Row[25], 1e-4);
        }
    }
}

// An odd box moves the geometry by the whole border, an even one by half a pixel less: either
// way the picture stays centred (across, for the tilts).
TEST(LayeredAnimation, OddAndEvenBlurBoxesKeepThePictureCentred)
{
    for (float s : {0.5f, 0.4f}) // boxes of 9 and 8
        for (TLAnimMode Mode : {LAM_Zoom, LAM_AltZoom, LAM_PerspUp, LAM_PerspDown}) {
            SCOPED_TRACE(testing::Message() << "s " << s << " mode " << int(Mode));
            ASSERT_EQ(LayeredAnimFrame(Mode, s, 61, 41, {0, 0}).BoxSize, s == 0.5f ? 9 : 8);
            TDIB D(61, 41, 32, true);
            PaintFramedBlock(D);
            PaintLayeredAnim(D, Mode, s, {0, 0});
            const TPointA<double> C = AlphaCentre(D);
            EXPECT_NEAR(C.X, 30, 0.1);
            if (Mode == LAM_Zoom || Mode == LAM_AltZoom) {
                EXPECT_NEAR(C.Y, 20, 0.1);
            }
        }
}

// One picture per mode halfway, looked at: LAM_Alpha only fades, the zooms shrink and blur,
// the tilts narrow the top or the bottom. A shown image stays as painted.
TEST(LayeredAnimation, EachModeHalfwayLooksAsReviewed)
{
    TDIB Painted(120, 80, 32, true), Shown(120, 80, 32, true);
    PaintFramedBlock(Painted);
    PaintFramedBlock(Shown);
    PaintLayeredAnim(Shown, LAM_Zoom, 0, {0, 0});
    EXPECT_EQ(std::memcmp(Shown.PBits(), Painted.PBits(), size_t(Painted.Size())), 0);
    const char* const Names[] = {"alpha", "zoom", "alt_zoom", "persp_up", "persp_down"};
    for (int32_t Mode = LAM_Alpha; Mode <= LAM_PerspDown; ++Mode) {
        SCOPED_TRACE(Names[Mode]);
        TDIB D(120, 80, 32, true);
        PaintFramedBlock(D);
        PaintLayeredAnim(D, TLAnimMode(Mode), 0.5f, {0, 0});
        ExpectLayeredAnimGolden(D, Names[Mode]);
    }
}
