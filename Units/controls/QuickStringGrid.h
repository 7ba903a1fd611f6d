#pragma once
// A small table of strings on the vector panel: rows of cells, an optional header row drawn by
// its own strip, one selected cell (or row) with a highlight that follows the focus, optional
// shading of odd rows or columns, owner drawing, and one cell at a time edited in place in a
// one-line field. Model, sizes, selection and editing live here, keys, mouse, wheel and pan in
// QuickStringGrid_Input.cpp, painting of the grid and its header in QuickStringGrid_Paint.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/QuickMemo.h"
#include "platform/vcl/StringList.h"

// Bit i is the i-th option.
enum TQuickGridOption : uint8_t {
    goEditing = 1u << 0,
    goRowSelect = 1u << 1,
    goMarkRows = 1u << 2,
    goMarkCols = 1u << 3,
};
using TQuickGridOptions = uint8_t;

enum TQuickGridDrawStateFlag : uint8_t { qgdSelected = 1u << 0 };
using TQuickGridDrawState = uint8_t;

using TDrawCellEvent = std::function<void(TObject& Sender, TQuickControlCanvasEx& Canvas, int32_t ACol, int32_t ARow,
                                          const TRect& Rect, TQuickGridDrawState State)>;
using TSetEditEvent = std::function<void(TObject& Sender, int32_t ACol, int32_t ARow, const std::u16string& Value)>;

class TQuickStringGrid;

// The header strip: paints row 0 of the grid that owns it.
class TQuickStringGridHeader : public TQuickCustomControl {
public:
    explicit TQuickStringGridHeader(TComponent* AOwner) : TQuickCustomControl(AOwner) {}
    void Paint() override;
};

class TQuickStringGrid : public TVectorPanel {
public:
    explicit TQuickStringGrid(TComponent* AOwner);
    ~TQuickStringGrid() override;

    // The row filled up with empty strings to ColCount entries; EStringListError outside the rows.
    TStringList& GetRow(int32_t ARow);
    const std::u16string& GetCells(int32_t ACol, int32_t ARow) { return GetRow(ARow).Strings(ACol); }
    // Outside ColCount and RowCount nothing happens.
    void SetCells(int32_t ACol, int32_t ARow, const std::u16string& Value);
    // Grows the widths as needed (new ones 0); repaints nothing.
    void SetColWidths(int32_t Index, int32_t Value);
    int32_t ColWidths(int32_t Index) const { return FColWidths[size_t(Index)]; }
    // The column takes the width the others and the vertical scroller leave.
    void AutoColWidth(int32_t Index);
    // The cell under a client point; a point right of all columns gives the last one.
    TPoint MouseCoord(int32_t X, int32_t Y);
    // In client coordinates; row R starts at R x RowHeight - VPos. Empty without columns.
    TRect CellRect(int32_t ACol, int32_t ARow) const;
    // A pixel colour (opaque).
    uint32_t GetCellBackCol(int32_t Col, int32_t Row, bool Selected) const;

    const TPoint& SelectedCell() const { return FSelectedCell; }
    // Held to the selectable cells; an open editor is committed first.
    void SetSelectedCell(TPoint P);
    int32_t Col() const { return FSelectedCell.X; }
    void SetCol(int32_t V) { SetSelectedCell({V, FSelectedCell.Y}); }
    int32_t Row() const { return FSelectedCell.Y; }
    void SetRow(int32_t V) { SetSelectedCell({FSelectedCell.X, V}); }
    int32_t RowCount() const { return FRowCount; }
    // Rows are never removed: their texts come back when the count grows again.
    void SetRowCount(int32_t V);
    int32_t ColCount() const { return FColCount; }
    void SetColCount(int32_t V);
    int32_t RowHeight() const { return FRowHeight; }
    void SetRowHeight(int32_t V);
    int32_t FixedRows() const { return FFixedRows; }
    // 0 or 1 (the header row); anything else raises and is not stored.
    void SetFixedRows(int32_t V);
    int32_t FixedCols() const { return FFixedCols; }
    void SetFixedCols(int32_t V);
    TAlphaColor SelColor() const { return FSelColor; }
    void SetSelColor(TAlphaColor V);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor V) { FFixedColor = V; }
    int32_t LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int32_t V) { FLeftMargin = V; }
    TQuickGridOptions Options() const { return FOptions; }
    void SetOptions(TQuickGridOptions V) { FOptions = V; }
    TQuickStringGridHeader* Header() const { return FHeader; }
    TQuickEdit* Editor() const { return FEditor; }
    // 1 while the left button drags the selection.
    int32_t CurrentAction = 0;

    // Lays a field over the selected cell and focuses it: empty, or with the cell's text selected.
    void ShowEditor(bool Empty);
    // The open field's text goes into the selected cell (OnSetEditText); the field is freed
    // after the message being handled now.
    void EndEdit();

    TSetEditEvent OnSetEditText;
    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnSelectionChange;

    void Paint() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void WndProc(TMessage& Message) override;

protected:
    void Loaded() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    LRESULT DialogCodes() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

private:
    friend class TQuickStringGridHeader;
    int32_t HeaderHeight() const;
    bool IsFixedCell(TPoint P) const { return P.X < FFixedCols || P.Y < FFixedRows; }
    void ReapplySelection() { SetSelectedCell(FSelectedCell); }
    void PaintCell(TDIB& DIB, int32_t C, int32_t R, const TRect& Cell, bool Selected);

    std::vector<std::unique_ptr<TStringList>> Data;
    TQuickStringGridHeader* FHeader = nullptr; // owned as a component
    int32_t FRowCount = 0;
    int32_t FColCount = 0;
    std::vector<int32_t> FColWidths;
    int32_t FRowHeight = 16;
    TColor FFixedColor = TColor(0xC0C0C0);
    int32_t FFixedCols = 0;
    int32_t FFixedRows = 1;
    TPoint FSelectedCell{0, 0};
    TAlphaColor FSelColor = 0xFF0080FF;
    TQuickEdit* FEditor = nullptr; // owned as a component
    int32_t FLeftMargin = 3;
    TQuickGridOptions FOptions = 0;
    TPoint GScroll{0, 0};
};
