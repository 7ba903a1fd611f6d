#pragma once
// A wallpaper form that lives as a child window inside another window: the focus makes it the
// one active form among its siblings, and maximized it follows its parent's size.
#include "Units/gui/WPForm.h"

class TChildWPForm : public TWPForm {
public:
    explicit TChildWPForm(TComponent* AOwner);
    void WndProc(TMessage& Message) override;
};
