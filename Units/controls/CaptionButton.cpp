/*
 * Creates a quick button with Owner as its owner, parents it to the caption bar and shows the
 * glyph as its caption.
 */
#include "Units/controls/CaptionButton.h"

#include "Units/controls/MyTransBtn_QuickBtn.h"

TQuickBtn* MakeCaptionButton(TComponent* Owner, TWinControl& Caption, const std::u16string& Name,
                             const std::u16string& Glyph, const std::u16string& Hint)
{
    auto* Btn = new TQuickBtn(Owner);
    Btn->SetName(Name);
    Btn->SetParent(&Caption);
    Btn->SetCaption(Glyph);
    Btn->Hint = Hint;
    return Btn;
}
