/*
 * Turns mouse, wheel and key input into changes of the selection, the scroll position, the column
 * widths and the checks. A left press is tried on the scroll bars first, then on the header, then
 * on the rows. The first two may start a drag, kept in FBarDrag or FSizingColumn until the left
 * button goes up; MouseMove reads these fields to choose between moving a thumb, sizing a column
 * and setting the cursor.
 */
#include "platform/vcl/ListView.h"

#include <algorithm>

#include "platform/vcl/Mouse.h"
#include "platform/win/Keyboard.h"

namespace {
// How near the pointer must come to a divider on the header to drag it.
constexpr int32_t DividerReach = 3;
} // namespace

// X counts from the left edge of the first column, so callers add FLeftOffset. With widths 50, 0
// and 80, an X of 51 is within reach of the edges of columns 0 and 1, both at 50, and gives 1.
int32_t TListView::DividerAt(int32_t X) const
{
    int32_t Right = 0;
    int32_t Found = -1;
    for (int32_t I = 0; I < FColumns.Count(); ++I) {
        Right += FColumns[I].Width();
        if (X >= Right - DividerReach && X <= Right + DividerReach)
            Found = I; // the last one within reach, so that a column dragged to 0 can grow again
    }
    return Found;
}

// Takes X as DividerAt does. A column of width 0 is never found, and right of the last column the
// result is -1.
int32_t TListView::ColumnAt(int32_t X) const
{
    int32_t Left = 0;
    for (int32_t I = 0; I < FColumns.Count(); ++I) {
        Left += FColumns[I].Width();
        if (X < Left)
            return I;
    }
    return -1;
}

void TListView::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::WndProc(Message);
        // The selected row has other colours with the focus than without, so this follows once the
        // base class has handled the change.
        ItemsChanged();
        return;
    case CM_FONTCHANGED:
        // Dropped before SetTopIndex, so that the old font's height is not used to limit the top
        // row.
        FLineHeight = -1;
        SetTopIndex(FTopIndex);
        break;
    default: break;
    }
    TCustomControl::WndProc(Message);
}

void TListView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (CanFocus() && !Focused())
        SetFocus();
    if (Button == TMouseButton::mbLeft && BarMouseDown({X, Y})) {
        // On a scroll bar: no item or column is hit.
    } else if (Button == TMouseButton::mbLeft && Y < HeaderHeight()) {
        // The divider goes before the caption: a press within its reach sizes the column and fires
        // no OnColumnClick.
        FSizingColumn = DividerAt(X + FLeftOffset);
        if (FSizingColumn >= 0) {
            FSizingStartX = X;
            FSizingStartWidth = FColumns[FSizingColumn].Width();
        } else if (int32_t Column = ColumnAt(X + FLeftOffset); Column >= 0 && OnColumnClick && !Updating())
            OnColumnClick(*this, FColumns[Column]);
    } else if (Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight) {
        if (TListItem* Item = ItemAt(X, Y)) {
            SetSelected(Item);
            // The second press of a double click does not toggle the check again.
            if (Button == TMouseButton::mbLeft && FCheckboxes && !(Shift & ssDouble) &&
                PtInRect(CheckBoxRect(*Item), TPoint{X, Y}))
                Item->SetChecked(!Item->Checked());
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TListView::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (FBarDrag != TBarDrag::Idle)
        BarDragTo({X, Y});
    else if (FSizingColumn >= 0 && FSizingColumn < FColumns.Count())
        FColumns[FSizingColumn].SetWidth(FSizingStartWidth + X - FSizingStartX);
    else
        SetCursor(Y < HeaderHeight() && X < ViewRect().Right && DividerAt(X + FLeftOffset) >= 0 ? crSizeWE : crDefault);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TListView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft) {
        // Only the left button ends a drag; releasing another one leaves it running.
        FSizingColumn = -1;
        FBarDrag = TBarDrag::Idle;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TListView::MoveSelection(int32_t Index)
{
    if (FItems.Count() == 0)
        return;
    TListItem& Item = FItems[std::clamp(Index, 0, FItems.Count() - 1)];
    SetSelected(&Item);
    MakeVisible(Item);
}

void TListView::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    const int32_t Current = ItemIndex();
    // One row less than fits, so that a row of the old page stays in view: 10 rows give steps of
    // 9.
    const int32_t Page = std::max(1, VisibleRowCount() - 1);
    switch (Key) {
    case VK_UP: MoveSelection(Current < 0 ? 0 : Current - 1); break;
    // With nothing selected Current is -1, so this selects row 0.
    case VK_DOWN: MoveSelection(Current + 1); break;
    case VK_HOME: MoveSelection(0); break;
    case VK_END: MoveSelection(FItems.Count() - 1); break;
    case VK_PRIOR: MoveSelection(Current < 0 ? 0 : Current - Page); break;
    case VK_NEXT: MoveSelection(Current + Page); break;
    case VK_SPACE:
        if (FCheckboxes && FSelected)
            FSelected->SetChecked(!FSelected->Checked());
        break;
    default: return;
    }
    Key = 0;
}

bool TListView::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // Multiplied before dividing: half a notch (60) at 3 lines gives 180 / 120, one row.
    SetTopIndex(FTopIndex - WheelDelta * Mouse.WheelScrollLines / WHEEL_DELTA);
    return true;
}
