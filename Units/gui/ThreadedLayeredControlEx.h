#pragma once
// A layered control that appears and disappears with the layered windows' animation, taken
// from its own ticks (on its thread when threaded). A finished hide releases the control. The
// GUI thread only sets the wish and, before the control shows, where the animation starts.
#include <atomic>

#include "Units/gui/LayeredAnimation.h"
#include "Units/gui/ThreadedLayeredControl.h"

class TThreadedLayeredControlEx : public TThreadedLayeredControl {
public:
    using TThreadedLayeredControl::TThreadedLayeredControl;
    ~TThreadedLayeredControlEx() override;

    bool Visible_Anim() const { return FVisible_Anim; }
    // Taken up at the next tick; before the control shows, the animation starts from the other end.
    void SetVisible_Anim(bool Value);
    // Step in ms; the window's thread.
    void PerformAnimTimer(float Step);

    std::atomic<float> AnimStep{0}; // 0 shown, 1 hidden
    float AnimDir = 0;              // change per ms: positive hides; the window's thread
    std::atomic<float> AnimSpeed{1};
    std::atomic<TLAnimMode> AnimMode{LAM_Zoom};
    TPointA<float> AnimCenterOfs{0, 0}; // set before Start
    bool IsAnimating = false;           // the window's thread

protected:
    // The end of a hide: the control is released; true when the animation is over.
    virtual bool HideFinished();
    void Repaint() override;
    // Takes up the wish and steps the animation; descendants repaint in theirs.
    void AnimTick() override;

    std::atomic<bool> FVisible_Anim{true};
    std::atomic<bool> CurVisible_Anim{true}; // what the running animation heads for
};
