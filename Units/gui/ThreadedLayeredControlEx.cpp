/*
 * The wish set by SetVisible_Anim is compared with the running direction on each tick, which then
 * moves AnimStep towards 0 or 1; Repaint applies that step to the freshly painted image before the
 * upload.
 */
#include "Units/gui/ThreadedLayeredControlEx.h"

#include <algorithm>

TThreadedLayeredControlEx::~TThreadedLayeredControlEx() { EndThread(); }

void TThreadedLayeredControlEx::SetVisible_Anim(bool Value)
{
    FVisible_Anim = Value;
    if (FVisible)
        return;
    // Making the two flags differ forces the next AnimTick to start an animation.
    CurVisible_Anim = !Value;
    AnimStep = Value ? 1.0f : 0.0f;
}

void TThreadedLayeredControlEx::AnimTick()
{
    const bool Wanted = FVisible_Anim;
    if (CurVisible_Anim != Wanted) {
        CurVisible_Anim = Wanted;
        AnimDir = (Wanted ? LayeredShowRate : LayeredHideRate) * AnimSpeed;
        IsAnimating = true;
    }
    PerformAnimTimer(float(FStep_MS));
}

void TThreadedLayeredControlEx::PerformAnimTimer(float Step)
{
    if (!IsAnimating)
        return;
    // Counts at least 1 ms, so a zero-length step still advances.
    const float Moved = AnimStep + AnimDir * std::max(Step, 1.0f);
    if (Moved <= 0) {
        AnimStep = 0;
        IsAnimating = false;
    } else if (Moved >= 1) {
        AnimStep = 1;
        if (HideFinished())
            IsAnimating = false;
    } else {
        AnimStep = Moved;
    }
}

bool TThreadedLayeredControlEx::HideFinished()
{
    Release();
    return true;
}

void TThreadedLayeredControlEx::Repaint()
{
    PaintDIB();
    FAlphaMul = 256;
    PaintLayeredAnim(*FDIB, AnimMode, AnimStep, AnimCenterOfs);
    UpdateLayered();
}
