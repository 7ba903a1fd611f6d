#pragma once
// What makes a framework form a child window inside another one, for any form class: it takes
// part in the tab order, the focus makes it the one active form among its siblings, and
// maximized it follows its parent's size.
#include "Units/gui/WallPaper.h"
#include "platform/vcl/Forms.h"

template <class TFormBase> class TChildForm : public TFormBase {
public:
    explicit TChildForm(TComponent* AOwner) : TFormBase(AOwner)
    {
        this->SetTabStop(true);
        this->Options |= wpNoFlickerSizing;
    }

    void WndProc(TMessage& Message) override
    {
        switch (Message.Msg) {
        case WM_SETFOCUS:
            if (TWinControl* P = this->Parent()) {
                TFormBase::DeactivateChildForms(*P, this);
                this->SetActiveFlag(true);
                this->Activate();
                this->Perform(WM_NCACTIVATE, 1, 0);
                if (this->HandleAllocated() && IsWindowVisible(this->Handle()))
                    this->BringToFront();
                if (TCustomFormBase* Form = GetParentForm(P))
                    Form->FocusChanged(this);
            }
            break;
        case WM_SIZE:
            TFormBase::WndProc(Message);
            if (this->Parent())
                this->SetAnchors(Message.WParam == SIZE_MAXIMIZED ? akLeft | akTop | akRight | akBottom : akLeft | akTop);
            return;
        }
        TFormBase::WndProc(Message);
    }
};
