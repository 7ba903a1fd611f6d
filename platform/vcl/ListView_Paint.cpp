/*
 * Draws the list from back to front: the background, the rows from FTopIndex down, the header, and
 * the scroll bars over whatever reaches under them. Header and rows walk the columns alike,
 * starting at -FLeftOffset, which keeps captions and cells aligned while scrolled. Brush and font
 * are set afresh for each item, so colours chosen in OnCustomDrawItem do not carry over to the
 * next.
 */
#include "platform/vcl/ListView.h"

#include <algorithm>

#include "platform/vcl/CanvasText.h"
#include "platform/vcl/Graphics.h"

namespace {
constexpr int32_t CellPadding = 4;
} // namespace

void TListView::Paint()
{
    if (Updating())
        return;
    const TRect View = ViewRect();
    Canvas()->Brush.Color = Color();
    Canvas()->FillRect(View);
    for (int32_t I = FTopIndex; I < FItems.Count(); ++I) {
        const TRect Row = ItemRect(FItems[I]);
        // A row that starts inside the view is painted even when its end is cut off; the first one
        // starting below ends the loop.
        if (Row.Top >= View.Bottom)
            break;
        PaintItem(FItems[I], Row);
    }
    PaintHeader(View);
    // Last: rows and columns reaching under the bars are covered.
    PaintScrollBars();
}

void TListView::PaintHeader(const TRect& View)
{
    const TRect Header{View.Left, View.Top, View.Right, View.Top + HeaderHeight()};
    Canvas()->Brush.Color = clBtnFace;
    Canvas()->FillRect(Header);
    Canvas()->Pen.Color = clBtnShadow;
    Canvas()->MoveTo(Header.Left, Header.Bottom - 1);
    Canvas()->LineTo(Header.Right, Header.Bottom - 1);
    Canvas()->Font() = Font();
    Canvas()->Font().Color = uint32_t(clBtnText);
    int32_t Left = -FLeftOffset;
    for (int32_t I = 0; I < FColumns.Count(); ++I) {
        const int32_t Right = Left + FColumns[I].Width();
        CanvasTextRect(*Canvas(), {Left + CellPadding, Header.Top, Right - CellPadding, Header.Bottom - 1},
                       FColumns[I].Caption, taLeftJustify);
        // The divider takes the column's last pixel: a column from 0 with width 50 has it at 49.
        Canvas()->MoveTo(Right - 1, Header.Top + 2);
        Canvas()->LineTo(Right - 1, Header.Bottom - 3);
        Left = Right;
    }
}

void TListView::PaintItem(TListItem& Item, const TRect& Row)
{
    TCustomDrawState State = 0;
    if (Item.Selected())
        State |= cdsSelected;
    if (Item.Selected() && Focused())
        State |= cdsFocused;
    // Set before the handler runs, so that its changes to the colours last for an unselected item.
    Canvas()->Brush.Color = Color();
    Canvas()->Font() = Font();
    bool DefaultDraw = true;
    if (OnCustomDrawItem)
        OnCustomDrawItem(*this, Item, State, DefaultDraw);
    // The handler has then drawn the whole row: background, cells and check box are all left out.
    if (!DefaultDraw)
        return;
    // Comes after the handler, so the selection colours win over the handler's.
    if (Item.Selected()) {
        Canvas()->Brush.Color = Focused() ? clHighlight : clBtnFace;
        Canvas()->Font().Color = uint32_t(Focused() ? clHighlightText : clWindowText);
    }
    Canvas()->FillRect(Row);
    int32_t Left = -FLeftOffset;
    for (int32_t I = 0; I < FColumns.Count(); ++I) {
        const int32_t Right = Left + FColumns[I].Width();
        int32_t TextLeft = Left + CellPadding;
        if (I == 0 && FCheckboxes) {
            const TRect Box = CheckBoxRect(Item);
            PaintCheckBox(Box, Item.Checked(), TColor(Canvas()->Font().Color));
            TextLeft = Box.Right + CellPadding;
        }
        const std::u16string* Text = I == 0 ? &Item.Caption
                                     : size_t(I - 1) < Item.SubItems.size() ? &Item.SubItems[size_t(I - 1)]
                                                                             : nullptr;
        if (Text)
            CanvasTextRect(*Canvas(), {TextLeft, Row.Top, Right - CellPadding, Row.Bottom}, *Text, taLeftJustify);
        Left = Right;
    }
}

void TListView::PaintCheckBox(const TRect& Box, bool Checked, TColor Ink)
{
    const TColor Fill = Canvas()->Brush.Color;
    Canvas()->Brush.Color = clWindow;
    Canvas()->FillRect(Box);
    Canvas()->Brush.Color = clBtnShadow;
    Canvas()->FrameRect(Box);
    if (Checked) {
        // A tick of two strokes, two pixels thick.
        const int32_t W = Box.Right - Box.Left;
        // The box is filled with the window colour even in a selected row, so the highlight's text
        // colour is swapped for the window's.
        Canvas()->Pen.Color = Ink == TColor(clHighlightText) ? TColor(clWindowText) : Ink;
        // In a box 16 wide the first stroke runs from (4, 7) over (6, 11) to (12, 3), the second
        // one pixel lower.
        for (int32_t D = 0; D < 2; ++D) {
            Canvas()->MoveTo(Box.Left + W / 4, Box.Top + W / 2 + D - 1);
            Canvas()->LineTo(Box.Left + W * 2 / 5, Box.Top + W * 3 / 4 + D - 1);
            Canvas()->LineTo(Box.Right - W / 4, Box.Top + W / 4 + D - 1);
        }
    }
    // The caller's brush is the row's background and is put back for the cells that follow.
    Canvas()->Brush.Color = Fill;
}
