/*
 * Uses the hit area as the button's hot rectangle, or TQuickBtn's own handling when it's empty.
 */
#include "engine/mixer/FXSendBtn.h"

void TFXSendBtn::SetHitArea(const TRect& R)
{
    FHitArea = R;
    UpdateOutsideRect();
}

void TFXSendBtn::UpdateOutsideRect()
{
    if (FHitArea.Right > FHitArea.Left && FHitArea.Bottom > FHitArea.Top)
        SetHotRect(FHitArea);
    else
        TQuickBtn::UpdateOutsideRect();
}
