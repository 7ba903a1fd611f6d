/*
 * Shows the form first and then, if it has a parent, makes it the active one there.
 */
#include "Units/gui/ChildVectorForm.h"

void TChildVectorForm::Show()
{
    TCustomForm::Show();
    if (Parent())
        ForceActive();
}
