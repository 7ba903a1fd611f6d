// The string grid's painting: the visible data rows from the first one in view, each cell by
// the owner's event or filled and written; and the header strip's row 0.
#include <algorithm>

#include "Units/controls/QuickStringGrid.h"
#include "Units/gui/DIBmp.h"
#include "platform/vcl/SysUtils.h"

namespace {

// Left, vertically centred, one line, the middle of a text too long for its cell elided.
constexpr uint32_t GridTextFormat = 33048;
constexpr int32_t GridTextOpacity = 272;
constexpr int32_t HeaderFillOpacity = 236;
constexpr int32_t HeaderTextOpacity = 180;

TRect InsideMargin(const TRect& Cell, int32_t Margin)
{
    return {Cell.Left + Margin, Cell.Top, Cell.Right - Margin, Cell.Bottom};
}

} // namespace

void TQuickStringGrid::PaintCell(TDIB& DIB, int32_t C, int32_t R, const TRect& Cell, bool Selected)
{
    if (OnDrawCell) {
        TRect Clip;
        DIB.SaveClipR(Clip);
        DIB.MergeClipR(Cell, 1);
        OnDrawCell(*this, QuickCanvas(), C, R, Cell, Selected ? qgdSelected : 0);
        DIB.RestoreClipR(Clip, 1);
        return;
    }
    DIB.FillRect(Cell, GetCellBackCol(C, R, Selected), 256);
    TRect Text = InsideMargin(Cell, FLeftMargin);
    DIB.DrawText(QuickFont(), GetCells(C, R), Text, GridTextFormat, QuickFont().GetDrawColor(), GridTextOpacity);
}

void TQuickStringGrid::Paint()
{
    TVectorPanel::Paint();
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TRect Saved;
    DIB->SaveClipR(Saved);
    const TRect Inner = InnerRect();
    DIB->MergeClipR(Inner, 1);
    const uint32_t Back = OpaqueFromTColor(uint32_t(Color()));
    DIB->FillRect({Inner.Left, Inner.Top, Inner.Right, CellRect(0, FFixedRows).Bottom}, Back, 256);
    DIB->FillRect({Inner.Left, CellRect(0, FRowCount - 1).Bottom, Inner.Right, Inner.Bottom}, Back, 256);
    // Only the rows from the first one in view: a long list paints as fast as a short one.
    int32_t R = std::max(0, (VPos() - HeaderHeight()) / FRowHeight);
    for (int32_t y = R * FRowHeight - VPos(); y < Height() && R < FRowCount; ++R, y += FRowHeight) {
        if (R < FFixedRows)
            continue;
        const bool SelectedRow = R == FSelectedCell.Y;
        for (int32_t C = 0, x = 0; C < FColCount; x += FColWidths[size_t(C)], ++C) {
            const bool Selected = SelectedRow && (C == FSelectedCell.X || (FOptions & goRowSelect));
            PaintCell(*DIB, C, R, {x, y, x + FColWidths[size_t(C)], y + FRowHeight}, Selected);
        }
    }
    DIB->RestoreClipR(Saved, 1);
}

void TQuickStringGridHeader::Paint()
{
    auto* Grid = dynamic_cast<TQuickStringGrid*>(Owner());
    if (!Grid)
        throw EInvalidOperation(u"A grid header paints only for the string grid that owns it");
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TRect Saved;
    DIB->SaveClipR(Saved);
    DIB->MergeClipR(GetControlRect(*this), 1);
    const int32_t H = Grid->FRowHeight;
    // A grid without rows still shows its header, with empty cells.
    const bool HasRow0 = Grid->FRowCount > 0;
    TQuickFont& Font = Grid->QuickFont();
    for (int32_t C = 0, x = 0; C < Grid->FColCount; x += Grid->FColWidths[size_t(C)], ++C) {
        const TRect Cell{x, 0, x + Grid->FColWidths[size_t(C)], H};
        if (Grid->OnDrawCell) {
            Grid->OnDrawCell(*Grid, QuickCanvas(), C, 0, Cell, 0);
            continue;
        }
        DIB->FillRect(Cell, OpaqueFromTColor(uint32_t(Grid->FFixedColor)), HeaderFillOpacity);
        if (!HasRow0)
            continue;
        TRect Text = InsideMargin(Cell, Grid->FLeftMargin);
        DIB->DrawText(Font, Grid->GetCells(C, 0), Text, GridTextFormat, Font.GetDrawColor(), HeaderTextOpacity);
    }
    DIB->RestoreClipR(Saved, 1);
}
