// The string grid's input: keys move the selection or open the editor, clicks select and
// edit, a left drag selects along, the wheel steps rows and a pan scrolls.
#include "Units/controls/QuickStringGrid.h"

#include "Units/gui/QuickControls.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"

namespace {

constexpr int32_t GridPageRows = 4;

} // namespace

LRESULT TQuickStringGrid::DialogCodes() { return DLGC_WANTARROWS; }

void TQuickStringGrid::KeyDown(uint16_t& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_RETURN: ShowEditor(false); break;
    case VK_DELETE: ShowEditor(true); break;
    // The steps may overshoot the grid, as SetSelectedCell holds them to the selectable cells:
    // from row 3, four up ends on the first data row.
    case VK_PRIOR: SetRow(Row() - GridPageRows); break;
    case VK_NEXT: SetRow(Row() + GridPageRows); break;
    case VK_HOME: SetSelectedCell({0, 0}); break;
    case VK_END: SetSelectedCell({FColCount - 1, FRowCount - 1}); break;
    case VK_LEFT: SetCol(Col() - 1); break;
    case VK_RIGHT: SetCol(Col() + 1); break;
    case VK_UP: SetRow(Row() - 1); break;
    case VK_DOWN: SetRow(Row() + 1); break;
    default: TVectorPanel::KeyDown(Key, Shift); return;
    }
    // The base class still gets the call, but with a key of 0 it sees nothing left to handle.
    Key = 0;
    TVectorPanel::KeyDown(Key, Shift);
}

void TQuickStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight) {
        EndEdit();
        // Read after EndEdit, which may have handed the focus back to the grid.
        const bool HadFocus = Focused();
        TPoint P = MouseCoord(X, Y);
        if (P.X >= 0 && P.Y >= 0) {
            // Without prior focus, a click on the selected cell only focuses the grid and does not
            // open the editor.
            if ((P == FSelectedCell || (Shift & ssDouble)) && (FOptions & goEditing) && HadFocus) {
                ShowEditor(false);
            } else {
                SetSelectedCell({std::max(P.X, FFixedCols), std::max(P.Y, FFixedRows)});
                if (Button == TMouseButton::mbRight && (FOptions & goEditing)) {
                    ShowEditor(false);
                } else {
                    SetQuickCapture(*this);
                    CurrentAction = 1;
                }
            }
        }
        // An open editor has taken the focus and must keep it.
        if (!FEditor && !HadFocus && CanFocus())
            SetFocus();
    }
    TVectorPanel::MouseDown(Button, Shift, X, Y);
}

void TQuickStringGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (CurrentAction > 0) {
        const TPoint P = MouseCoord(X, Y);
        // Left of the grid MouseCoord gives column -1, which is raised to the first selectable
        // one, so a drag can leave the grid.
        SetSelectedCell({std::max(P.X, FFixedCols), std::max(P.Y, FFixedRows)});
    }
    TVectorPanel::MouseMove(Shift, X, Y);
}

void TQuickStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    CurrentAction = 0;
    ReleaseQuickCapture(*this);
    TVectorPanel::MouseUp(Button, Shift, X, Y);
}

bool TQuickStringGrid::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (Shift & ssDouble)
        return TVectorPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
    // One row per message, however large the delta; a positive one goes up.
    SetRow(Row() - (WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0));
    return true;
}

void TQuickStringGrid::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    if (EventInfo.GestureID != igiPan)
        return;
    if (EventInfo.Flags & gfBegin)
        GScroll.Y = VPos() + EventInfo.Location.Y;
    else
        SetPosEx(1, GScroll.Y - EventInfo.Location.Y, TNumBarPosFlags(3));
    // Tells the scroller that the pan is over, as if its knob had been let go.
    if ((EventInfo.Flags & gfEnd) && VScroller())
        VScroller()->DoRelease();
    Handled = true;
}
