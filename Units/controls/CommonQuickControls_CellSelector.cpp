/*
 * Maps a value to a cell of a grid and back, and moves the value by mouse and wheel. UpdateCells
 * settles the maximum, then the cell size, then the optional table, each step relying on the one
 * before. Every selection ends in SelectValue, which brings the value into range, notifies the
 * owner and either shows the new state at once or starts the shared clock. AnimateCells then runs
 * on each tick until no cell changes any more.
 */
#include "Units/controls/CommonQuickControls_CellSelector.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "platform/vcl/Application.h"
#include "platform/win/MouseInput.h"

TNoPaintSelector::TNoPaintSelector(TComponent* AOwner) : TCustomSelector(AOwner)
{
    // A virtual call in a constructor stays in this class, so a derived UpdateCells does not run
    // from here.
    SetNumCols(3);
    SetNumRows(3);
}

TNoPaintSelector::~TNoPaintSelector()
{
    // The shared clock would otherwise go on calling a destroyed object.
    DisconnectSharedAnimTimer_ByObj(this);
}

void TNoPaintSelector::SetNumCols(int32_t Value)
{
    FNumCols = std::max(Value, 1);
    UpdateCells();
}

void TNoPaintSelector::SetNumRows(int32_t Value)
{
    FNumRows = std::max(Value, 1);
    UpdateCells();
}

void TNoPaintSelector::UpdateAutoMax()
{
    // Multiplied in 64 bits, since 50000 by 50000 cells exceed 32; a 3 by 3 grid gives 8.
    if (!(FOptions & seNoAutoMax))
        SetMax(int32_t(std::min<int64_t>(int64_t(FNumCols) * FNumRows - 1, INT32_MAX)));
}

void TNoPaintSelector::SetItemSize(int32_t W, int32_t H)
{
    // Whole pixels only: 100 pixels in 3 columns give 33 and leave one over. The minimum of 1
    // keeps XYToCell from dividing by zero.
    FItemW = std::max(W / FNumCols, 1);
    FItemH = std::max(H / FNumRows, 1);
}

void TNoPaintSelector::UpdateCells()
{
    UpdateAutoMax();
    SetItemSize(Width(), Height());
    if (FOptions & (seAnimate | seCacheCellRect))
        DefaultCellInfoT();
}

void TNoPaintSelector::DefaultCellInfoT()
{
    // The 64-bit sum stands a maximum of INT32_MAX, and a negative maximum gives an empty table.
    const int64_t Count = std::max<int64_t>(int64_t(FMax) + 1, 0);
    CellInfoT.assign(size_t(Count), TCellInfo{});
    for (int64_t i = 0; i < Count; ++i)
        CellInfoT[size_t(i)] = {CalcCellRect(int32_t(i)), i == FValue ? 1.0f : 0.0f};
}

TRect TNoPaintSelector::CalcCellRect(int32_t Num) const
{
    int64_t K = Num;
    // Numbers run down the columns: with 3 columns and 2 rows, 3 becomes 3 / 2 + 3 % 2 * 3 = 4,
    // which is column 1, row 1.
    if (FOptions & seAltOrder)
        K = K / FNumRows + K % FNumRows * FNumCols;
    const int64_t Col = K % FNumCols, Row = K / FNumCols;
    if (FOptions & seMustFit) {
        // Neighbours round the same edge, so no gaps arise: 100 pixels in 3 columns split at 33
        // and 67.
        const double W = double(Width()) / FNumCols, H = double(Height()) / FNumRows;
        return {int32_t(Round(Col * W)), int32_t(Round(Row * H)), int32_t(Round((Col + 1) * W)),
                int32_t(Round((Row + 1) * H))};
    }
    return {int32_t(Col * FItemW), int32_t(Row * FItemH), int32_t(Col * FItemW + FItemW),
            int32_t(Row * FItemH + FItemH)};
}

int32_t TNoPaintSelector::XYToCell(int32_t X, int32_t Y) const
{
    if (!CellInfoT.empty()) {
        // A captured mouse may be outside the control; it then counts as being on the nearest edge
        // pixel.
        const TPoint P{std::clamp(X, 0, std::max(Width() - 1, 0)), std::clamp(Y, 0, std::max(Height() - 1, 0))};
        for (size_t i = 0; i < CellInfoT.size(); ++i) {
            const TRect& R = CellInfoT[i].R;
            if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom)
                return int32_t(i);
        }
        return NoSelectorValue;
    }
    int64_t Col, Row;
    if (FOptions & seMustFit) {
        // A control without width or height has one column or row to hit.
        Col = Width() > 0 ? int64_t(std::floor(double(X) * FNumCols / Width())) : 0;
        Row = Height() > 0 ? int64_t(std::floor(double(Y) * FNumRows / Height())) : 0;
    } else {
        Col = X / FItemW;
        Row = Y / FItemH;
    }
    Col = std::clamp<int64_t>(Col, 0, FNumCols - 1);
    Row = std::clamp<int64_t>(Row, 0, FNumRows - 1);
    // The reverse of CalcCellRect: in the same 3 by 2 grid, column 1, row 1 gives 1 + 1 * 2 = 3.
    const int64_t K = (FOptions & seAltOrder) ? Row + Col * FNumRows : Col + Row * FNumCols;
    // A grid of more cells than 32 bits count never answers "none".
    return int32_t(std::min<int64_t>(K, INT32_MAX - 1));
}

TRect TNoPaintSelector::GetCellRect(int32_t Num) const
{
    return HasCell(Num) ? CellInfoT[size_t(Num)].R : CalcCellRect(Num);
}

TCellInfo TNoPaintSelector::GetCellInfo(int32_t Num) const
{
    if (HasCell(Num))
        return CellInfoT[size_t(Num)];
    return {CalcCellRect(Num), Num == FValue ? 1.0f : 0.0f};
}

void TNoPaintSelector::InvalidateCell(int32_t Num)
{
    // With one frame per value the whole picture changes, not just a cell.
    if (FOptions & seMultiImage)
        Invalidate();
    else
        InvalidateRect(GetCellRect(Num));
}

void TNoPaintSelector::UpdateValue(int32_t NewValue, bool Change)
{
    SelectValue(NewValue, Change);
}

void TNoPaintSelector::SelectValue(int64_t V, bool Change)
{
    // Counted in 64 bits so that the widest range fits. The second modulo lifts negative
    // remainders: in 0 to 8, -1 wraps to 8 and 9 to 0.
    const int64_t Count = int64_t(FMax) - FMin + 1;
    // Wrapped in one step: a far value or an empty range (Max < Min) must not loop.
    if ((FOptions & seEndless) && Count > 0)
        V = ((V - FMin) % Count + Count) % Count + FMin;
    else
        V = std::clamp<int64_t>(V, FMin, std::max(FMin, FMax));
    if (V == FValue)
        return;
    const int32_t Old = FValue;
    const bool Animated =
        (FOptions & seAnimate) && !CellInfoT.empty() && !IsOffScreen(*this) && FancyAnimationsLevel >= 1;
    // No tick will fade the old cell out, so it is cleared and repainted here while its number is
    // still known.
    if (!Animated) {
        if (HasCell(Old))
            CellInfoT[size_t(Old)].FX_Step = 0;
        InvalidateCell(Old);
    }
    // Set before DoChange, so that handlers read the new value.
    FValue = int32_t(V);
    if (Change)
        DoChange();
    if (Animated && ConnectSharedAnimTimer(MoveEventOf<&TNoPaintSelector::AnimateCells>(*this), true))
        return;
    if (Animated) {
        // No clock: every cell shows its end state at once.
        for (size_t i = 0; i < CellInfoT.size(); ++i)
            CellInfoT[i].FX_Step = int64_t(i) == FValue ? 1.0f : 0.0f;
        Invalidate();
        return;
    }
    // Reads FValue again instead of V, so if a handler has selected another cell, that one is
    // marked.
    if (HasCell(FValue))
        CellInfoT[size_t(FValue)].FX_Step = 1;
    InvalidateCell(FValue);
}

void TNoPaintSelector::AnimateCells()
{
    bool Changed = false;
    for (size_t i = 0; i < CellInfoT.size(); ++i) {
        float& S = CellInfoT[i].FX_Step;
        if (int64_t(i) == FValue) {
            if (S == 1)
                continue;
            // Shrinks the distance to 1 by the decay factor: at a factor of 0.5, 0.6 becomes 0.8,
            // while an unselected cell would drop from 0.6 to 0.3.
            S = float(1 - (1 - S) * SharedAnimDecayFactor(150));
            // Decay only creeps toward its end, so a near value is snapped to it; otherwise the
            // clock would run on long after the fade is visible.
            if (S >= 0.99951171875f)
                S = 1;
        } else {
            if (S == 0)
                continue;
            S = float(S * SharedAnimDecayFactor(450));
            if (S <= 0.00048828125f)
                S = 0;
        }
        Changed = true;
        InvalidateCell(int32_t(i));
    }
    if (!Changed)
        DisconnectSharedAnimTimer(MoveEventOf<&TNoPaintSelector::AnimateCells>(*this));
}

void TNoPaintSelector::CheckMousePos(int32_t X, int32_t Y, bool Select)
{
    int32_t K = XYToCell(X, Y);
    if (K == NoSelectorValue)
        return;
    if (K >= 0 && K < FHints.Count() && Application) {
        // Clamping can move the index past the last hint, hence the second test: with one hint and
        // a minimum of 1, cell 0 asks for hint 1.
        const int32_t Index = std::clamp(K, FMin, std::max(FMin, FMax));
        // The cell's long part after the control's own name: "Mode: Loop" from "x|Loop".
        std::u16string Text = Hint.empty() ? std::u16string() : Hint + u": ";
        if (Index >= 0 && Index < FHints.Count())
            Text += GetLongHint(FHints.Strings(Index));
        Application->DirectHint(*this, Text);
    }
    if (!Select)
        return;
    // With just two values a click anywhere flips to the other one, whichever cell was hit.
    if (int64_t(FMax) == int64_t(FMin) + 1 && !(FOptions & seCanSlide))
        K = FValue == FMin ? FMax : FMin;
    if (K >= FMin && K <= FMax)
        UpdateValue(K, true);
}

void TNoPaintSelector::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TCustomSelector::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::mbRight && PopupMenu())
        return;
    // A reset ends the press at once: the release is played here, so no drag follows.
    if (FDefaultValue != NoSelectorValue && (Button == TMouseButton::mbMiddle || (Shift & ssAlt))) {
        Reset();
        MouseUp(Button, Shift, X, Y);
        ReleaseQuickCapture(*this);
        return;
    }
    CheckMousePos(X, Y, true);
    // MouseMove selects only under capture, so a right-button drag depends on this.
    if (Button != TMouseButton::mbLeft)
        SetQuickCapture(*this);
}

void TNoPaintSelector::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // Needs three values or more; with two, a right-button drag could flip the value at every
    // move.
    if (int64_t(FMin) + 1 < FMax)
        CheckMousePos(X, Y, MouseCapture() && ((Shift & ssRight) || (FOptions & seCanSlide)));
    TCustomSelector::MouseMove(Shift, X, Y);
}

void TNoPaintSelector::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    ReleaseQuickCapture(*this);
    TCustomSelector::MouseUp(Button, Shift, X, Y);
}

bool TNoPaintSelector::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint)
{
    if (GetCapture())
        return true;
    // Only the direction counts: rolling up from 5 gives 4, or 3 with Shift.
    const int64_t D = WheelDelta < 0 ? -1 : 1;
    SelectValue(int64_t(FValue) - ((Shift & ssShift) ? 2 * D : D), true);
    DoRelease();
    return true;
}
