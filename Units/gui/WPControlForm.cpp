/*
 * Hosts a control in a foreign window and routes its input. Window messages enter through WndProc:
 * keys go to the base class first and then to the host window, while the wheel is offered to other
 * controls before this one handles it. WndProc and MouseWheelHandler use Message.Result as the
 * shared sign that a wheel message is used up.
 */
#include "Units/gui/WPControlForm.h"

#include "platform/win/Hooks.h"
#include "platform/win/Keyboard.h"

TWPControlForm::TWPControlForm(TComponent* AOwner) : TWPControl(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csPaintParent);
}

void TWPControlForm::AttachTo(HWND Window, TWinControl* Control)
{
    // The parent control is dropped first, so the bare window handle is the one parent left.
    SetParent(nullptr);
    if (Control)
        Window = Control->Handle();
    SetParentWindow(Window);
}

void TWPControlForm::ForwardKeyToParent(const TMessage& Message)
{
    // The base class has run by now: a key code of 0 leaves nothing to pass on, and without a
    // window there is no host to ask for.
    if (Message.WParam == 0 || !HandleAllocated())
        return;
    if (HWND Host = ::GetParent(Handle()))
        SendMessage(Host, Message.Msg, Message.WParam, Message.LParam);
}

void TWPControlForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        TWPControl::WndProc(Message);
        ForwardKeyToParent(Message);
        return;
    case CN_KEYDOWN:
    case CN_KEYUP: {
        TWPControl::WndProc(Message);
        if (Message.Result == 0) {
            // The handler gets a copy, so what it does to the key stays out of Message; its return
            // value alone comes back as the result.
            TMessage Key = Message;
            Message.Result = Message.Msg == CN_KEYDOWN ? DoKeyDown(Key) : DoKeyUp(Key);
        }
        return;
    }
    case CM_MOUSEWHEEL:
        // The nested call leaves Result at 0, so the outer call sees an unused wheel and scrolls
        // here.
        if (Message.Result != 0 || FRoutingWheel)
            return;
        // Under a capture the wheel belongs to whoever holds the mouse.
        if (GetCapture() == nullptr) {
            // The control under the mouse hands an unused wheel back up to here: taken once.
            FRoutingWheel = true;
            ForwardMouseWheel(*this, Message, true);
            FRoutingWheel = false;
            if (Message.Result == 0) {
                const TShiftState Shift = MouseKeysToShiftState(Message.WParam & 0xFFFF, GetMessageExtraInfo());
                // The high word is a signed distance: 0xFF88 becomes -120, a notch towards the
                // user.
                DoMouseWheel(Shift, int16_t(uint16_t(Message.WParam >> 16)), PointFromLParam(Message.LParam));
            }
        }
        // Set under a capture too, which ends the wheel message here.
        Message.Result = 1;
        return;
    }
    TWPControl::WndProc(Message);
}

void TWPControlForm::MouseWheelHandler(TMessage& Message)
{
    if (Message.Result != 0)
        return;
    if (GetCapture() == nullptr) {
        ForwardMouseWheel(*this, Message, false);
        if (Message.Result == 0)
            TWPControl::MouseWheelHandler(Message);
    }
    Message.Result = 1;
}
