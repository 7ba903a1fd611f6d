/*
 * Sets the style flags that let it hold children and leave its own area unpainted.
 */
#include "Units/controls/CommonQuickControls_Container.h"

TQuickContainer::TQuickContainer(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    ControlStyle |= csAcceptsControls;
    SetQuickControlStyle((QuickControlStyle() | csNoFlicker | csNoDC | csTransparent | csNoPaint) & ~csSolid);
    SetParentColor(true);
}
