#include "Units/controls/WAVScope_Volumeter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

class TVolumeterProbe : public TWAVVolumeter {
public:
    using TWAVVolumeter::TWAVVolumeter;
    int32_t Invalidations = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TWAVVolumeter::Invalidate();
    }
};

constexpr uint32_t Unlit = 0xFF000000, LitColor = 0xFFFFFFFF, Clipping = 0xFFFF0000, LitRight = 0xFF00FF00;

// Three flat images of W x H: unlit black, lit white, clipping red; the lit image's right half
// green when Halves, to tell the channels of a full image apart.
void FillImages(TDIBmpList& List, int32_t W, int32_t H, bool Halves = false)
{
    TDIBmp& G = *List.Glyph();
    G.SetSize(3 * W, H, 32);
    G.FillRect({0, 0, W, H}, Unlit, 256);
    G.FillRect({W, 0, 2 * W, H}, LitColor, 256);
    if (Halves)
        G.FillRect({W + W / 2, 0, 2 * W, H}, LitRight, 256);
    G.FillRect({2 * W, 0, 3 * W, H}, Clipping, 256);
    G.SetILCount(3);
}

// A stereo horizontal meter 100 x 12 with 100 x 6 images, a level of 10 per pixel.
class Volumeter : public ::testing::Test {
protected:
    TVolumeterProbe& Make(TRect Bounds = {10, 10, 110, 22}, int32_t ImageW = 100, int32_t ImageH = 6)
    {
        FillImages(List, ImageW, ImageH);
        auto& V = Kit.Place<TVolumeterProbe>(Bounds, nullptr);
        V.BmpList = &List;
        V.SetMax(1000);
        V.Snap = 0;
        return V;
    }
    TControlKit Kit;
    TDIBmpList List{nullptr};
};

} // namespace

TEST_F(Volumeter, StartsAsTheMainWindowExpects)
{
    TWAVVolumeter V(nullptr);
    EXPECT_EQ(V.Orientation(), trHorizontal);
    EXPECT_TRUE(V.Stereo);
    EXPECT_EQ(V.Snap, 3);
    EXPECT_EQ(V.Max(), 32767);
    EXPECT_EQ(V.DecaySpeed, 3276);
    EXPECT_EQ(V.ClipDuration, 0);
    EXPECT_EQ(V.Scale(), 0); // until it is first placed
    EXPECT_TRUE(V.ControlStyle & csOpaque);
}

TEST_F(Volumeter, LevelsBecomeLengthsRoundedToTheSnap)
{
    auto& V = Make();
    EXPECT_DOUBLE_EQ(V.Scale(), 0.1);
    const struct {
        uint8_t Snap;
        float Level, Size;
    } Cases[] = {{3, 100, 9}, {0, 100, 10}, {1, 100, 10}, {3, 0, 0}, {3, -50, 0}, {0, 755, 75.5f}, {4, 155, 16}};
    for (const auto& C : Cases) {
        V.Snap = C.Snap;
        EXPECT_FLOAT_EQ(V.LevelToSize(C.Level), C.Size) << int(C.Snap) << " " << C.Level;
    }
    for (int32_t Max : {0, -7}) {
        V.SetMax(Max);
        EXPECT_DOUBLE_EQ(V.Scale(), 100) << Max; // counted as 1
    }
}

TEST_F(Volumeter, AHorizontalBarLightsWholeColumnsAndBlendsTheNext)
{
    auto& V = Make();
    V.Snap = 1;
    V.VolT[0] = 755; // 75.5 pixels
    V.UpdateDisplay();
    EXPECT_FLOAT_EQ(V.SizeT[0], 75.5f);
    const auto DIB = TControlKit::Render(V);
    for (int32_t y = 0; y < 6; ++y) {
        EXPECT_EQ(DIB->ReadPixel(0, y), LitColor);
        EXPECT_EQ(DIB->ReadPixel(74, y), LitColor);
        EXPECT_TRUE(NearColor(DIB->ReadPixel(75, y), 0xFF808080, 1)) << std::hex << DIB->ReadPixel(75, y);
        EXPECT_EQ(DIB->ReadPixel(76, y), Unlit);
        EXPECT_EQ(DIB->ReadPixel(99, y), Unlit);
        EXPECT_EQ(DIB->ReadPixel(0, y + 6), Unlit); // the right channel, stacked below
    }
    // A level past the end lights the whole bar and nothing beyond it.
    V.VolT[1] = 1500;
    V.UpdateDisplay();
    const auto Over = TControlKit::Render(V);
    EXPECT_EQ(Over->ReadPixel(99, 6), LitColor);
    EXPECT_EQ(Over->ReadPixel(0, 6), LitColor);
}

TEST_F(Volumeter, VerticalBarsFillFromTheBottomSideBySide)
{
    auto& V = Make({10, 10, 22, 110}, 6, 100);
    V.SetOrientation(trVertical);
    EXPECT_DOUBLE_EQ(V.Scale(), 0.1);
    V.VolT[0] = 255; // 25.5 pixels: rows 75 to 99 lit, row 74 half
    V.VolT[1] = 1000;
    V.UpdateDisplay();
    const auto DIB = TControlKit::Render(V);
    for (int32_t x : {0, 5}) {
        EXPECT_EQ(DIB->ReadPixel(x, 73), Unlit);
        EXPECT_TRUE(NearColor(DIB->ReadPixel(x, 74), 0xFF808080, 1)) << std::hex << DIB->ReadPixel(x, 74);
        EXPECT_EQ(DIB->ReadPixel(x, 75), LitColor);
        EXPECT_EQ(DIB->ReadPixel(x, 99), LitColor);
    }
    for (int32_t y : {0, 50, 99})
        EXPECT_EQ(DIB->ReadPixel(6, y), LitColor) << y;
}

TEST_F(Volumeter, AFullImageGivesEachChannelItsHalf)
{
    auto& V = Make({10, 10, 22, 110}, 12, 100);
    FillImages(List, 12, 100, true);
    V.SetOrientation(trVertical);
    V.Options = wvFullImage;
    V.VolT[0] = V.VolT[1] = 500;
    V.UpdateDisplay();
    const auto DIB = TControlKit::Render(V);
    EXPECT_EQ(DIB->ReadPixel(0, 80), LitColor);
    EXPECT_EQ(DIB->ReadPixel(5, 80), LitColor);
    EXPECT_EQ(DIB->ReadPixel(6, 80), LitRight);
    EXPECT_EQ(DIB->ReadPixel(11, 80), LitRight);
    EXPECT_EQ(DIB->ReadPixel(6, 20), Unlit);
}

TEST_F(Volumeter, AMonoMeterDrawsAndResetsItsFirstChannelOnly)
{
    auto& V = Make();
    V.Stereo = false;
    V.VolT[0] = V.VolT[1] = 500;
    V.UpdateDisplay();
    EXPECT_EQ(V.SizeT[1], 0);
    const auto DIB = TControlKit::Render(V, 0x12345678);
    EXPECT_EQ(DIB->ReadPixel(10, 0), LitColor);
    EXPECT_EQ(DIB->ReadPixel(10, 6), 0x12345678u); // untouched
    V.Reset();
    EXPECT_EQ(V.VolT[0], 0);
    EXPECT_EQ(V.SizeT[0], 0);
    EXPECT_EQ(V.VolT[1], 500);
}

TEST_F(Volumeter, TheClipIndicatorHoldsForItsDuration)
{
    auto& V = Make();
    V.ClipDuration = 3;
    V.VolT[0] = 500;
    V.UpdateDisplay();
    const auto Shows = [&] { return TControlKit::Render(V)->ReadPixel(10, 0); };
    V.SetClip(0, true);
    V.Invalidations = 0;
    V.UpdateDisplay();
    EXPECT_EQ(V.Invalidations, 1);
    EXPECT_EQ(Shows(), Clipping);
    // Another clip while it is on restarts the count without a repaint.
    V.SetClip(0, false);
    V.SetClip(0, true);
    V.UpdateDisplay();
    EXPECT_EQ(V.Invalidations, 1);
    for (int32_t i = 1; i <= 3; ++i) {
        V.SetClip(0, false);
        V.UpdateDisplay();
        EXPECT_EQ(Shows(), i < 3 ? Clipping : LitColor) << i;
        EXPECT_EQ(V.Invalidations, i < 3 ? 1 : 2) << i;
    }
    EXPECT_EQ(TControlKit::Render(V)->ReadPixel(10, 6), Unlit); // the other channel never clipped
    V.ClipDuration = 0;
    V.SetClip(1, true);
    V.VolT[1] = 500;
    V.UpdateDisplay();
    EXPECT_EQ(TControlKit::Render(V)->ReadPixel(10, 6), LitColor);
    V.SetClip(2, true); // no such channel
    V.SetClip(-1, true);
}

TEST_F(Volumeter, OnlyAChangeRepaints)
{
    auto& V = Make();
    V.Invalidations = 0;
    V.UpdateDisplay();
    EXPECT_EQ(V.Invalidations, 0);
    V.VolT[1] = 300;
    V.UpdateDisplay();
    V.UpdateDisplay();
    EXPECT_EQ(V.Invalidations, 1);
    V.Reset();
    EXPECT_EQ(V.Invalidations, 1); // shown by the next update
    V.UpdateDisplay();
    EXPECT_EQ(V.Invalidations, 2);
    EXPECT_EQ(V.SizeT[1], 0);
}

TEST_F(Volumeter, AVerticalResizeKeepsTheLitFraction)
{
    auto& V = Make({10, 10, 22, 110}, 6, 100);
    V.SetOrientation(trVertical);
    V.VolT[0] = 500;
    V.UpdateDisplay();
    EXPECT_FLOAT_EQ(V.SizeT[0], 50);
    V.SetBounds(10, 10, 12, 240);
    V.UpdateDisplay();
    EXPECT_FLOAT_EQ(V.SizeT[0], 120);
}

TEST_F(Volumeter, WithoutImagesOnlyTheEventPaints)
{
    auto& V = Make();
    V.BmpList = nullptr;
    int32_t Painted = 0;
    V.OnPaint = [&](TObject&) { ++Painted; };
    V.VolT[0] = 500;
    V.UpdateDisplay();
    EXPECT_EQ(DrawnBounds(*TControlKit::Render(V)), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(Painted, 1);
    V.ComputeBmpList(0, 0x00FFFFFF, 0, 0, 0, 0); // nothing to render into
}

// The three images rendered for a 300 x 24 meter: 300 x 12 each, three background rows below
// the bars. The ends are read a pixel in, where the ramp has a step to go (hence 6 there).
// Colours are TColor values chosen so that the clip image's lightness (x 2.5) is
// easy to work out by hand: dark red 0x40 (lightness 0.125) becomes 0x9F (0.3125 at full
// saturation), grey 0x30 becomes 0x78.
TEST_F(Volumeter, ComputedImagesAreBackgroundLitAndBrighterLit)
{
    auto& V = Make({10, 10, 310, 34});
    constexpr uint32_t Back = 0x00201810, Green = 0x0000FF00, DarkRed = 0x00000040, Grey = 0x00303030;
    V.ComputeBmpList(0, Back, Green, DarkRed, Grey, 3);
    const TDIBmp& G = *List.Glyph();
    ASSERT_EQ(G.Width(), 900);
    ASSERT_EQ(G.Height(), 12);
    EXPECT_EQ(List.DefaultWidth, 300);
    EXPECT_EQ(List.DefaultHeight, 12);
    const uint32_t BackPixel = 0xFF101820;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 300; x += 7)
            ASSERT_EQ(G.ReadPixel(x, y), BackPixel) << x << "," << y;
    const int32_t Mid = int32_t(0.2 + 299.6 * 208 / 256);
    const struct {
        int32_t Image;
        uint32_t Left, Middle, Right;
    } Cases[] = {{1, 0xFF00FF00, 0xFF400000, 0xFF303030}, {2, 0xFF00FF00, 0xFF9F0000, 0xFF787878}};
    for (const auto& C : Cases) {
        const int32_t x0 = 300 * C.Image;
        EXPECT_TRUE(NearColor(G.ReadPixel(x0 + 1, 4), C.Left, 6)) << C.Image << std::hex << " " << G.ReadPixel(x0 + 1, 4);
        EXPECT_TRUE(NearColor(G.ReadPixel(x0 + Mid, 4), C.Middle, 4))
            << C.Image << std::hex << " " << G.ReadPixel(x0 + Mid, 4);
        EXPECT_TRUE(NearColor(G.ReadPixel(x0 + 298, 4), C.Right, 6))
            << C.Image << std::hex << " " << G.ReadPixel(x0 + 298, 4);
        for (int32_t x = x0; x < x0 + 300; ++x) {
            // The bar's rows alike but for the highlight in row 1, brightest in the middle.
            for (int32_t y = 3; y <= 7; ++y)
                ASSERT_EQ(G.ReadPixel(x, y), G.ReadPixel(x, 2)) << x << "," << y;
            for (int32_t y = 9; y < 12; ++y)
                ASSERT_EQ(G.ReadPixel(x, y), BackPixel) << x << "," << y;
        }
        const uint32_t Top = G.ReadPixel(x0 + 150, 1), Below = G.ReadPixel(x0 + 150, 2);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ColorByte(Top, k) - ColorByte(Below, k), 0x20, 1) << C.Image << " byte " << k;
        EXPECT_EQ(G.ReadPixel(x0 + 2, 1), G.ReadPixel(x0 + 2, 2)) << C.Image;
    }
}

// Scaling stretches the images to the control's resolution, and the bar's scale follows the size.
TEST_F(Volumeter, ScalingStretchesTheImagesToTheDisplay)
{
    auto& V = Make();
    TDispMetrics& Metrics = *GetDispMetrics(V);
    const TDispMetrics Saved = Metrics;
    V.ChangeScale(1, 1);
    EXPECT_EQ(List.Glyph()->Width(), 300);
    Metrics.SetPPI(192);
    V.ChangeScale(2, 1);
    Metrics = Saved;
    EXPECT_EQ(List.Glyph()->Width(), 600);
    EXPECT_EQ(List.Glyph()->Height(), 12);
    EXPECT_EQ(V.Width(), 200);
    EXPECT_DOUBLE_EQ(V.Scale(), 0.2);
}
