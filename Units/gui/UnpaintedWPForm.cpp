/*
 * Handles activation, focus and modal cancelling for a form that may stand alone or sit inside
 * another window. DoShow, DoHide and Deactivate run the inherited code first, then adjust the last
 * active form or the outer form's active control. The activation messages install and remove one
 * mouse hook for the thread, whose handle the forms share.
 */
#include "Units/gui/UnpaintedWPForm.h"

#include "Units/gui/NewCaption.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"

namespace {

// The hook of the modal form shown now; 0 while there is none.
HHOOK ModalHook = 0;

// Setting ModalResult is what ends the modal loop; the click itself still goes on to the next
// hook.
LRESULT ModalMouseHook(int32_t Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HC_ACTION && WParam == WM_NCRBUTTONDOWN)
        if (auto* Form = dynamic_cast<TUnpaintedWPForm*>(Screen->ActiveForm());
            Form && (Form->MouseHookOptions & mhoClickOutsideCancelsModalWindow))
            Form->ModalResult = mrCancel;
    return CallNextHookEx(ModalHook, Code, WParam, LParam);
}

// Deeper modal levels add no hook of their own: the one from level 1 looks up the active form at
// each click.
bool AtFirstModalLevel() { return Application && Application->ModalLevel() == 1; }

} // namespace

TModalResult TUnpaintedWPForm::ShowModal()
{
    // A modal form over a stay-on-top one would be hidden behind it.
    if (FormStyle() == TFormStyle::fsStayOnTop)
        SetFormStyle(TFormStyle::fsNormal);
    return TCustomWPForm::ShowModal();
}

void TUnpaintedWPForm::SetFocus()
{
    if (!Active() && HandleAllocated() && Parent())
        ::SetFocus(Handle());
    TCustomWPForm::SetFocus();
}

void TUnpaintedWPForm::GetTabOrderList(std::vector<TWinControl*>& List)
{
    // A form inside another window that has the focus itself keeps its controls out of the
    // outer tab order.
    TCustomForm* Active = Screen->ActiveForm();
    if (!Parent() || !Active || Active->ActiveControl() != this)
        TCustomWPForm::GetTabOrderList(List);
}

void TUnpaintedWPForm::DoShow()
{
    TCustomWPForm::DoShow();
    // Only an embedded form goes on to take the activation, and csNoActivate opts out of it.
    if (!Parent() || (QuickControlStyle() & csNoActivate))
        return;
    ForceActive();
    if (TCustomFormBase* Form = GetParentForm(Parent()))
        Form->SetActiveControl(this);
}

void TUnpaintedWPForm::DoHide()
{
    TCustomWPForm::DoHide();
    // A hidden form must not stay recorded as the last active one.
    if (GetLastActiveForm() == this)
        SetLastActiveForm(nullptr);
    if (Parent())
        ActivateNext();
}

void TUnpaintedWPForm::Deactivate()
{
    TCustomWPForm::Deactivate();
    if (CanBeLastActive())
        SetLastActiveForm(this);
}

void TUnpaintedWPForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        TCustomWPForm::WndProc(Message);
        if (FLinkedCaption)
            FLinkedCaption->SetCaption(Caption());
        return;
    case WM_MOUSEACTIVATE:
        // No answer: the window core activates as usual.
        if (Parent() && !Active())
            ForceActive();
        return;
    case CM_ACTIVATE:
        TCustomWPForm::WndProc(Message);
        if (AtFirstModalLevel() && !ModalHook)
            ModalHook = SetWindowsHookEx(WH_MOUSE, ModalMouseHook, nullptr, GetCurrentThreadId());
        return;
    case CM_DEACTIVATE:
        TCustomWPForm::WndProc(Message);
        // Zeroing the handle lets the next CM_ACTIVATE install the hook again.
        if (AtFirstModalLevel() && ModalHook) {
            UnhookWindowsHookEx(ModalHook);
            ModalHook = 0;
        }
        return;
    }
    TCustomWPForm::WndProc(Message);
}
