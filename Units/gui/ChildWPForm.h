#pragma once
// A wallpaper form that lives as a child window inside another window.
#include "Units/gui/ChildForm.h"
#include "Units/gui/WPForm.h"

class TChildWPForm : public TChildForm<TWPForm> {
public:
    using TChildForm<TWPForm>::TChildForm;
};
