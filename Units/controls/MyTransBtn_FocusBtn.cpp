/*
 * Swaps the inner button's face and font colours when the window gains the focus and puts the
 * remembered pair back when it loses it, and turns Return and Space into clicks of that button.
 */
#include "Units/controls/MyTransBtn_FocusBtn.h"

#include "platform/win/Keyboard.h"

TQuickFocusBtn::TQuickFocusBtn(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    SetTransparent(true);
    FBtn = new TQuickBtn(this);
    FBtn->SetParent(this);
    FBtn->SetAlign(alClient);
    SetTabStop(true);
}

void TQuickFocusBtn::WndProc(TMessage& Message)
{
    TQuickCustomControl::WndProc(Message);
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // Read afresh at each gain of focus, so colours given to the button while unfocused
        // survive the next round trip.
        OldColor = FBtn->Color();
        OldFontColor = TColor(FBtn->QuickFont().Color());
        FBtn->SetColor(FFocusColor);
        FBtn->QuickFont().SetColor(int32_t(FFocusFontColor));
        FBtn->Invalidate();
        break;
    case WM_KILLFOCUS:
        FBtn->SetColor(OldColor);
        FBtn->QuickFont().SetColor(int32_t(OldFontColor));
        FBtn->Invalidate();
        break;
    default: break;
    }
}

void TQuickFocusBtn::KeyDown(uint16_t& Key, TShiftState /*Shift*/)
{
    // Nothing goes on to the inherited handling, so OnKeyDown stays silent.
    if (Key == VK_RETURN || Key == VK_SPACE)
        FBtn->Click();
}
