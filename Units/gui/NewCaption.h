#pragma once
// The caption bar of the framework's windows, as far as the forms use it: linked to its owner
// form (LinkedCaption), it is told the form's activation and caption. Built with the vector
// forms.
#include "Units/gui/QuickControls.h"

class TNewCaption : public TQuickCustomControl {
public:
    using TQuickCustomControl::TQuickCustomControl;
    // The background of the active look.
    TColor ActiveColor = 0;
    // The look between inactive (0) and active (1).
    virtual void UpdateState(float Step) = 0;
};
