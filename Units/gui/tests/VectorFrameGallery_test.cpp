#include <gtest/gtest.h>

#include "Units/gui/VectorFrames.h"

namespace {

constexpr int32_t GalleryCellW = 72, GalleryCellH = 28, GalleryFrameW = 60, GalleryFrameH = 20;
constexpr uint32_t GalleryBack = 0x00443F3A; // a TColor
constexpr uint32_t GalleryFace = 0x00867A6C;

TBtnCorners GalleryCorners(int Set)
{
    TBtnCorners C;
    switch (Set) {
    case 0: C.SetStyle(BC_Square); break;
    case 1: C.SetStyle(BC_Rounded_Medium); break;
    case 2: C.SetStyle(BC_Rounded_Full); break;
    case 3: C.SetStyle(BC_Pad_Light); break;
    case 4:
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
constexpr int GalleryCornerSets = 6;

// At rest these styles show nothing.
bool GalleryBlankAtRest(TBtnFrameStyle S) { return S >= FS_SoberOutlineTransparent && S <= FS_SoberPlainFadeIn; }

} // namespace

// Every vector style (rows) by corner set, up and pressed (columns), for people to look at: each
// frame shows and stays inside its rectangle.
TEST(VectorFrameGallery, EveryStyleCornerSetAndPressState)
{
    constexpr int Rows = FS_PanelTab - FS_VectorTransparent + 1, Columns = 2 * GalleryCornerSets;
    TDIB Sheet(Columns * GalleryCellW, Rows * GalleryCellH, 32, true);
    const uint32_t Back = SwapRB(GalleryBack) | 0xFF000000;
    Sheet.FillRect(Sheet.ClipR(), Back, 256);
    for (int Row = 0; Row < Rows; ++Row)
        for (int Column = 0; Column < Columns; ++Column) {
            const auto Style = TBtnFrameStyle(FS_VectorTransparent + Row);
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
            int32_t Ink = 0, Outside = 0;
            for (int32_t j = y - 4; j < y - 4 + GalleryCellH; ++j)
                for (int32_t i = x - 6; i < x - 6 + GalleryCellW; ++i) {
                    const bool Inside = i >= x && i < x + GalleryFrameW && j >= y && j < y + GalleryFrameH;
                    const bool Changed = Sheet.ReadPixel(i, j) != Back;
                    Ink += Inside && Changed;
                    Outside += !Inside && Changed;
                }
            const std::string What = "style " + std::to_string(Style) + " corners " + std::to_string(Column / 2) +
                                     (Pressed ? " pressed" : " up");
            EXPECT_EQ(Outside, 0) << What;
            if (!Pressed && GalleryBlankAtRest(Style))
                EXPECT_EQ(Ink, 0) << What;
            else
                EXPECT_GT(Ink, 100) << What;
        }
    Sheet.SaveToPNGFile(u"" VN_BUILD_TREE "vector-frames-gallery.png", 0);
}
