#pragma once
// Cell selectors: a grid of cells of which the value picks one. TNoPaintSelector holds the
// layout, the optional cell table, the mouse and wheel selection, the per-cell hints and the
// fade of the selection from cell to cell; TPaintBoxSelector lets its owner paint each cell;
// TSelector paints itself from a picture of the unselected and the selected look side by side
// (or a strip of one frame per value).
//
// Defined in: CommonQuickControls_CellSelector.cpp (layout, selection, fade) and
// CommonQuickControls_CellSelectorPaint.cpp (the two painting selectors).
#include <cstdint>
#include <functional>
#include <vector>

#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/gui/DIBmp.h"
#include "platform/vcl/StringList.h"

enum TSelectorOption : uint32_t {
    seCanSlide = 1u << 0,
    seNoAutoMax = 1u << 1,
    seAnimate = 1u << 2,
    seEndless = 1u << 3,
    seAltOrder = 1u << 4,
    seMustFit = 1u << 5,
    seCacheCellRect = 1u << 6,
    seMultiImage = 1u << 7,
};
using TSelectorOptions = uint32_t;

struct TCellInfo {
    TRect R;            // in the control's coordinates
    float FX_Step = 0;  // how selected the cell looks, 0..1
};

class TNoPaintSelector : public TCustomSelector {
public:
    explicit TNoPaintSelector(TComponent* AOwner);
    ~TNoPaintSelector() override;

    int32_t NumCols() const { return FNumCols; }
    void SetNumCols(int32_t Value);
    int32_t NumRows() const { return FNumRows; }
    void SetNumRows(int32_t Value);
    TSelectorOptions Options() const { return FOptions; }
    virtual void SetOptions(TSelectorOptions Value) { FOptions = Value; }
    const TStringList& Hints() const { return FHints; }
    void SetHints(const TStringList& Value) { FHints = Value; }
    int32_t ItemW() const { return FItemW; }
    int32_t ItemH() const { return FItemH; }
    // Max is kept with the form only when the owner sets it.
    bool IsMaxStored() const { return FOptions & seNoAutoMax; }

    // The layout again: Max from the cell count, the cell size, the cell table.
    virtual void UpdateCells();
    void UpdateValue(int32_t NewValue, bool Change) override;
    void InvalidateCell(int32_t Num);
    // The cell under the point; NoSelectorValue for none (only a cell table leaves gaps).
    int32_t XYToCell(int32_t X, int32_t Y) const;
    TRect GetCellRect(int32_t Num) const;
    TCellInfo GetCellInfo(int32_t Num) const;
    void DefaultCellInfoT();
    // Shows the cell's hint and, with Select, selects the cell under the point.
    void CheckMousePos(int32_t X, int32_t Y, bool Select);

    // Indexed by value, Max + 1 entries when present.
    std::vector<TCellInfo> CellInfoT;
    // Fired by TSelector in place of its own painting.
    TNotifyEvent OnPaint;

protected:
    TRect CalcCellRect(int32_t Num) const;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    // Max from the cell count, unless the owner keeps it.
    void UpdateAutoMax();
    void SetItemSize(int32_t W, int32_t H);

private:
    // Any 64-bit value: wrapped (endless) or clamped into range.
    void SelectValue(int64_t V, bool Change);
    bool HasCell(int64_t Num) const { return Num >= 0 && Num < int64_t(CellInfoT.size()); }
    void AnimateCells();

    int32_t FNumCols = 1;
    int32_t FNumRows = 1;
    int32_t FItemW = 1;
    int32_t FItemH = 1;
    TSelectorOptions FOptions = 0;
    TStringList FHints;
};

using TOnPaintCell_PaintBoxSelector =
    std::function<void(TObject& Sender, int32_t CellNum, float CellValue, const TRect& R)>;

class TPaintBoxSelector : public TNoPaintSelector {
public:
    explicit TPaintBoxSelector(TComponent* AOwner);
    TOnPaintCell_PaintBoxSelector OnPaintCell;

protected:
    void Paint() override;
    void Resize() override;
};

class TSelector : public TNoPaintSelector {
public:
    explicit TSelector(TComponent* AOwner);

    TDIBmp& Glyph() { return FGlyph; }
    void SetGlyph(const TDIBmp& Value);
    void SetOptions(TSelectorOptions Value) override;
    void UpdateCells() override;

protected:
    void Paint() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void GlyphChanged();

    TDIBmp FGlyph;
};
