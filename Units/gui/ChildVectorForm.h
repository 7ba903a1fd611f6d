#pragma once
// A vector form that lives as a child window inside the main window.
#include "Units/gui/ChildForm.h"
#include "Units/gui/VectorForm.h"

class TChildVectorForm : public TChildForm<TVectorForm> {
public:
    using TChildForm<TVectorForm>::TChildForm;
    // Shown, brought to the front and, inside a parent, made its active form.
    void Show();
};
