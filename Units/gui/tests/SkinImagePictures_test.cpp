#include <gtest/gtest.h>

#include <string>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"

namespace {

// Pixel of image i of a strip, at (x, y) inside the image.
uint32_t SkinImagePixel(const TDIBmp& Strip, int32_t i, int32_t x, int32_t y)
{
    return Strip.ReadPixel(i * Strip.ILWidth() + x, y);
}

// The strip against its golden PNG within 2 per byte (anti-aliasing differs between
// renderer builds).
void ExpectSkinGolden(const TDIBmp& Strip, const std::string& Name)
{
    ExpectDIBGolden(Strip, std::string(VN_TEST_DATA) + "/skin_images/" + Name + ".png", 2);
}

} // namespace

// Cell 20 x 30 at 96 PPI: inner face (5, 8, 14, 22), highlight band rows 10 and 11, rim
// (1.9, 5, 17.1, 25).
TEST(SkinImagePictures, StepButtonsDifferOnlyWhereTheirPartsSay)
{
    ASSERT_NE(AggFactory, nullptr);
    TFakeSkinImageWindows Windows;
    BuildStepButtonImages();
    const TDIBmp& S = *StepButtonStrip;
    bool GlintSeen = false;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool InBand = x >= 5 && x < 14 && y >= 9 && y < 13;
            for (int32_t i : {2, 3})
                if (SkinImagePixel(S, i, x, y) != SkinImagePixel(S, i + 2, x, y)) {
                    EXPECT_TRUE(InBand);
                    GlintSeen = true;
                }
            const bool OutsideRim = x < 1 || x >= 18 || y < 4 || y >= 26;
            if (OutsideRim) {
                EXPECT_EQ(SkinImagePixel(S, 0, x, y), SkinImagePixel(S, 1, x, y));
                EXPECT_EQ(SkinImagePixel(S, 2, x, y), SkinImagePixel(S, 3, x, y));
            }
        }
    EXPECT_TRUE(GlintSeen);
    // Opaque everywhere, the rack's colour in the cell's corner.
    EXPECT_EQ(SkinImagePixel(S, 0, 0, 0), 0xFF383C40u);
    for (int32_t x = 0; x < S.Width(); ++x)
        EXPECT_EQ(S.ReadPixel(x, 15) >> 24, 0xFFu);
}

// At 96 PPI the pieces are 8 x 7: ellipses of 7 x 7 (the edge) and 8 x 7 (the solid part).
TEST(SkinImagePictures, TrackPanelEndsAreClearInsideTheirQuarterEllipses)
{
    ASSERT_NE(AggFactory, nullptr);
    TFakeSkinImageWindows Windows;
    BuildTrackPanelImages();
    const TDIBmp& S = *TrackPanelCorners->Glyph();
    auto Inside = [](double dx, double dy, double rx, double ry) { return dx * dx / (rx * rx) + dy * dy / (ry * ry); };
    int32_t Clear = 0, Solid = 0;
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            // Lower end: centred at the top-left corner.
            if (Inside(x + 1, y + 1, 7, 7) <= 1) {
                EXPECT_EQ(SkinImagePixel(S, 0, x, y), 0u);
                ++Clear;
            }
            if (Inside(x, y, 8, 7) >= 1) {
                EXPECT_EQ(SkinImagePixel(S, 0, x, y), Windows.TrackColor);
                ++Solid;
            }
            // Upper end, one pixel higher: centred at the bottom-left corner (y = 6).
            if (y == 6 || Inside(x + 1, 6 - y, 7, 7) <= 1) {
                EXPECT_EQ(SkinImagePixel(S, 1, x, y), 0u);
                ++Clear;
            }
            if (y < 6 && Inside(x, 5 - y, 8, 7) >= 1) {
                EXPECT_EQ(SkinImagePixel(S, 1, x, y), Windows.TrackColor);
                ++Solid;
            }
            EXPECT_EQ(SkinImagePixel(S, 3, x, y), 0u);
        }
    EXPECT_GT(Clear, 20);
    EXPECT_GT(Solid, 4);
}

TEST(SkinImagePictures, CheckeredCornerFollowsTheEditorsPhase)
{
    TFakeSkinImageWindows Windows;
    const uint32_t Light = BrightenColor(0xFF1D262B, 18), Dark = BrightenColor(0xFF1D262B, 10);
    auto CornerPixel = [](int32_t Size16, int32_t x, int32_t y) {
        EditorScaledSizes.Size16 = Size16;
        BuildTrackPanelImages();
        return SkinImagePixel(*TrackPanelCorners->Glyph(), 2, x, y);
    };
    const uint32_t At16 = CornerPixel(16, 0, 6);
    EXPECT_TRUE(At16 == Light || At16 == Dark);
    EXPECT_EQ(CornerPixel(17, 0, 6), At16 == Light ? Dark : Light);
    EXPECT_EQ(CornerPixel(18, 0, 6), At16);
    EXPECT_NE(CornerPixel(16, 1, 6), At16);
    // The disc around the square's top-right corner is cleared, and the square ends at 7.
    EXPECT_EQ(CornerPixel(16, 6, 0), 0u);
    EXPECT_EQ(CornerPixel(16, 7, 6), 0u);
}

// Made by the test itself: VN_UPDATE_GOLDENS=1 build/asan/gui_tests --gtest_filter='SkinImagePictures.Goldens*'
TEST(SkinImagePictures, GoldensOfTheFourStripsPerScaling)
{
    ASSERT_NE(AggFactory, nullptr);
    for (int32_t PPI : {96, 120, 144, 192}) {
        SCOPED_TRACE(PPI);
        TFakeSkinImageWindows Windows(PPI);
        Windows.Cell = {Windows.Rack.ScalePixels(20), Windows.Rack.ScalePixels(30)};
        UpdateScaledGUIMetrics();
        BuildStepButtonImages();
        BuildTimeArrowImages();
        const std::string Ppi = std::to_string(PPI);
        ExpectSkinGolden(*StepButtonStrip, "step_buttons_" + Ppi);
        ExpectSkinGolden(*PlaylistCheckGlyphs->Glyph(), "playlist_checks_" + Ppi);
        ExpectSkinGolden(*Windows.ArrowList.Glyph(), "time_arrows_" + Ppi);
        ExpectSkinGolden(*TrackPanelCorners->Glyph(), "track_panel_" + Ppi);
    }
}

// Sizes are not checked: tiny cells give empty shapes and no bevel, never an error.
TEST(SkinImagePictures, TinyStepCellsDrawWithoutError)
{
    ASSERT_NE(AggFactory, nullptr);
    for (TPoint Cell : {TPoint{1, 1}, TPoint{2, 3}, TPoint{5, 4}, TPoint{8, 15}}) {
        SCOPED_TRACE(Cell.X * 100 + Cell.Y);
        TFakeSkinImageWindows Windows;
        Windows.Cell = Cell;
        BuildStepButtonImages();
        EXPECT_EQ(StepButtonStrip->Width(), 6 * Cell.X);
        EXPECT_EQ(StepButtonStrip->Height(), Cell.Y);
        EXPECT_EQ(StepButtonStrip->DirectAgg2D(), nullptr);
    }
}
