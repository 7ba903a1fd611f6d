/*
 * Draws the vector frame styles in a grid on one bitmap and checks each by counting the pixels
 * that differ from the background, inside and outside the frame's rectangle. Both tests share the
 * cell sizes, the corner sets and the counting helper. One walks through all styles of its range,
 * up and pressed, and saves the sheet for viewing; the other draws pressed outline styles at two
 * scalings and compares the sheet with a stored image. A cell is counted right after its frame is
 * drawn, so a failure names the style and corner set at fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"
#include "Units/gui/tests/DIBGolden.h"
#include "testing/ScopedOverride.h"

namespace {

// The frame leaves (72 - 60) / 2 = 6 pixels at each side of its cell and (28 - 20) / 2 = 4 above
// and below, the margins in which stray pixels are looked for.
constexpr int32_t GalleryCellW = 72, GalleryCellH = 28, GalleryFrameW = 60, GalleryFrameH = 20;
constexpr uint32_t GalleryBack = 0x00443F3A; // a TColor
constexpr uint32_t GalleryFace = 0x00867A6C;

// Builds one of the corner sets by index. Sets 0 to 3 use one style for all corners, the later
// ones mix them.
TBtnCorners GalleryCorners(int Set)
{
    TBtnCorners C;
    switch (Set) {
    case 0: C.SetStyle(BC_Square); break;
    case 1: C.SetStyle(BC_Rounded_Medium); break;
    case 2: C.SetStyle(BC_Rounded_Full); break;
    case 3: C.SetStyle(BC_Pad_Light); break;
    case 4:
        // The call without a corner sets them all, so it has to come before the two that replace
        // the right-hand corners.
        C.SetStyle(BC_Rounded_Medium);
        C.SetStyle(FrameTopRight, BC_Arrow_Out_H);
        C.SetStyle(FrameBottomRight, BC_Arrow_Out_H);
        break;
    default:
        C.SetStyle(FrameTopLeft, BC_Skew_H);
        C.SetStyle(FrameBottomLeft, BC_Square);
        C.SetStyle(FrameTopRight, BC_Arrow_In_H);
        C.SetStyle(FrameBottomRight, BC_Arrow_In_H);
        break;
    }
    return C;
}
// Must match the switch above: cases 0 to 4 plus the default, which would otherwise repeat or be
// left out.
constexpr int GalleryCornerSets = 6;

// At rest these styles show nothing.
bool GalleryBlankAtRest(TBtnFrameStyle S) { return S >= FS_SoberOutlineTransparent && S <= FS_SoberPlainFadeIn; }

// Collects the two counts separately, because a frame must leave pixels inside and none outside.
struct TGalleryInk {
    int32_t Inside = 0, Outside = 0; // pixels changed from the background
};

// What a frame drawn at Frame changed in its cell, Margin pixels beyond it on each side.
TGalleryInk GalleryCellInk(const TDIB& Sheet, const TRect& Frame, int32_t MarginX, int32_t MarginY, uint32_t Back)
{
    TGalleryInk Ink;
    for (int32_t j = Frame.Top - MarginY; j < Frame.Bottom + MarginY; ++j)
        for (int32_t i = Frame.Left - MarginX; i < Frame.Right + MarginX; ++i) {
            // Right and bottom are exclusive, as in the rectangle itself: a frame from 6 to 66
            // covers 60 columns.
            const bool Inside = i >= Frame.Left && i < Frame.Right && j >= Frame.Top && j < Frame.Bottom;
            const bool Changed = Sheet.ReadPixel(i, j) != Back;
            // Each bool adds 0 or 1, so a changed pixel lands in exactly one of the counts.
            Ink.Inside += Inside && Changed;
            Ink.Outside += !Inside && Changed;
        }
    return Ink;
}

} // namespace

// Every vector style (rows) by corner set, up and pressed (columns), for people to look at: each
// frame shows and stays inside its rectangle.
TEST(VectorFrameGallery, EveryStyleCornerSetAndPressState)
{
    // The rows cover the enum range with both ends included; the columns hold each corner set
    // twice.
    constexpr int Rows = FS_PanelTab - FS_VectorTransparent + 1, Columns = 2 * GalleryCornerSets;
    TDIB Sheet(Columns * GalleryCellW, Rows * GalleryCellH, 32, true);
    // Frame colours are given as TColor, pixels have red and blue swapped and an opaque alpha:
    // 0x00443F3A becomes 0xFF3A3F44, the value ReadPixel is compared with.
    const uint32_t Back = SwapRB(GalleryBack) | 0xFF000000;
    Sheet.FillRect(Sheet.ClipR(), Back, 256);
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < Columns; ++Column) {
            const auto Style = TBtnFrameStyle(FS_VectorTransparent + Row);
            // Odd columns are pressed and Column / 2 is the corner set, so column 7 shows set 3
            // pressed.
            const bool Pressed = Column % 2;
            const int32_t x = Column * GalleryCellW + 6, y = Row * GalleryCellH + 4;
            TFrameDesc D;
            D.Color = GalleryFace;
            D.BackColor = GalleryBack;
            D.Press = Pressed ? 1 : 0;
            D.R = {float(x), float(y), float(x + GalleryFrameW), float(y + GalleryFrameH)};
            D.Corners = GalleryCorners(Column / 2);
            D.Style = Style;
            D.BorderEx = bsxSingle;
            DrawFrame(D, Sheet);
            const TGalleryInk Ink = GalleryCellInk(Sheet, {x, y, x + GalleryFrameW, y + GalleryFrameH}, 6, 4, Back);
            const std::string What = "style " + std::to_string(Style) + " corners " + std::to_string(Column / 2) +
                                     (Pressed ? " pressed" : " up");
            EXPECT_EQ(Ink.Outside, 0) << What;
            if (!Pressed && GalleryBlankAtRest(Style))
                EXPECT_EQ(Ink.Inside, 0) << What;
            else
                EXPECT_GT(Ink.Inside, 100) << What;
        }
    // The u"" prefix turns the joined literal, path macro included, into UTF-16. This picture goes
    // to the build tree and is not compared with anything.
    Sheet.SaveToPNGFile(u"" VN_BUILD_TREE "vector-frames-gallery.png", 0);
}

// The pressed outline styles (rows) by corner set, at 96 pixels per inch with double borders and
// at 192 with single ones, where their rings lie deepest inside the path: sharp bends and tight
// corners stay inside the frame (reviewed by eye; the sheet is the golden).
TEST(VectorFrameGallery, PressedOutlineStylesStayInsideTheirFramesAtTightBends)
{
    constexpr int32_t Rows = FS_SoberOutlineFill - FS_SoberOutline + 1, RowH = 2 * GalleryCellH;
    constexpr int32_t Columns = 2 * GalleryCornerSets;
    // The 96 PPI cells take one third of the width and the doubled cells of the 192 PPI half two
    // thirds: 6 x 72 x 3 = 1296.
    TDIB Sheet(GalleryCornerSets * GalleryCellW * 3, Rows * RowH, 32, true);
    const uint32_t Back = SwapRB(GalleryBack) | 0xFF000000;
    Sheet.FillRect(Sheet.ClipR(), Back, 256);
    vntest::TScopedOverride<int32_t> Threshold(MoveThreshold, MoveThreshold);
    TDispMetrics Design, Double;
    Design.SetPPI(96);
    Double.SetPPI(192);
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < Columns; ++Column) {
            const bool Scaled = Column >= GalleryCornerSets;
            const int32_t Scale = Scaled ? 2 : 1, Set = Column % GalleryCornerSets;
            // Column 8, for example, is set 2 at double size: its cell starts at 6 x 72 + 2 x 144
            // = 720 and its frame at 732.
            const int32_t CellX = Scaled ? GalleryCornerSets * GalleryCellW + Set * 2 * GalleryCellW : Set * GalleryCellW;
            // Rows are as high as a doubled cell, 56, so the small frame is centred: 14 + 4 = 18
            // pixels above it and 18 below.
            const int32_t x = CellX + 6 * Scale, y = Row * RowH + (Scaled ? 8 : GalleryCellH / 2 + 4);
            const TRect Frame{x, y, x + GalleryFrameW * Scale, y + GalleryFrameH * Scale};
            const auto Style = TBtnFrameStyle(FS_SoberOutline + Row);
            TFrameDesc D;
            D.Color = GalleryFace;
            D.BackColor = GalleryBack;
            D.Press = 1;
            D.R = {float(Frame.Left), float(Frame.Top), float(Frame.Right), float(Frame.Bottom)};
            D.Corners = GalleryCorners(Set);
            D.Style = Style;
            D.BorderEx = Scaled ? bsxSingle : bsxDouble;
            D.Metrics = Scaled ? &Double : &Design;
            DrawFrame(D, Sheet);
            // The margins grow with the scale, so the search again covers the cell's whole width
            // without reaching into the next.
            const TGalleryInk Ink = GalleryCellInk(Sheet, Frame, 6 * Scale, 4 * Scale, Back);
            const std::string What = "style " + std::to_string(Style) + " corners " + std::to_string(Set) +
                                     (Scaled ? " at 192" : " at 96");
            EXPECT_EQ(Ink.Outside, 0) << What;
            EXPECT_GT(Ink.Inside, 100) << What;
        }
    // Compared only after every cell is drawn, since the stored image shows the complete sheet.
    ExpectDIBGolden(Sheet, std::string(VN_TEST_DATA) + "/pressed_outline_frames.png", 2);
}
