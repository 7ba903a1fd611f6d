/*
 * Keeps the grid's texts, sizes and selection, and runs the in-place editing of one cell. Changes
 * to the row, column or fixed counts end in SetSelectedCell, which holds the selection to the
 * selectable cells, commits an open edit, scrolls the cell into view and reports the change.
 * ShowEditor lays a field over the selected cell, and EndEdit takes it down and stores its text
 * through SetCells. Since that text goes to whatever cell is selected, an edit has to end before
 * the selection or the counts change.
 */
#include "Units/controls/QuickStringGrid.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/FormWindowTools.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Messages.h"

namespace {

constexpr int32_t GridSelMixAmount = 160;
constexpr int32_t GridMarkDarken = -4;

// The cell editor frees itself once the message that ended its edit is done: the end runs
// inside its own exit notification, which must return into a live object.
class TGridCellEditor : public TQuickEdit {
public:
    explicit TGridCellEditor(TComponent* AOwner) : TQuickEdit(AOwner) {}
    void Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == CM_RELEASE) {
            delete this;
            // The object is gone here, so the message must not reach the base class.
            return;
        }
        TQuickEdit::WndProc(Message);
    }
};

} // namespace

TQuickStringGrid::TQuickStringGrid(TComponent* AOwner) : TVectorPanel(AOwner)
{
    // With no columns or rows yet and one fixed row, this is held to {0, 1}.
    SetSelectedCell({-1, -1});
    SetSelColor(FSelColor);
}

TQuickStringGrid::~TQuickStringGrid()
{
    // The field goes with the grid; its exit must not reach a grid half taken down.
    if (FEditor)
        FEditor->OnExit = nullptr;
}

void TQuickStringGrid::Loaded()
{
    TVectorPanel::Loaded();
    SetScrollOptions(ScrollOptions() | sbScrollChildren | sbInvalidate);
    SetSelectedCell({FFixedCols, FFixedRows});
}

TStringList& TQuickStringGrid::GetRow(int32_t ARow)
{
    // The test is against the rows ever created, not FRowCount, so rows cut off by a smaller count
    // can still be read.
    if (ARow < 0 || ARow >= int32_t(Data.size()))
        throw EStringListError("List index out of bounds (" + std::to_string(ARow) + ")");
    TStringList& Row = *Data[size_t(ARow)];
    // Rows start out empty and are filled up on access, so SetColCount need not touch them.
    while (Row.Count() < FColCount)
        Row.Add(u"");
    return Row;
}

void TQuickStringGrid::SetCells(int32_t ACol, int32_t ARow, const std::u16string& Value)
{
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        return;
    GetRow(ARow).PutString(ACol, Value);
    Invalidate();
}

void TQuickStringGrid::SetColWidths(int32_t Index, int32_t Value)
{
    if (Index >= int32_t(FColWidths.size()))
        FColWidths.resize(size_t(Index) + 1, 0);
    FColWidths[size_t(Index)] = Value;
}

void TQuickStringGrid::AutoColWidth(int32_t Index)
{
    HandleNeeded();
    int32_t W = Width() - VScrollerSize();
    for (int32_t C = 0; C < int32_t(FColWidths.size()); ++C)
        if (C != Index)
            W -= FColWidths[size_t(C)];
    SetColWidths(Index, W);
}

int32_t TQuickStringGrid::HeaderHeight() const { return FHeader ? FHeader->Height() : 0; }

TPoint TQuickStringGrid::MouseCoord(int32_t X, int32_t Y)
{
    TPoint P{-1, 0};
    // Stops at the last column that starts at or before X. With widths 50 and 30, X = 60 and X =
    // 500 both give column 1; a negative X gives -1.
    if (X >= 0)
        for (int32_t C = 0, Left = 0; C < FColCount && Left <= X; Left += FColWidths[size_t(C)], ++C)
            P.X = C;
    // The scrolling area starts below the header. With header and rows 16 high, one fixed row and
    // VPos 32, Y = 20 gives 1 + 36 / 16 = row 3.
    P.Y = FFixedRows + (Y + VPos() - HeaderHeight()) / FRowHeight;
    P.Y = std::max(std::min(P.Y, FRowCount - 1), FFixedRows);
    return P;
}

TRect TQuickStringGrid::CellRect(int32_t ACol, int32_t ARow) const
{
    if (ACol < 0 || ACol >= FColCount)
        return {};
    int32_t Left = 0;
    for (int32_t C = 0; C < ACol; ++C)
        Left += FColWidths[size_t(C)];
    const int32_t Top = ARow * FRowHeight - VPos();
    return {Left, Top, Left + FColWidths[size_t(ACol)], Top + FRowHeight};
}

uint32_t TQuickStringGrid::GetCellBackCol(int32_t Col, int32_t Row, bool Selected) const
{
    uint32_t Back = uint32_t(Color());
    // The highlight weighs 192 of 256 without focus effect and rises to 256 as FX_Step reaches 1.
    if (Selected)
        Back = MixColors(uint32_t(AltColor()), Back, int32_t(Round(FX_Step * 64 + 192)));
    uint32_t C = OpaqueFromTColor(Back);
    // With both options on, the marks form a chequerboard: a cell odd in both directions stays
    // plain, one odd in a single direction is darkened.
    if (((FOptions & goMarkCols) && (Col & 1)) != ((FOptions & goMarkRows) && (Row & 1)))
        C = BrightenColor(C, GridMarkDarken);
    return C;
}

void TQuickStringGrid::SetSelectedCell(TPoint P)
{
    // The lower bound wins, so a grid without columns or rows still selects its first cell.
    P.X = std::max(std::min(P.X, FColCount - 1), FFixedCols);
    P.Y = std::max(std::min(P.Y, FRowCount - 1), FFixedRows);
    if (P == FSelectedCell)
        return;
    // Must come before the new cell is stored, because EndEdit writes to FSelectedCell.
    EndEdit();
    FSelectedCell = P;
    Invalidate();
    if (!IsFixedCell(P)) {
        TRect R = CellRect(P.X, P.Y);
        // Back to unscrolled coordinates, with the top raised by the header so the cell does not
        // end up hidden under it. Row 5 at height 16 with a header of 16 gives 64 to 96.
        R = {R.Left, R.Top + VPos() - HeaderHeight(), R.Right, R.Bottom + VPos()};
        AutoScrollRect(R);
    }
    if (OnSelectionChange)
        OnSelectionChange(*this);
}

void TQuickStringGrid::SetRowCount(int32_t V)
{
    // An open edit goes into its cell while that cell still counts.
    EndEdit();
    while (int32_t(Data.size()) < V)
        Data.push_back(std::make_unique<TStringList>());
    FRowCount = V;
    ReapplySelection();
    SetVMax(V * FRowHeight);
}

void TQuickStringGrid::SetColCount(int32_t V)
{
    EndEdit();
    FColCount = V;
    // Keeps a width for each column, which CellRect and MouseCoord index without a check. Unlike
    // texts, the widths of removed columns are lost.
    FColWidths.resize(size_t(V), 0);
    ReapplySelection();
}

void TQuickStringGrid::SetRowHeight(int32_t V)
{
    FRowHeight = V;
    if (FHeader)
        FHeader->SetHeight(V);
    // The count stays the same; the call commits an open edit and recalculates the scroll range
    // for the new height.
    SetRowCount(FRowCount);
}

void TQuickStringGrid::SetFixedRows(int32_t V)
{
    if (V != 0 && V != 1)
        throw Exception(u"FixedRows can only be 0 or 1");
    FFixedRows = V;
    ReapplySelection();
    if (V == 1 && !FHeader) {
        FHeader = new TQuickStringGridHeader(this);
        FHeader->SetParent(this);
        FHeader->SetQuickControlStyle(FHeader->QuickControlStyle() & ~csSolid);
        FHeader->SetAlign(alTop);
        FHeader->SetHeight(FRowHeight);
        FHeader->SetNoScroll(true);
        FHeader->Margins().SetBounds(0, 0, VScrollerSize(), 0);
        FHeader->SetAlignWithMargins(true);
        FHeader->SetTransparent(true);
    } else if (V == 0 && FHeader) {
        delete FHeader;
        FHeader = nullptr;
    }
}

void TQuickStringGrid::SetFixedCols(int32_t V)
{
    FFixedCols = V;
    ReapplySelection();
}

void TQuickStringGrid::SetSelColor(TAlphaColor V)
{
    FSelColor = V;
    // SwapRB converts between the byte orders of the two colour types, and the mask drops the
    // alpha.
    SetAltColor(TColor(MixColors(SwapRB(V), uint32_t(Color()), GridSelMixAmount) & 0xFFFFFF));
}

void TQuickStringGrid::ChangeScale(int32_t M, int32_t D)
{
    TVectorPanel::ChangeScale(M, D);
    // Multiplies first to keep precision: 16 at 144 / 96 becomes 24.
    FRowHeight = M * FRowHeight / D;
    if (FHeader)
        FHeader->SetHeight(FRowHeight);
    FLeftMargin = M * FLeftMargin / D;
    for (int32_t& W : FColWidths)
        W = M * W / D;
}

void TQuickStringGrid::ShowEditor(bool Empty)
{
    const TPoint P = FSelectedCell;
    // A grid without that cell (no columns, or no data row) has nothing to edit.
    if (IsFixedCell(P) || FEditor || !(FOptions & goEditing) || P.X >= FColCount || P.Y >= FRowCount)
        return;
    auto* E = new TGridCellEditor(this);
    E->SetVisible(false);
    E->SetParent(this);
    E->SendToBack();
    E->OnExit = [this](TObject&) { EndEdit(); };
    E->Touch.ParentTabletOptions = false;
    E->SetColor(TColor(SwapRB(GetCellBackCol(P.X, P.Y, false)) & 0xFFFFFF));
    E->SetQuickFont(QuickFont());
    if (!Empty)
        E->SetText(GetCells(P.X, P.Y));
    E->TextMargin = {FLeftMargin, 0};
    E->SetSelColor(FSelColor);
    E->Selectall();
    E->SetBoundsRect(CellRect(P.X, P.Y));
    // Set before the field is shown and focused, so whatever the focus change triggers already
    // finds the editor open.
    FEditor = E;
    E->Show();
    if (TCustomForm* Form = FindParentForm(this))
        Form->SetActiveControl(E);
}

void TQuickStringGrid::EndEdit()
{
    if (!FEditor)
        return;
    auto* E = static_cast<TGridCellEditor*>(FEditor);
    // Cleared first: hiding the field or moving the focus can lead back here, and such a nested
    // call must return at once.
    FEditor = nullptr;
    const std::u16string Text = E->Text();
    E->OnExit = nullptr;
    E->Hide();
    E->Release();
    SetCells(FSelectedCell.X, FSelectedCell.Y, Text);
    if (OnSetEditText)
        OnSetEditText(*this, FSelectedCell.X, FSelectedCell.Y, Text);
    if (TabStop() && CanFocus())
        SetFocus();
}

void TQuickStringGrid::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_COLORCHANGED:
        TVectorPanel::WndProc(Message);
        // The highlight colour is mixed with Color(), so it has to be worked out again.
        SetSelColor(FSelColor);
        return;
    default: break;
    }
    TVectorPanel::WndProc(Message);
}
