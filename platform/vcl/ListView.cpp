/*
 * Manages the columns, items, selection, scrolling and sorting of a report-style list. Columns and
 * items report changes to the view, which repaints unless an update is open; the closing EndUpdate
 * then limits the scroll positions again and repaints once. Row geometry derives from the font's
 * line height, and hit testing inverts the same sums that place the rows. An item's FIndex must
 * match its place in the list, because painting positions and scrolling are computed from it.
 */
#include "platform/vcl/ListView.h"

#include <algorithm>

#include "platform/vcl/CanvasText.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Monitors.h"

int32_t TListColumn::Limited(int32_t Value) const
{
    // A maximum of 0 means no limit. The minimum is applied last and so wins a conflict: 50 with
    // maximum 40 and minimum 60 gives 60.
    if (FMaxWidth > 0)
        Value = std::min(Value, FMaxWidth);
    return std::max({Value, FMinWidth, 0});
}

void TListColumn::SetWidth(int32_t Value)
{
    Value = Limited(Value);
    if (Value == FWidth)
        return;
    FWidth = Value;
    FOwner.ColumnsChanged();
}

void TListColumn::SetMinWidth(int32_t Value)
{
    FMinWidth = std::max(0, Value);
    // Setting the present width again forces it into the new limits, and reports a change only if
    // it moved.
    SetWidth(FWidth);
}

void TListColumn::SetMaxWidth(int32_t Value)
{
    FMaxWidth = std::max(0, Value);
    SetWidth(FWidth);
}

TListColumn& TListColumns::Add()
{
    // Count() is read before the insertion, so it is the new column's index. Each column is
    // allocated separately, so references to it survive growth of the vector.
    FColumns.push_back(std::unique_ptr<TListColumn>(new TListColumn(FOwner, Count())));
    FOwner.ColumnsChanged();
    return *FColumns.back();
}

void TListColumns::Clear()
{
    FColumns.clear();
    FOwner.ColumnsChanged();
}

void TListItem::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    FOwner.ItemChecked(*this);
}

bool TListItem::Selected() const { return FOwner.Selected() == this; }

void TListItem::SetSelected(bool Value)
{
    // Deselecting an item that is not selected leaves the other item's selection alone.
    if (Value)
        FOwner.SetSelected(this);
    else if (Selected())
        FOwner.SetSelected(nullptr);
}

TListItem& TListItems::Add()
{
    FItems.push_back(std::unique_ptr<TListItem>(new TListItem(FOwner, Count())));
    FOwner.ItemsChanged();
    return *FItems.back();
}

void TListItems::Clear()
{
    // The selection goes while the items still exist, because SetSelected may hand the old item to
    // OnSelectItem.
    if (FOwner.FSelected)
        FOwner.ItemRemoved(*FOwner.FSelected);
    FItems.clear();
    FOwner.SetTopIndex(0);
    FOwner.ItemsChanged();
}

void TListItems::BeginUpdate() { FOwner.BeginUpdate(); }
void TListItems::EndUpdate() { FOwner.EndUpdate(); }

TListView::TListView(TComponent* AOwner)
    : TCustomControl(AOwner), FColumns(*this), FItems(*this), FBarSize(GetSystemMetrics(SM_CXVSCROLL))
{
    ControlStyle |= csOpaque;
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView()
{
    // No event reaches handlers of a view going away.
    FUpdateCount = 1;
}

void TListView::SetCheckboxes(bool Value)
{
    if (Value == FCheckboxes)
        return;
    FCheckboxes = Value;
    ItemsChanged();
}

void TListView::ItemsChanged()
{
    if (!Updating())
        Invalidate();
}

void TListView::ColumnsChanged()
{
    if (!Updating())
        SetLeftOffset(FLeftOffset);
    ItemsChanged();
}

void TListView::ItemChecked(TListItem& Item)
{
    // Checks changed during an update raise no event, and EndUpdate does not make up for it.
    if (Updating())
        return;
    Invalidate();
    if (OnItemChecked)
        OnItemChecked(*this, Item);
}

void TListView::ItemRemoved(const TListItem& Item)
{
    if (FSelected == &Item)
        SetSelected(nullptr);
}

void TListView::Renumber()
{
    for (int32_t I = 0; I < FItems.Count(); ++I)
        FItems[I].FIndex = I;
}

void TListView::SetSelected(TListItem* Item)
{
    if (Item == FSelected)
        return;
    TListItem* Old = FSelected;
    // Stored before the events, so both handlers see the new selection: first the old item is
    // reported as deselected, then the new one as selected.
    FSelected = Item;
    ItemsChanged();
    if (Updating() || !OnSelectItem)
        return;
    if (Old)
        OnSelectItem(*this, *Old, false);
    if (Item)
        OnSelectItem(*this, *Item, true);
}

void TListView::SetItemIndex(int32_t Index)
{
    // An index outside the list, such as -1, clears the selection.
    SetSelected(Index >= 0 && Index < FItems.Count() ? &FItems[Index] : nullptr);
}

int32_t TListView::LineHeight() const
{
    // A negative value means not measured yet; the height is then kept for later calls.
    if (FLineHeight < 0)
        FLineHeight = TextLineHeight(Font());
    return FLineHeight;
}

int32_t TListView::HeaderHeight() const { return LineHeight() + 6; }
// Never below 1, as VisibleRowCount and ItemAt divide by it.
int32_t TListView::RowHeight() const { return std::max(LineHeight() + 3, 1); }

int32_t TListView::VisibleRowCount()
{
    const TRect View = ViewRect();
    // Whole rows only: with a view 150 high and a line height of 13, the header takes 19 and a row
    // 16, so 131 / 16 gives 8.
    return std::max(0, (View.Bottom - View.Top - HeaderHeight()) / RowHeight());
}

void TListView::SetTopIndex(int32_t Value)
{
    // The last page stays full: 20 items with 8 visible rows allow a top index of at most 12.
    Value = std::clamp(Value, 0, std::max(0, FItems.Count() - VisibleRowCount()));
    if (Value == FTopIndex)
        return;
    FTopIndex = Value;
    ItemsChanged();
}

void TListView::MakeVisible(const TListItem& Item)
{
    // At least one row is assumed, so a very low view still scrolls to the item. With 8 rows from
    // 0, item 10 needs top index 3, which shows 3 to 10.
    const int32_t Rows = std::max(1, VisibleRowCount());
    if (Item.Index() < FTopIndex)
        SetTopIndex(Item.Index());
    else if (Item.Index() >= FTopIndex + Rows)
        SetTopIndex(Item.Index() - Rows + 1);
}

void TListView::Resize()
{
    // A taller view fits more rows, so the old top index may now lie past the limit.
    SetTopIndex(FTopIndex);
    SetLeftOffset(FLeftOffset);
    TCustomControl::Resize();
}

TRect TListView::ItemRect(const TListItem& Item)
{
    // Not clipped to the view: an item scrolled off the top gets a position above the header's
    // lower edge.
    const int32_t Top = HeaderHeight() + (Item.Index() - FTopIndex) * RowHeight();
    return {0, Top, ViewRect().Right, Top + RowHeight()};
}

TRect TListView::CheckBoxRect(const TListItem& Item)
{
    const TRect Row = ItemRect(Item);
    // A row of 16 gives a box of 12 with 2 pixels above and below. The box moves with the
    // horizontal scroll, though ItemRect does not.
    const int32_t Size = std::max(5, RowHeight() - 4);
    const int32_t Top = Row.Top + (RowHeight() - Size) / 2;
    return {3 - FLeftOffset, Top, 3 - FLeftOffset + Size, Top + Size};
}

TListItem* TListView::ItemAt(int32_t X, int32_t Y)
{
    const TRect View = ViewRect();
    // The header and everything outside the view belong to no item, which also keeps the index
    // below from going negative.
    if (Y < HeaderHeight() || Y >= View.Bottom || X < 0 || X >= View.Right)
        return nullptr;
    const int32_t Index = FTopIndex + (Y - HeaderHeight()) / RowHeight();
    return Index < FItems.Count() ? &FItems[Index] : nullptr;
}

void TListView::AlphaSort()
{
    auto Less = [this](const std::unique_ptr<TListItem>& A, const std::unique_ptr<TListItem>& B) {
        // A handler that leaves Compare at 0 declares the items equal, and the stable sort then
        // keeps their order.
        int32_t Compare = 0;
        if (OnCompare)
            OnCompare(*this, *A, *B, 0, Compare);
        else
            Compare = LowerCase(A->Caption).compare(LowerCase(B->Caption));
        return Compare < 0;
    };
    // Only the owning pointers move, so FSelected still points at the same item; the indexes are
    // stale until Renumber runs.
    std::stable_sort(FItems.FItems.begin(), FItems.FItems.end(), Less);
    Renumber();
    ItemsChanged();
}

void TListView::EndUpdate()
{
    // Nested updates repaint at the outermost end, and a surplus EndUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        SetTopIndex(FTopIndex);
        SetLeftOffset(FLeftOffset);
        Invalidate();
    }
}

void TListView::ChangeScale(int32_t M, int32_t D)
{
    TCustomControl::ChangeScale(M, D);
    if (M == D)
        return;
    FBarSize = ScaleLength(FBarSize, M, D);
    for (int32_t I = 0; I < FColumns.Count(); ++I) {
        TListColumn& C = FColumns[I];
        // The fields are set directly, not through the setters, so that the width is limited once,
        // by limits already scaled, and the view is told once after the loop.
        C.FMinWidth = ScaleLength(C.FMinWidth, M, D);
        C.FMaxWidth = ScaleLength(C.FMaxWidth, M, D);
        C.FWidth = C.Limited(ScaleLength(C.FWidth, M, D));
    }
    ItemsChanged();
}
