// The scroller's wheel and keys: a notch moves whole lines (one line in page mode and for long
// lines) and flashes the arrow it moves towards; the page, end and arrow keys along the bar move
// it, Up and Down pass to the owner.
#include <cmath>

#include "Units/controls/QuickScroller.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Mouse.h"
#include "platform/win/Keyboard.h"

namespace {

bool IsScrollerMoveKey(uint16_t Key)
{
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_INSERT: return true;
    default: return false;
    }
}

} // namespace

bool TQuickScroller::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint)
{
    double Steps;
    if ((FOptions & nbPages) || FLineSize >= FMax * 0.0625 || FLineSize < 0)
        Steps = (WheelDelta > 0) - (WheelDelta < 0);
    else
        Steps = double(WheelDelta) * Mouse.WheelScrollLines / 120;
    if (Shift & ssDouble)
        Steps = -Steps;
    UpdatePosition(FPosition - Steps * std::abs(FLineSize), true, nbpSmoothed);
    if (TQuickScrollerBtn* B = Steps > 0 ? FLeftBtn : FRightBtn)
        B->Flash(true);
    DoRelease();
    return true;
}

void TQuickScroller::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TQuickBorderedControl::KeyDown(Key, Shift);
    double P;
    switch (Key) {
    case VK_PRIOR: P = FPosition - FPageSize; break;
    case VK_NEXT: P = FPosition + FPageSize; break;
    case VK_END: P = FMax; break;
    case VK_HOME: P = FMin; break;
    case VK_LEFT: P = FPosition - std::abs(FLineSize); break;
    case VK_RIGHT: P = FPosition + std::abs(FLineSize); break;
    case VK_INSERT: P = (FMin + FMax) / 2; break;
    default: return;
    }
    UpdatePosition(P, true, nbpSmoothed);
    Key = 0;
    KeyMoved = true;
}

void TQuickScroller::KeyUp(uint16_t& Key, TShiftState Shift)
{
    TQuickBorderedControl::KeyUp(Key, Shift);
    if (!IsScrollerMoveKey(Key))
        return;
    DoRelease();
    KeyMoved = false;
}

LRESULT TQuickScroller::DialogCodes() { return DLGC_WANTARROWS; }
