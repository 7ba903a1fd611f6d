#include "Units/gui/WPControlForm.h"

#include "platform/win/Keyboard.h"

TWPControlForm::TWPControlForm(TComponent* AOwner) : TWPControl(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csPaintParent);
}

void TWPControlForm::AttachTo(HWND Window, TWinControl* Control)
{
    SetParent(nullptr);
    if (Control)
        Window = Control->Handle();
    SetParentWindow(Window);
}

void TWPControlForm::ForwardKeyToParent(const TMessage& Message)
{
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
            TMessage Key = Message;
            Message.Result = Message.Msg == CN_KEYDOWN ? DoKeyDown(Key) : DoKeyUp(Key);
        }
        return;
    }
    case CM_MOUSEWHEEL:
        if (Message.Result != 0 || FRoutingWheel)
            return;
        // Under a capture the wheel belongs to whoever holds the mouse.
        if (GetCapture() == nullptr) {
            FRoutingWheel = true;
            TWPControl::WndProc(Message);
            FRoutingWheel = false;
        }
        Message.Result = 1;
        return;
    }
    TWPControl::WndProc(Message);
}
