#include "Units/controls/CommonQuickControls_PaintWheel.h"

void TPaintWheel::SetIsPressed(bool Value)
{
    // The owner's painting may show the pressed state itself.
    if (Value != IsPressed())
        Invalidate();
    TCustomWheel::SetIsPressed(Value);
}

void TPaintWheel::Paint()
{
    if (OnPaint)
        OnPaint(*this);
}
