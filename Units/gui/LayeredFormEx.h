#pragma once
// A layered form that appears and disappears with a short animation on the shared clock: it
// fades, shrinks or tilts away while it blurs, and closes at the end of a hide. A hiding form
// lets clicks through at once. Without the clock it shows or hides at once.
#include "Units/gui/LayeredAnimation.h"
#include "Units/gui/LayeredForms.h"

class TLayeredFormEx : public TLayeredForm {
public:
    using TLayeredForm::TLayeredForm;
    ~TLayeredFormEx() override;

    // Shown or becoming shown.
    bool GetVisible_Anim() const { return AnimStep == 0 || AnimDir < 0; }
    // A show of a visible form goes on from where its animation is.
    void SetVisible_Anim(bool Value);
    // Step in ms.
    void PerformAnimTimer(float Step);
    bool IsSolid() override;

    float AnimStep = 0; // 0 shown, 1 hidden
    float AnimDir = 0;  // change per ms: positive hides
    float AnimSpeed = 1;
    TLAnimMode AnimMode = LAM_Zoom;
    TPointA<float> AnimCenterOfs{0, 0}; // of the zoom's centre from the image's
    // A descendant drives PerformAnimTimer itself; the form leaves the shared clock alone.
    bool HasAnimTimer = false;
    bool IsAnimating = false;

protected:
    void Paint() override;

private:
    static void AnimCallback(void* Form);
};
