#pragma once
// The base of the forms that draw themselves: a caption bar linked to the form, the form the
// user leaves kept as the last active one, forms inside another window that take the focus
// when clicked or shown and pass it on when hidden, and a modal form that a right click in a
// window border cancels.
#include <vector>

#include "Units/gui/CustomWPForm.h"

class TNewCaption;

using TMouseHookOptions = uint8_t;
constexpr TMouseHookOptions mhoClickOutsideCancelsModalWindow = 1 << 0;

class TUnpaintedWPForm : public TCustomWPForm {
public:
    using TCustomWPForm::TCustomWPForm;

    // A caption bar made with the form as its owner links itself here.
    TNewCaption* LinkedCaption() const { return FLinkedCaption; }
    void SetLinkedCaption(TNewCaption* Value) { FLinkedCaption = Value; }
    TMouseHookOptions MouseHookOptions = mhoClickOutsideCancelsModalWindow;

    TModalResult ShowModal() override;
    void SetFocus() override;
    void GetTabOrderList(std::vector<TWinControl*>& List) override;
    void WndProc(TMessage& Message) override;

protected:
    void DoShow() override;
    void DoHide() override;
    void Deactivate() override;

private:
    TNewCaption* FLinkedCaption = nullptr;
};
