#include "Units/controls/CommonQuickControls2.h"

#include "platform/vcl/ControlMessages.h"

TQuickScrollBoxScroller::TQuickScrollBoxScroller(TComponent* AOwner) : TNumBar(AOwner)
{
    Touch.ParentTabletOptions = false;
    Touch.TabletOptions = toTouchUIForceOff | toFlickFallbackKeys;
}

void TQuickScrollBoxScroller::WndProc(TMessage& Message)
{
    // A right click on a panel's scroll bar opens nothing and tells the parent nothing.
    if (Message.Msg == WM_CONTEXTMENU)
        return;
    TNumBar::WndProc(Message);
}
