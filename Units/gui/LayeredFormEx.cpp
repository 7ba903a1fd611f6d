/*
 * Moves a position between 0 and 1 with the shared animation clock. SetVisible_Anim chooses the
 * direction and connects to the clock, a tick advances the position and invalidates the form, and
 * the repaint runs the base painting before the effect is laid over the finished bitmap. At either
 * end the clock is disconnected; at the hidden end the form also closes.
 */
#include "Units/gui/LayeredFormEx.h"

#include "Units/gui/AnimClockConnection.h"

TLayeredFormEx::~TLayeredFormEx() { DisconnectSharedAnimTimer_ByObj(this); }

void TLayeredFormEx::SetVisible_Anim(bool Value)
{
    AnimDir = (Value ? LayeredShowRate : LayeredHideRate) * AnimSpeed;
    // A form that is not on screen starts from fully hidden.
    if (Value && !Visible())
        AnimStep = 1;
    IsAnimating = true;
    // If the clock refuses the connection, the end state is set directly and no animation remains.
    if (!HasAnimTimer && !ConnectSharedAnimTimer({&TLayeredFormEx::AnimCallback, this}, true)) {
        AnimStep = 0;
        TControl::SetVisible(Value);
        IsAnimating = false;
    }
    if (Value)
        MakeVisible();
    UpdateWindowStyles();
}

void TLayeredFormEx::AnimCallback(void* Form)
{
    static_cast<TLayeredFormEx*>(Form)->PerformAnimTimer(float(SharedAnimInterval * GetSharedAnimStep_Frames()));
}

void TLayeredFormEx::PerformAnimTimer(float Step)
{
    if (!IsAnimating)
        return;
    // At speed 1 a step of 16 ms adds 0.04 while hiding and takes off 0.08 while showing.
    AnimStep += AnimDir * Step;
    if (AnimStep <= 0) {
        AnimStep = 0;
        DisconnectSharedAnimTimer({&TLayeredFormEx::AnimCallback, this});
        IsAnimating = false;
        UpdateWindowStyles();
        Invalidate();
    } else if (AnimStep >= 1) {
        AnimStep = 1;
        DisconnectSharedAnimTimer({&TLayeredFormEx::AnimCallback, this});
        IsAnimating = false;
        Close();
    } else {
        Invalidate();
    }
}

bool TLayeredFormEx::IsSolid() { return TLayeredForm::IsSolid() && GetVisible_Anim(); }

void TLayeredFormEx::Paint()
{
    // The last frame left the bitmap blurred and faded, so the whole of it has to be painted
    // afresh before the effect is applied again.
    if (AnimStep > 0)
        UpdateR = FDIB->GetRect();
    TLayeredForm::Paint();
    FAlphaMul = 256;
    PaintLayeredAnim(*FDIB, AnimMode, AnimStep, AnimCenterOfs);
}
