#pragma once
// String grids on the memo kit (fixed text cells, keys through the program's key chain): a grid
// as a form leaves it, with columns 50 pixels wide and rows of 16, white, a tab stop, and the
// record of its events.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Units/controls/QuickStringGrid.h"
#include "Units/controls/tests/MemoKit.h"

constexpr int32_t GridColW = 50;
constexpr int32_t GridRowH = 16;

class TGridProbe : public TQuickStringGrid {
public:
    TGridProbe(int32_t Cols, int32_t Rows) : TQuickStringGrid(nullptr)
    {
        TLoadingBracket Loading(*this);
        SetColor(TColor(0xFFFFFF));
        SetTabStop(true);
        SetColCount(Cols);
        SetRowCount(Rows);
        SetFixedRows(1);
        for (int32_t C = 0; C < Cols; ++C)
            SetColWidths(C, GridColW);
        OnSelectionChange = [this](TObject&) { Log.push_back("sel " + CellName(SelectedCell())); };
        OnSetEditText = [this](TObject&, int32_t C, int32_t R, const std::u16string& V) {
            Log.push_back("edit " + CellName({C, R}) + " " + Narrow(V));
        };
    }
    using TQuickStringGrid::DoMouseWheel;

    // Every cell's text: row R's cell C is "rRcC".
    void FillCells()
    {
        for (int32_t R = 0; R < RowCount(); ++R)
            for (int32_t C = 0; C < ColCount(); ++C)
                SetCells(C, R, u"r" + Wide(R) + u"c" + Wide(C));
    }
    // The middle of a cell in client coordinates, as it lies now.
    TPoint CellCentre(int32_t C, int32_t R) const
    {
        const TRect Cell = CellRect(C, R);
        return {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2};
    }
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }

    static std::string CellName(TPoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }
    static std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }
    static std::u16string Wide(int32_t N)
    {
        const std::string S = std::to_string(N);
        return {S.begin(), S.end()};
    }

    std::vector<std::string> Log;
};

// A vector control's own paint alone (no children) in a bitmap of its size over Background.
template <class T> std::unique_ptr<TDIB> PaintAlone(T& Control, uint32_t Background = 0)
{
    auto DIB = std::make_unique<TDIB>(Control.Width(), Control.Height(), 32, true);
    DIB->FillRect({0, 0, DIB->Width(), DIB->Height()}, Background, 256);
    Control.QuickCanvas().FDIB = DIB.get();
    Control.Paint();
    Control.QuickCanvas().FDIB = nullptr;
    return DIB;
}

class TGridKit : public TMemoKit {
public:
    // A grid at (10, 10) of the host, 200 x 100, with every cell's text; nothing recorded yet.
    TGridProbe& PlaceGrid(int32_t Cols = 3, int32_t Rows = 5, TRect Bounds = {10, 10, 210, 110})
    {
        TGridProbe& G = Place<TGridProbe>(Bounds, Cols, Rows);
        G.FillCells();
        G.TakeLog();
        RecordedFont().Calls.clear();
        RecordedFont().Texts.clear();
        return G;
    }
};
