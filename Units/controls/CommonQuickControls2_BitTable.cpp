/*
 * Keeps a range of on/off cells as packed bits, draws them as a numbered grid and lets the mouse
 * paint them. SetRange sizes the bit store, and Resize derives the cell size from the control's
 * size, the range and the cells per line; painting and hit testing both rely on that size. A mouse
 * stroke starts in MouseDown, takes its direction from the first cell in MouseMove and ends in
 * MouseUp, with CurrentAction carrying its state between them.
 */
#include "Units/controls/CommonQuickControls2_BitTable.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickFont.h"
#include "platform/vcl/SystemColors.h"

namespace {

// Centred across, vertical code 32, and the font layer's flag 0x8000.
constexpr uint32_t CellTextFormat = 0x8022;

} // namespace

TQuickBitTable::TQuickBitTable(TComponent* AOwner) : TQuickGraphicControl(AOwner)
{
    QuickFont();
    SetNoFlicker(true);
    SetTransparent(true);
    SetDotsPerLine(32);
    SetRange(0, 15);
}

void TQuickBitTable::SetRange(int32_t AMin, int32_t AMax)
{
    FMin = AMin;
    FMax = AMax;
    // Rounds the cell count up to whole bytes: 0 to 15 gives 23 / 8 = 2, 0 to 16 gives 3, and the
    // empty range 0 to -1 gives 0. The 64-bit sum keeps extreme limits from overflowing.
    const int64_t Bytes = (int64_t(AMax) - AMin + 8) / 8;
    BitSelected.resize(size_t(std::max<int64_t>(Bytes, 0)), 0);
}

void TQuickBitTable::SetOnColor(TColor Value)
{
    FOnColor = Value;
    Invalidate();
}

bool TQuickBitTable::BitState(int32_t Num) const
{
    if (!InRange(Num))
        return false;
    // Bits count from FMin, not from 0. With FMin 0, cell 10 is bit 2 of byte 1.
    const int32_t n = Num - FMin;
    return (BitSelected[size_t(n / 8)] >> (n % 8)) & 1;
}

void TQuickBitTable::SetBit(int32_t Num)
{
    if (InRange(Num))
        BitSelected[size_t((Num - FMin) / 8)] |= uint8_t(1u << ((Num - FMin) % 8));
}

void TQuickBitTable::ClearBit(int32_t Num)
{
    if (InRange(Num))
        BitSelected[size_t((Num - FMin) / 8)] &= uint8_t(~(1u << ((Num - FMin) % 8)));
}

void TQuickBitTable::SetAll()
{
    // Fills whole bytes, so spare bits after the last cell are set as well.
    std::fill(BitSelected.begin(), BitSelected.end(), uint8_t(255));
    Invalidate();
}

void TQuickBitTable::InvertAll()
{
    for (uint8_t& B : BitSelected)
        B = uint8_t(~B);
    Invalidate();
}

// Geometry

void TQuickBitTable::Resize()
{
    TQuickGraphicControl::Resize();
    // Rows rounded up: 16 cells at 8 per line give (15 + 8) / 8 = 2.
    const int32_t Rows = int32_t((int64_t(FMax) + PerLine() - FMin) / PerLine());
    // One pixel is kept back for the closing grid line: a width of 257 with 32 cells per line
    // gives cells of 8.
    FDotW = (Width() - 1) / PerLine();
    FDotH = Rows > 0 ? (Height() - 1) / Rows : 0;
}

void TQuickBitTable::Loaded()
{
    // SetRange and SetDotsPerLine leave the cell size alone, so it is worked out again once
    // loading is done.
    TQuickGraphicControl::Loaded();
    Resize();
}

// Scales as the base class does, then trims the control to whole cells: with cells 8 wide, a width
// of 260 becomes 259 / 8 * 8 + 1 = 257.
void TQuickBitTable::ChangeScale(int32_t M, int32_t D)
{
    TQuickGraphicControl::ChangeScale(M, D);
    // To whole cells; a table too low for its rows has none to snap to.
    if (FDotW != 0 && FDotH != 0 && M != 1 && D != 1)
        SetBounds(Left(), Top(), (Width() - 1) / FDotW * FDotW + 1, (Height() - 1) / FDotH * FDotH + 1);
}

// Mouse painting

void TQuickBitTable::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::mbMiddle) {
        InvertAll();
        return;
    }
    if (Button != TMouseButton::mbLeft && Button != TMouseButton::mbRight)
        return;
    if (Button == TMouseButton::mbRight)
        SetQuickCapture(*this);
    // The direction is still open; the move below treats the pressed point as the first of the
    // stroke and settles it.
    CurrentAction = paPressed;
    MouseMove(Shift, X, Y);
}

void TQuickBitTable::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseMove(Shift, X, Y);
    // A cell size of 0 would divide by zero below.
    if (CurrentAction == paIdle || FDotW <= 0 || FDotH <= 0)
        return;
    // Dragging outside the control paints the nearest edge cell. The limit is Width - 2 because
    // the last pixel is the closing grid line.
    const int32_t x = std::clamp(X, 0, std::max(Width() - 2, 0)), y = std::clamp(Y, 0, std::max(Height() - 2, 0));
    // The spare pixels right of the last column belong to no cell, not to the next row.
    const int32_t Column = x / FDotW;
    if (Column >= PerLine())
        return;
    const int32_t Cell = Column + (y / FDotH) * PerLine() + FMin;
    // The last row may be partly filled, and spare pixels below it may lie past the range.
    if (!InRange(Cell))
        return;
    // The state is written as the action that would produce it, so it can be compared with
    // CurrentAction directly.
    const int32_t State = BitState(Cell) ? paSetting : paClearing;
    // The first cell is flipped and sets the direction for the stroke: starting on a lit cell
    // clears.
    if (CurrentAction == paPressed)
        CurrentAction = State == paClearing ? paSetting : paClearing;
    if (State == CurrentAction)
        return;
    if (CurrentAction == paSetting)
        SetBit(Cell);
    else
        ClearBit(Cell);
    Invalidate();
}

void TQuickBitTable::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseUp(Button, Shift, X, Y);
    ReleaseQuickCapture(*this);
    CurrentAction = paIdle;
}

void TQuickBitTable::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TQuickFont& Font = QuickFont();
    const uint32_t Off = OpaqueFromTColor(ColorToRGB(Color()));
    const uint32_t On = OpaqueFromTColor(ColorToRGB(FOnColor));
    const uint32_t OnText = OpaqueFromTColor(BrightenColor(ColorToRGB(FOnColor), 52));
    for (int32_t n = 0; n <= FMax - FMin; ++n) {
        // Cell 33 at 32 per line sits in column 1 of row 1; with cells 8 wide its left edge is 1 *
        // 8 + 1 = 9.
        const int32_t L = n % PerLine() * FDotW + 1, T = n / PerLine() * FDotH + 1;
        TRect R{L, T, L + FDotW - 1, T + FDotH - 1};
        uint32_t TextColor;
        if (BitState(n + FMin)) {
            // The frame lies one pixel outside R, on the grid lines shared with the neighbouring
            // cells.
            DIB->DrawRect({R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1}, On, 256, 1);
            DIB->FillRect(R, On, 64);
            TextColor = OnText;
        } else {
            DIB->FillRect(R, Off, 256);
            TextColor = Font.GetDrawColor();
        }
        // Labels start at 1 whatever FMin is, so the range 0 to 15 reads 1 to 16.
        DIB->DrawText(Font, IntToStrPadded(n + 1, 0, u' '), R, CellTextFormat, TextColor, 272);
    }
}
