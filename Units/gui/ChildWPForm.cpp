/*
 * Lets a wallpaper form behave as a child window, reacting to focus and size messages before or
 * after the base class handles them.
 */
#include "Units/gui/ChildWPForm.h"

TChildWPForm::TChildWPForm(TComponent* AOwner) : TWPForm(AOwner)
{
    SetTabStop(true);
    Options |= wpNoFlickerSizing;
}

void TChildWPForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
        if (Parent()) {
            // The siblings are deactivated before this form is flagged active, so two are not
            // active at once.
            DeactivateChildForms(*Parent(), this);
            SetActiveFlag(true);
            Activate();
            Perform(WM_NCACTIVATE, 1, 0);
            if (HandleAllocated() && IsWindowVisible(Handle()))
                BringToFront();
            if (TCustomFormBase* Form = GetParentForm(Parent()))
                Form->FocusChanged(this);
        }
        break;
    case WM_SIZE:
        // The base handles the new size before the anchors change; the return keeps it from
        // getting the message twice.
        TWPForm::WndProc(Message);
        if (Parent())
            SetAnchors(Message.WParam == SIZE_MAXIMIZED ? akLeft | akTop | akRight | akBottom : akLeft | akTop);
        return;
    }
    TWPForm::WndProc(Message);
}
