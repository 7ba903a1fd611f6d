/*
 * Works out which scroll bars are needed, where they and their thumbs lie, and turns presses and
 * drags on them into scroll positions. No rectangle is stored: each is derived anew from
 * NeededBars through ViewRect, so it follows the items, the column widths and the client size.
 * Only a thumb drag keeps state, which BarMouseDown sets and BarDragTo reads.
 */
#include "platform/vcl/ListView.h"

#include <algorithm>

#include "platform/vcl/Graphics.h"

int32_t TListView::ColumnsWidth() const
{
    int32_t W = 0;
    for (int32_t I = 0; I < FColumns.Count(); ++I)
        W += FColumns[I].Width();
    return W;
}

// Each bar takes room from the other's direction. With a client of 200 by 120, header and rows 20
// high and bars of 16, five items just fit; but columns 210 wide need the horizontal bar, which
// leaves (104 - 20) / 20 = 4 rows, so the vertical bar is needed too. No further pass is required,
// as Horz is already true by then.
void TListView::NeededBars(bool& Vert, bool& Horz)
{
    const int32_t W = ClientWidth(), H = ClientHeight();
    auto RowsIn = [this](int32_t Height) { return std::max(0, (Height - HeaderHeight()) / RowHeight()); };
    Vert = FItems.Count() > RowsIn(H);
    Horz = ColumnsWidth() > W - (Vert ? FBarSize : 0);
    // The horizontal bar takes rows away.
    if (Horz && !Vert)
        Vert = FItems.Count() > RowsIn(H - FBarSize);
}

TRect TListView::ViewRect()
{
    bool Vert, Horz;
    NeededBars(Vert, Horz);
    return {0, 0, std::max(0, ClientWidth() - (Vert ? FBarSize : 0)), std::max(0, ClientHeight() - (Horz ? FBarSize : 0))};
}

TRect TListView::VertBarRect()
{
    const TRect View = ViewRect();
    // The bar exists just when the view stops short of the client's edge. The empty rectangle
    // otherwise makes hit tests fail and the thumb empty as well.
    return View.Right < ClientWidth() ? TRect{View.Right, 0, ClientWidth(), View.Bottom} : TRect{};
}

TRect TListView::HorzBarRect()
{
    const TRect View = ViewRect();
    return View.Bottom < ClientHeight() ? TRect{0, View.Bottom, View.Right, ClientHeight()} : TRect{};
}

// The thumb's length is to the track as Shown is to Total, and its start is to the free track as
// Value is to the scroll range. A track of 200 with 10 of 40 rows shown and a Value of 15 gives a
// length of 50 and a start of 150 * 15 / 30 = 75.
void TListView::ThumbSpan(int32_t Track, int32_t Shown, int32_t Total, int32_t Value, int32_t& Start,
                          int32_t& Length) const
{
    // Never shorter than the bar is thick, so that it can still be grasped in a long list, and
    // never longer than the track.
    Length = std::min(Track, std::max(FBarSize, int32_t(int64_t(Track) * Shown / std::max(1, Total))));
    // At least 1, since it is a divisor below.
    const int32_t Range = std::max(1, Total - Shown);
    Start = int32_t(int64_t(Track - Length) * std::clamp(Value, 0, Range) / Range);
}

TRect TListView::VertThumbRect()
{
    const TRect Bar = VertBarRect();
    if (Bar.Right <= Bar.Left)
        return {};
    int32_t Start, Length;
    ThumbSpan(Bar.Bottom - Bar.Top, VisibleRowCount(), FItems.Count(), FTopIndex, Start, Length);
    return {Bar.Left, Bar.Top + Start, Bar.Right, Bar.Top + Start + Length};
}

TRect TListView::HorzThumbRect()
{
    const TRect Bar = HorzBarRect();
    if (Bar.Bottom <= Bar.Top)
        return {};
    int32_t Start, Length;
    ThumbSpan(Bar.Right - Bar.Left, Bar.Right - Bar.Left, ColumnsWidth(), FLeftOffset, Start, Length);
    return {Bar.Left + Start, Bar.Top, Bar.Left + Start + Length, Bar.Bottom};
}

void TListView::SetLeftOffset(int32_t Value)
{
    // Columns 300 wide in a view of 200 allow offsets from 0 to 100; columns that fit allow only
    // 0.
    Value = std::clamp(Value, 0, std::max(0, ColumnsWidth() - ViewRect().Right));
    if (Value == FLeftOffset)
        return;
    FLeftOffset = Value;
    ItemsChanged();
}

bool TListView::BarMouseDown(TPoint P)
{
    const TRect VBar = VertBarRect(), HBar = HorzBarRect();
    if (PtInRect(VBar, P)) {
        const TRect Thumb = VertThumbRect();
        // Beside the thumb a press scrolls a page towards the pointer; on it, the pointer and the
        // position are noted for BarDragTo.
        if (P.Y < Thumb.Top)
            SetTopIndex(FTopIndex - VisibleRowCount());
        else if (P.Y >= Thumb.Bottom)
            SetTopIndex(FTopIndex + VisibleRowCount());
        else
            FBarDrag = TBarDrag::Vert, FBarDragStart = P.Y, FBarDragValue = FTopIndex;
        return true;
    }
    if (PtInRect(HBar, P)) {
        const TRect Thumb = HorzThumbRect();
        const int32_t Page = HBar.Right - HBar.Left;
        if (P.X < Thumb.Left)
            SetLeftOffset(FLeftOffset - Page);
        else if (P.X >= Thumb.Right)
            SetLeftOffset(FLeftOffset + Page);
        else
            FBarDrag = TBarDrag::Horz, FBarDragStart = P.X, FBarDragValue = FLeftOffset;
        return true;
    }
    // The corner between the bars does nothing.
    return P.X >= ViewRect().Right || P.Y >= ViewRect().Bottom;
}

void TListView::BarDragTo(TPoint P)
{
    // The thumb follows the pointer: its free travel stands for the whole scroll range.
    if (FBarDrag == TBarDrag::Vert) {
        const TRect Bar = VertBarRect(), Thumb = VertThumbRect();
        // With a track of 200, a thumb of 50 and 10 of 40 rows shown, the travel is 150 for a
        // range of 30, so 5 pixels move one row.
        const int32_t Travel = std::max(1, (Bar.Bottom - Bar.Top) - (Thumb.Bottom - Thumb.Top));
        const int32_t Range = std::max(0, FItems.Count() - VisibleRowCount());
        // Reckoned from the start of the drag and not from the last move, so that rounding does
        // not add up and going back to the start restores the position.
        SetTopIndex(FBarDragValue + int32_t(int64_t(P.Y - FBarDragStart) * Range / Travel));
    } else if (FBarDrag == TBarDrag::Horz) {
        const TRect Bar = HorzBarRect(), Thumb = HorzThumbRect();
        const int32_t Travel = std::max(1, (Bar.Right - Bar.Left) - (Thumb.Right - Thumb.Left));
        const int32_t Range = std::max(0, ColumnsWidth() - ViewRect().Right);
        SetLeftOffset(FBarDragValue + int32_t(int64_t(P.X - FBarDragStart) * Range / Travel));
    }
}

void TListView::PaintScrollBars()
{
    const TRect Client = GetClientRect(), View = ViewRect();
    Canvas()->Brush.Color = clBtnFace;
    // The corner belongs to neither bar, so it is filled on its own when both are there.
    if (View.Right < Client.Right && View.Bottom < Client.Bottom)
        Canvas()->FillRect({View.Right, View.Bottom, Client.Right, Client.Bottom});
    for (auto [Bar, Thumb] : {std::pair{VertBarRect(), VertThumbRect()}, std::pair{HorzBarRect(), HorzThumbRect()}}) {
        if (Bar.Right <= Bar.Left || Bar.Bottom <= Bar.Top)
            continue;
        Canvas()->Brush.Color = clScrollBar;
        Canvas()->FillRect(Bar);
        Canvas()->Brush.Color = clBtnFace;
        Canvas()->FillRect(Thumb);
        Canvas()->Brush.Color = clBtnShadow;
        Canvas()->FrameRect(Thumb);
    }
}
