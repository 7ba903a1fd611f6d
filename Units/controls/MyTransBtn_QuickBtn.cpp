/*
 * Lets the base class set the down flag first and then brings the selector value and the caption
 * into line with it.
 */
#include "Units/controls/MyTransBtn_QuickBtn.h"

namespace {

// The value follows the down flag, and OnGetText the value; nothing when they already agree.
void FollowDownFlag(TCustomQuickBtn& Btn)
{
    const int32_t Value = Btn.Down() ? 1 : 0;
    if (Btn.Value_NoUpdate() == Value)
        return;
    // Stored before the handler runs, so a nested SetChecked to the same state finds both equal
    // and stops there.
    Btn.SetValue_NoUpdate(Value);
    if (Btn.OnGetText) {
        std::u16string Text = Btn.Caption();
        Btn.OnGetText(Btn, Value, Text);
        Btn.SetCaption(Text);
    }
}

} // namespace

void TQuickBtn::SetChecked(bool Value)
{
    TCustomQuickBtn::SetChecked(Value);
    FollowDownFlag(*this);
}

TQuickCheckBox::TQuickCheckBox(TComponent* AOwner) : TCustomQuickBtn(AOwner)
{
    SetStyle(FS_Plain);
    FTextAlign = ttaBitmapRight;
    FSpacing = 4;
    FPopupAlign = Popup_Normal;
}

void TQuickCheckBox::SetChecked(bool Value)
{
    TCustomQuickBtn::SetChecked(Value);
    FollowDownFlag(*this);
}
