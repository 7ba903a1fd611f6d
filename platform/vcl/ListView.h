#pragma once
// The list view in report style: a header of columns (caption, width within its minimum and
// maximum), items with a caption, sub-items, data and a check box, one selected item, sorting
// through a compare handler, custom colours per item, keys, the wheel and double clicks, and an
// update bracket in which nothing is drawn and no event fires. The model is in ListView.cpp,
// the mouse and keys in ListView_Input.cpp, the painting in ListView_Paint.cpp, the scroll bars
// in ListView_ScrollBars.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/WinControl.h"

class TListView;

class TListColumn {
public:
    std::u16string Caption;
    int32_t Width() const { return FWidth; }
    // Kept within the limits.
    void SetWidth(int32_t Value);
    // 0: no limit.
    int32_t MinWidth() const { return FMinWidth; }
    int32_t MaxWidth() const { return FMaxWidth; }
    void SetMinWidth(int32_t Value);
    void SetMaxWidth(int32_t Value);
    int32_t Index() const { return FIndex; }

private:
    friend class TListColumns;
    friend class TListView;
    explicit TListColumn(TListView& Owner, int32_t Index) : FOwner(Owner), FIndex(Index) {}
    int32_t Limited(int32_t Value) const;
    TListView& FOwner;
    int32_t FIndex;
    int32_t FWidth = 50;
    int32_t FMinWidth = 0;
    int32_t FMaxWidth = 0;
};

class TListColumns {
public:
    explicit TListColumns(TListView& Owner) : FOwner(Owner) {}
    TListColumn& Add();
    int32_t Count() const { return int32_t(FColumns.size()); }
    TListColumn& operator[](int32_t Index) const { return *FColumns[size_t(Index)]; }
    void Clear();

private:
    TListView& FOwner;
    std::vector<std::unique_ptr<TListColumn>> FColumns;
};

class TListItem {
public:
    std::u16string Caption;
    std::vector<std::u16string> SubItems;
    intptr_t Data = 0;
    bool Checked() const { return FChecked; }
    // A change tells OnItemChecked.
    void SetChecked(bool Value);
    bool Selected() const;
    void SetSelected(bool Value);
    int32_t Index() const { return FIndex; }

private:
    friend class TListItems;
    friend class TListView;
    TListItem(TListView& Owner, int32_t Index) : FOwner(Owner), FIndex(Index) {}
    TListView& FOwner;
    int32_t FIndex;
    bool FChecked = false;
};

class TListItems {
public:
    explicit TListItems(TListView& Owner) : FOwner(Owner) {}
    TListItem& Add();
    int32_t Count() const { return int32_t(FItems.size()); }
    TListItem& operator[](int32_t Index) const { return *FItems[size_t(Index)]; }
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListView;
    TListView& FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
};

enum TCustomDrawStateFlag : uint8_t { cdsSelected = 1, cdsFocused = 2 };
using TCustomDrawState = uint8_t;

using TLVCheckedEvent = std::function<void(TObject& Sender, TListItem& Item)>;
using TLVSelectItemEvent = std::function<void(TObject& Sender, TListItem& Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject& Sender, TListColumn& Column)>;
using TLVCompareEvent = std::function<void(TObject& Sender, TListItem& Item1, TListItem& Item2, int32_t Data, int32_t& Compare)>;
// The handler may change the canvas's brush and font colours for the item.
using TLVCustomDrawItemEvent =
    std::function<void(TListView& Sender, TListItem& Item, TCustomDrawState State, bool& DefaultDraw)>;

class TListView : public TCustomControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;

    TListColumns& Columns() { return FColumns; }
    TListItems& Items() { return FItems; }
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);

    TListItem* Selected() const { return FSelected; }
    // Selects the item (nullptr: none) and tells OnSelectItem of the one left and the new one.
    void SetSelected(TListItem* Item);
    int32_t ItemIndex() const { return FSelected ? FSelected->Index() : -1; }
    void SetItemIndex(int32_t Index);

    // The first row shown, kept so that the last row fills the view where it can.
    int32_t TopIndex() const { return FTopIndex; }
    void SetTopIndex(int32_t Value);
    // Pixels the columns are scrolled to the left, kept so that the last column ends in view
    // where it can.
    int32_t LeftOffset() const { return FLeftOffset; }
    void SetLeftOffset(int32_t Value);
    // Rows that fit wholly below the header.
    int32_t VisibleRowCount();
    // The client area less the scroll bars; the header and the rows are in it.
    TRect ViewRect();
    // Each bar and its thumb in client coordinates; empty while the bar is not needed.
    TRect VertBarRect();
    TRect HorzBarRect();
    TRect VertThumbRect();
    TRect HorzThumbRect();
    int32_t ColumnsWidth() const;
    // Scrolls the least that shows the item's row whole.
    void MakeVisible(const TListItem& Item);
    int32_t HeaderHeight() const;
    int32_t RowHeight() const;
    // The row of the item in client coordinates (off the view when scrolled away).
    TRect ItemRect(const TListItem& Item);
    // The box of the item's check in client coordinates.
    TRect CheckBoxRect(const TListItem& Item);
    TListItem* ItemAt(int32_t X, int32_t Y);

    // Stable: items that compare equal keep their order. Without OnCompare, captions compare
    // case-insensitively.
    void AlphaSort();
    // Nothing is drawn and no event fires until the matching EndUpdate, which repaints.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    TLVCheckedEvent OnItemChecked;
    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVCustomDrawItemEvent OnCustomDrawItem;

    void ChangeScale(int32_t M, int32_t D) override;
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    LRESULT DialogCodes() override { return DLGC_WANTARROWS; }

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumn;
    friend class TListColumns;
    void ItemsChanged();
    // The columns' widths changed: the scroll stays within them.
    void ColumnsChanged();
    void ItemChecked(TListItem& Item);
    void ItemRemoved(const TListItem& Item);
    void Renumber();
    void NeededBars(bool& Vert, bool& Horz);
    // The thumb of a bar along its track: where it starts and its length.
    void ThumbSpan(int32_t Track, int32_t Shown, int32_t Total, int32_t Value, int32_t& Start, int32_t& Length) const;
    // Pressed on a bar: a thumb drag starts, or a page is scrolled; false off the bars.
    bool BarMouseDown(TPoint P);
    void BarDragTo(TPoint P);
    void PaintScrollBars();
    // The column whose right edge is within reach of X on the header, or -1.
    int32_t DividerAt(int32_t X) const;
    int32_t ColumnAt(int32_t X) const;
    void MoveSelection(int32_t Index);
    void PaintHeader(const TRect& View);
    void PaintItem(TListItem& Item, const TRect& Row);
    void PaintCheckBox(const TRect& Box, bool Checked, TColor Ink);

    TListColumns FColumns;
    TListItems FItems;
    TListItem* FSelected = nullptr;
    bool FCheckboxes = false;
    int32_t FTopIndex = 0;
    int32_t FLeftOffset = 0;
    // The font's line height, measured again after a font change; -1 until then.
    mutable int32_t FLineHeight = -1;
    int32_t LineHeight() const;
    int32_t FUpdateCount = 0;
    int32_t FBarSize;
    // A thumb drag: which bar, where it began and the scroll position then.
    enum class TBarDrag : uint8_t { Idle, Vert, Horz } FBarDrag = TBarDrag::Idle;
    int32_t FBarDragStart = 0;
    int32_t FBarDragValue = 0;
    // A divider drag: the column, where it began and the width then.
    int32_t FSizingColumn = -1;
    int32_t FSizingStartX = 0;
    int32_t FSizingStartWidth = 0;
};
