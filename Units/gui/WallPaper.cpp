/*
 * Cuts a wallpaper into copy jobs and draws them. WallPaperCells does the arithmetic without
 * touching a surface; both Paint methods pass it the bitmap size, margins and offset and copy each
 * cell it returns. Without a bitmap they fill the clip with the owner's colour instead, or draw
 * nothing if there is no owner.
 */
#include "Units/gui/WallPaper.h"

#include <algorithm>

#include "platform/vcl/SystemColors.h"

namespace {

// Tiling would never advance past a cell of no width or height.
bool CanTile(int32_t BW, int32_t BH, const TRect& B, TPoint C, int32_t CW, int32_t CH)
{
    const bool HasMiddle = BW - B.Right - B.Left >= 1 && BH - B.Bottom - B.Top >= 1;
    // The first cell runs from the starting offset up to the far margin; a large negative offset
    // or a small control can leave it empty.
    const bool FirstCellFits = std::min(CW, BW + C.X) - B.Right >= 1 && std::min(CH, BH + C.Y) - B.Bottom >= 1;
    return HasMiddle && FirstCellFits;
}

} // namespace

std::vector<TWallPaperCell> WallPaperCells(int32_t BW, int32_t BH, const TRect& B, TPoint C, int32_t CW, int32_t CH,
                                           int32_t ClipR, int32_t ClipB)
{
    std::vector<TWallPaperCell> Cells;
    // The clip limits just the right and bottom, so cells to the left of it or above it are still
    // listed.
    const int32_t EndX = std::min(CW, ClipR), EndY = std::min(CH, ClipB);
    if (EndX <= 0 || EndY <= 0 || BW <= 0 || BH <= 0)
        return Cells;
    if (!CanTile(BW, BH, B, C, CW, CH)) {
        // The bitmap's column 0 sits at C.X; whatever lies outside the control is cut off.
        const int32_t DestX = std::max(C.X, 0), DestY = std::max(C.Y, 0);
        // An offset of -8 starts at bitmap column 8 and control column 0; an offset of 8 starts at
        // bitmap column 0 and control column 8.
        const int32_t X = DestX - C.X, Y = DestY - C.Y;
        const int32_t W = std::min(BW - X, CW - DestX), H = std::min(BH - Y, CH - DestY);
        if (W > 0 && H > 0)
            Cells.push_back({X, Y, W, H, DestX, DestY});
        return Cells;
    }
    // The first row includes the top margin and stops before the bottom one. Rows follow the same
    // scheme as the columns below.
    int32_t Y = -C.Y, H = std::min(CH, BH + C.Y) - B.Bottom, DestY = 0;
    while (DestY < EndY) {
        // Take a 100 wide bitmap, side margins of 10, no offset and a control 250 wide. The first
        // cell covers 0 to 90, middle parts of 80 and 70 reach 240, and the right margin fills the
        // last 10.
        int32_t X = -C.X, W = std::min(CW, BW + C.X) - B.Right, DestX = 0;
        while (DestX < EndX) {
            Cells.push_back({X, Y, W, H, DestX, DestY});
            DestX += W;
            if (DestX < CW - B.Right) {
                X = B.Left;
                W = std::min(CW - B.Right - DestX, BW - B.Right - B.Left);
            } else {
                // The right margin ends exactly at CW, which ends the loop. With a margin of 0,
                // DestX is already at CW, so no empty cell is added.
                X = BW - B.Right;
                W = B.Right;
            }
        }
        DestY += H;
        if (DestY < CH - B.Bottom) {
            Y = B.Top;
            H = std::min(CH - B.Bottom - DestY, BH - B.Bottom - B.Top);
        } else {
            Y = BH - B.Bottom;
            H = B.Bottom;
        }
    }
    return Cells;
}

void TWallPaper::SetBorder(const TRect& R)
{
    FBorder = R;
    FHasBorder = R.Left < R.Right && R.Top < R.Bottom;
}

void TWallPaper::Paint(TDIB& DIB, int32_t ControlW, int32_t ControlH, int32_t Alpha) const
{
    const TRect& Clip = DIB.ClipR();
    if (!HasBitmap()) {
        // ColorToRGB keeps red in the low byte, hence the swap, and the top byte makes the colour
        // opaque. Alpha applies to this fill; the bitmap below is drawn without it.
        if (Alpha >= 1 && Owner)
            DIB.FillRect(Clip, SwapRB(ColorToRGB(Owner->Color())) | 0xFF000000u, Alpha);
        return;
    }
    for (const TWallPaperCell& C : WallPaperCells(FDIBmp->Width(), FDIBmp->Height(), FBorder, FCenter, ControlW,
                                                  ControlH, Clip.Right, Clip.Bottom))
        FDIBmp->DrawPartWH(DIB, C.DestX, C.DestY, {C.X, C.Y, C.W, C.H});
}

void TWallPaper::Paint(HDC DC, int32_t ControlW, int32_t ControlH) const
{
    const TRect Clip = GetClipBox(DC);
    if (!HasBitmap()) {
        if (!Owner)
            return;
        HBRUSH Brush = CreateSolidBrush(ColorToRGB(Owner->Color()));
        FillRect(DC, Clip, Brush);
        DeleteObject(Brush);
        return;
    }
    for (const TWallPaperCell& C : WallPaperCells(FDIBmp->Width(), FDIBmp->Height(), FBorder, FCenter, ControlW,
                                                  ControlH, Clip.Right, Clip.Bottom))
        FDIBmp->DrawPartWH(DC, C.DestX, C.DestY, {C.X, C.Y, C.W, C.H});
}
