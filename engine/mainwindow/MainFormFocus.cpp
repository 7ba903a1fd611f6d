/*
 * Deactivates the work area's child windows when focus goes to a control outside them, and passes
 * focus on the bare main window to the top work window.
 */
#include "engine/mainwindow/MainForm.h"

#include "Units/gui/ChildVectorForm.h"
#include "Units/gui/ChildWPForm.h"
#include "Units/gui/WPControl.h"

namespace {

// The innermost form holding the control is one of the work area's windows.
bool InWorkWindow(TControl* Control)
{
    for (TControl* C = Control; C; C = C->Parent())
        if (dynamic_cast<TCustomFormBase*>(C))
            return dynamic_cast<TChildWPForm*>(C) || dynamic_cast<TChildVectorForm*>(C);
    return false;
}

} // namespace

void TTamborelMainForm::FocusChanged(TWinControl* Control)
{
    // When the work window takes over, the base handler is skipped.
    if (Control == this && FocusTopWorkWindow())
        return;
    if (Control && Control != this && WorkPanel && !InWorkWindow(Control))
        TCustomWPForm::DeactivateChildForms(*WorkPanel, nullptr);
    TVectorForm::FocusChanged(Control);
}
