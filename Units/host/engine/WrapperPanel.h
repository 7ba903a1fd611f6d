#pragma once
// The panel of a bridged editor's placeholder: a control form that can be placed into any
// window, whose clip region an owner may change.
#include <functional>

#include "Units/gui/WPControlForm.h"

using TGetRgnBaseClipEvent = std::function<void(TObject& Sender, HRGN& Region)>;

class TWrapperSynthPanel : public TWPControlForm {
public:
    using TWPControlForm::TWPControlForm;
    HRGN GetRgn_BaseClip() override;

    TGetRgnBaseClipEvent FOnGetRgnBaseClip;
};
