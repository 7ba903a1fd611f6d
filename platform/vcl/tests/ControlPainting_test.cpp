/*
 * Checks painting down to single pixels: windowless and windowed controls on a form, image lists,
 * system colours and canvas lines. Control tests show the form, pump its messages and read the
 * result back with FormPixel; the others draw into a small pixel vector through a surface DC.
 * Colours given to controls and canvases hold red in the lowest byte, while the pixels read back
 * hold it in the third byte with alpha on top, so the same colour looks reversed in the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/tests/ControlFixture.h"

using namespace vcltest;

namespace {

// Fills more than its bounds: what lands outside must be clipped away.
class TFilledBox : public TGraphicControl {
public:
    // Sets the bounds before the parent, so the box is already in place when it joins the form.
    TFilledBox(TWinControl& Parent, TRect Bounds, TColor AColor) : TGraphicControl(&Parent), Fill(AColor)
    {
        SetBoundsRect(Bounds);
        SetParent(&Parent);
    }
    // Changing this alone repaints nothing; the caller must also call Invalidate.
    TColor Fill;
    int32_t Paints = 0;

protected:
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush.Color = Fill;
        // In the control's own coordinates: a 40 x 40 box fills from -10 to 50 in each direction,
        // and only 0 to 40 may show.
        Canvas()->FillRect({-10, -10, Width() + 10, Height() + 10});
    }
};

// Fills its client area and then draws a black frame on the edge, so corner and inner pixels tell
// frame and fill apart.
class TFilledPanel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        Canvas()->Brush.Color = Color();
        Canvas()->FillRect(GetClientRect());
        Canvas()->Brush.Color = clBlack;
        Canvas()->FrameRect(GetClientRect());
    }
};

// Reads from the picture last shown for the window, in window coordinates that must lie inside it.
// With no picture it returns a value whose alpha differs from the opaque pixels the tests expect,
// so the comparison fails instead of crashing.
uint32_t FormPixel(TWinControl& Form, int32_t X, int32_t Y)
{
    auto Shown = HeadlessBackend()->Shown(Form.Handle());
    return Shown ? Shown->Pixels[size_t(Y * Shown->Width + X)] : 0xDEADBEEF;
}

class ControlPainting : public ControlTest {};

} // namespace

TEST_F(ControlPainting, WindowlessChildrenPaintInTheParentsPaintAtTheirOriginAndClip)
{
    // Blue 33, green 22, red 11, which reads back as 0xFF112233.
    Form->SetColor(0x332211);
    auto* Panel = new TFilledPanel(Form);
    Panel->SetBounds(10, 10, 50, 50);
    Panel->SetColor(clRed);
    Panel->SetParent(Form);
    auto* Box = new TFilledBox(*Form, {100, 20, 140, 60}, 0xFF0000);
    // At (20, 20) inside a panel at (10, 10), so it covers 30 to 40 on the form.
    auto* Inner = new TFilledBox(*Panel, {20, 20, 30, 30}, 0x00FF00);
    Form->Show();
    PumpControls();
    EXPECT_EQ(FormPixel(*Form, 5, 5), 0xFF112233u);     // the form's colour
    EXPECT_EQ(FormPixel(*Form, 10, 10), 0xFF000000u);   // the panel's frame
    EXPECT_EQ(FormPixel(*Form, 20, 20), 0xFFFF0000u);   // the panel
    EXPECT_EQ(FormPixel(*Form, 35, 35), 0xFF00FF00u);   // the panel's windowless child
    EXPECT_EQ(FormPixel(*Form, 100, 20), 0xFF0000FFu);  // the box's corner
    EXPECT_EQ(FormPixel(*Form, 139, 59), 0xFF0000FFu);
    EXPECT_EQ(FormPixel(*Form, 99, 20), 0xFF112233u);   // clipped at its bounds
    EXPECT_EQ(FormPixel(*Form, 140, 59), 0xFF112233u);
    // One paint of the form reaches the nested child exactly once.
    EXPECT_EQ(Inner->Paints, 1);

    // Invalidating the box repaints it in the form's next paint; a hidden one is not painted.
    int32_t Before = Box->Paints;
    Box->Fill = 0x00FFFF;
    Box->Invalidate();
    PumpControls();
    EXPECT_EQ(Box->Paints, Before + 1);
    EXPECT_EQ(FormPixel(*Form, 120, 40), 0xFFFFFF00u);
    Box->Hide();
    PumpControls();
    EXPECT_EQ(Box->Paints, Before + 1);
    EXPECT_EQ(FormPixel(*Form, 120, 40), 0xFF112233u);

    // Outside a paint the canvas draws at the control's origin, within its bounds.
    auto* Canvas = static_cast<TControlCanvas*>(Inner->Canvas());
    // Drawing outside a paint needs the canvas acquired first and released afterwards.
    Canvas->Acquire();
    Canvas->Brush.Color = clWhite;
    Canvas->FillRect({-5, -5, 5, 5});
    Canvas->Release();
    // The rectangle is cut to (0, 0, 5, 5) of the control, which is 30 to 35 on the form: 34 turns
    // white and 29 stays the panel's red.
    EXPECT_EQ(FormPixel(*Form, 34, 34), 0xFFFFFFFFu);
    EXPECT_EQ(FormPixel(*Form, 29, 34), 0xFFFF0000u);
}

TEST(ImageList, DrawsByIndexAndRefusesWhatDoesNotFit)
{
    TImageList Images(nullptr, 2, 2);
    EXPECT_EQ(Images.Add({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}), 0);
    // An image needs width times height pixels, here four. A wrong count raises and adds nothing.
    EXPECT_THROW(Images.Add({0xFF000000}), EComponentError);
    EXPECT_EQ(Images.Count(), 1);

    std::vector<uint32_t> Pixels(4 * 4, 0xFF000000);
    TDCSurface Surface;
    Surface.Bits = reinterpret_cast<uint8_t*>(Pixels.data());
    Surface.Width = 4;
    Surface.Height = 4;
    // Bytes per row: 4 pixels of 4 bytes.
    Surface.Stride = 16;
    Surface.BitCount = 32;
    HDC DC = CreateSurfaceDC(Surface);
    EXPECT_TRUE(Images.Draw(DC, 1, 1, 0));
    // Image pixel (0, 0) lands at (1, 1) and the last one at (2, 2), while the surface around them
    // stays black.
    EXPECT_EQ(Pixels[1 * 4 + 1], 0xFFFF0000u);
    EXPECT_EQ(Pixels[2 * 4 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(Pixels[0], 0xFF000000u);
    EXPECT_TRUE(Images.Draw(DC, 0, 0, 0, false)); // disabled: grey
    uint32_t Grey = Pixels[0];
    // Grey means that all three colour bytes are equal; the exact shade is left open.
    EXPECT_EQ(Grey & 0xFF, (Grey >> 8) & 0xFF);
    EXPECT_EQ(Grey & 0xFF, (Grey >> 16) & 0xFF);
    EXPECT_FALSE(Images.Draw(DC, 0, 0, 1));
    EXPECT_FALSE(Images.Draw(DC, 0, 0, -1));
    DeleteDC(DC);
    // Images of the old size can't be kept, so changing the size empties the list.
    Images.SetSize(3, 3);
    EXPECT_EQ(Images.Count(), 0);
}

TEST(SystemColors, SystemColoursComeFromTheTableOthersStay)
{
    EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(clActiveCaption), 0xD1B499u);
    EXPECT_EQ(ColorToRGB(clCaptionText), 0x000000u);
    // Without the system flag the value passes through unchanged.
    EXPECT_EQ(ColorToRGB(0x3B3731), 0x3B3731u);
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u); // no such system colour
}

TEST(CanvasLines, OnePixelInThePenColourWithoutTheEndPoint)
{
    std::vector<uint32_t> Pixels(8 * 8, 0xFF000000);
    TDCSurface Surface;
    Surface.Bits = reinterpret_cast<uint8_t*>(Pixels.data());
    Surface.Width = Surface.Height = 8;
    Surface.Stride = 32;
    Surface.BitCount = 32;
    TCanvas Canvas;
    Canvas.Handle = CreateSurfaceDC(Surface);
    // With this origin, logical (0, 0) falls on surface pixel (1, 1), so each lit pixel in the
    // table is one more than the point drawn in both directions.
    SetWindowOrgEx(Canvas.Handle, -1, -1, nullptr); // drawn through the DC's origin
    Canvas.Pen.Color = 0x0000FF;
    // The slanted case goes 3 across and 2 down from (0, 4): the rows 4, 4.67 and 5.33 round to 4,
    // 5 and 5, which are surface rows 5, 6 and 6. In the last case the surface columns would be -2
    // and -1, both off the surface.
    const struct {
        TPoint From, To;
        std::vector<TPoint> Lit; // surface pixels
    } Cases[] = {
        {{0, 0}, {3, 0}, {{1, 1}, {2, 1}, {3, 1}}},
        {{3, 2}, {0, 2}, {{4, 3}, {3, 3}, {2, 3}}},  // leftward: still the start, not the end
        {{6, 5}, {6, 3}, {{7, 6}, {7, 5}}},
        {{2, 2}, {2, 2}, {}},
        {{0, 4}, {3, 6}, {{1, 5}, {2, 6}, {3, 6}}},  // slanted
        {{-3, 0}, {-1, 0}, {}},                      // clipped away
    };
    for (const auto& C : Cases) {
        std::fill(Pixels.begin(), Pixels.end(), 0xFF000000);
        Canvas.MoveTo(C.From.X, C.From.Y);
        Canvas.LineTo(C.To.X, C.To.Y);
        // The pen moves to the end point even when nothing was drawn.
        EXPECT_EQ(Canvas.PenPos(), C.To);
        std::vector<TPoint> Lit;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (Pixels[size_t(y * 8 + x)] != 0xFF000000)
                    Lit.push_back({x, y});
        std::vector<TPoint> Want = C.Lit;
        // The scan above collects pixels row by row, while the table lists them in drawing order,
        // so the expected ones are sorted to match.
        auto Order = [](TPoint A, TPoint B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; };
        std::sort(Want.begin(), Want.end(), Order);
        EXPECT_EQ(Lit, Want) << C.From.X << "," << C.From.Y << " to " << C.To.X << "," << C.To.Y;
        if (!Lit.empty()) {
            EXPECT_EQ(Pixels[size_t(Lit[0].Y * 8 + Lit[0].X)], 0xFFFF0000u);
        }
    }
    // Given in logical coordinates: the surface's 0 to 8 shifted by the origin of -1.
    EXPECT_EQ(Canvas.ClipRect(), (TRect{-1, -1, 7, 7}));
    DeleteDC(Canvas.Handle);
    // A canvas without a handle reports an empty clip rectangle.
    Canvas.Handle = nullptr;
    EXPECT_EQ(Canvas.ClipRect(), (TRect{}));
}
