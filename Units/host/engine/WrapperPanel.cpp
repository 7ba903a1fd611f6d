/*
 * Lets an owner's handler replace the base clip region before it is returned.
 */
#include "Units/host/engine/WrapperPanel.h"

HRGN TWrapperSynthPanel::GetRgn_BaseClip()
{
    HRGN Region = TWPControlForm::GetRgn_BaseClip();
    if (FOnGetRgnBaseClip)
        FOnGetRgnBaseClip(*this, Region);
    return Region;
}
