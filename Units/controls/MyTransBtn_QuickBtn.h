#pragma once
// The buttons the forms place: the push or toggle button and the check box drawn by the button
// machinery. Both keep their selector value equal to the down flag, so that OnGetText can make
// the caption follow the state.
#include "Units/controls/MyTransBtn.h"

class TQuickBtn : public TCustomQuickBtn {
public:
    using TCustomQuickBtn::TCustomQuickBtn;
    void SetChecked(bool Value) override;
    bool StayDown() const { return FOptions2 & tbStayDown; }
    void SetStayDown(bool Value) { SetOptions2(Value ? FOptions2 | tbStayDown : FOptions2 & ~tbStayDown); }
};

class TQuickCheckBox : public TCustomQuickBtn {
public:
    explicit TQuickCheckBox(TComponent* AOwner);
    void SetChecked(bool Value) override;
};
