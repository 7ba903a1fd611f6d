/*
 * Keeps track of the focus inside a form with two pointers: the active control, which takes the
 * focus when the form gets it, and the focused control, which was last reported to have it.
 * SetActiveControl chooses the first, FocusChanged updates both and sends CM_EXIT and then
 * CM_ENTER, and WndProc passes on WM_SETFOCUS and moves the focus on dialog keys. Notification
 * clears either pointer when its control is removed.
 */
#include "platform/vcl/FormBase.h"

#include "platform/win/Keyboard.h"

TCustomFormBase::TCustomFormBase(TComponent* AOwner) : TWinControl(AOwner)
{
    ControlStyle |= csAcceptsControls;
    SetVisible(false); // shown by the caller
}

TCustomFormBase* GetParentForm(TControl* Control)
{
    TCustomFormBase* Found = nullptr;
    for (TControl* C = Control; C; C = C->Parent())
        if (auto* Form = dynamic_cast<TCustomFormBase*>(C))
            Found = Form; // the outermost: forms docked inside others count as parts of them
    return Found;
}

void TCustomFormBase::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // The style is replaced, not extended, so nothing of the base class's style stays in a
    // top-level window.
    if (!Parent() && !ParentWindow())
        Params.Style = WS_POPUP | WS_CLIPCHILDREN | (Enabled() ? 0 : WS_DISABLED);
}

void TCustomFormBase::SetActiveControl(TWinControl* Control)
{
    if (Control == this)
        Control = nullptr;
    if (FActiveControl && FActiveControl != Control)
        FActiveControl->RemoveFreeNotification(*this);
    FActiveControl = Control;
    if (Control)
        Control->FreeNotification(*this);
    if (Control && Showing() && Control->CanFocus())
        Control->SetFocus();
}

void TCustomFormBase::FocusChanged(TWinControl* Control)
{
    // A repeated report must not send a second CM_EXIT and CM_ENTER.
    if (Control == FFocusedControl)
        return;
    TWinControl* Old = FFocusedControl;
    // Set before the messages go out, so a CM_EXIT handler already finds the new control here.
    FFocusedControl = Control;
    if (Control)
        Control->FreeNotification(*this);
    // When the form itself gets the focus, the active control is kept, so WM_SETFOCUS can still
    // pass the focus on to it.
    if (Control != this) {
        if (FActiveControl && FActiveControl != Control)
            FActiveControl->RemoveFreeNotification(*this);
        FActiveControl = Control;
    }
    if (Old)
        Old->Perform(CM_EXIT);
    if (Control)
        Control->Perform(CM_ENTER);
}

void TCustomFormBase::Notification(TComponent& AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (&AComponent == FActiveControl)
        FActiveControl = nullptr;
    if (&AComponent == FFocusedControl)
        FFocusedControl = nullptr;
}

void TCustomFormBase::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // The form's turn passes to the control that was active in it.
        if (FActiveControl && FActiveControl->CanFocus()) {
            FActiveControl->SetFocus();
            return;
        }
        break;
    case CM_DIALOGKEY:
        // The base class goes first; a nonzero result means the key is taken and must not move the
        // focus too.
        TWinControl::WndProc(Message);
        if (Message.Result != 0)
            return;
        switch (Message.WParam) {
        // GetKeyState is negative while Shift is down, so Tab goes forward without it and backward
        // with it.
        case VK_TAB: SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true); Message.Result = 1; return;
        case VK_LEFT:
        case VK_UP: SelectNext(FActiveControl, false, false); Message.Result = 1; return;
        case VK_RIGHT:
        case VK_DOWN: SelectNext(FActiveControl, true, false); Message.Result = 1; return;
        default: return;
        }
    default: break;
    }
    TWinControl::WndProc(Message);
}

void TCustomFormBase::MouseWheelHandler(TMessage& Message)
{
    if (FFocusedControl && FFocusedControl != this)
        Message.Result = FFocusedControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    else
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}
