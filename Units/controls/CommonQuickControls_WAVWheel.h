#pragma once
// A knob that shows one frame of a bitmap strip (frames side by side): the displayed position
// picks the frame, and between two frames both are cross-faded unless wwNoVisSmoothing asks
// for whole frames.
#include "Units/controls/CommonQuickControls_Wheel.h"
#include "Units/gui/BmpLists.h"

class TWAVWheel : public TCustomWheel {
public:
    explicit TWAVWheel(TComponent* AOwner) : TCustomWheel(AOwner) {}
    TDIBmpList* BmpList() const { return FBmpList; }
    // Not owned. Strips with a draw mode make the knob transparent.
    void SetBmpList(TDIBmpList* Value);
    // Position P in frames (0 = the first) at (X, Y) of Dest.
    void DrawPosition(TDIB& Dest, double P, int32_t X, int32_t Y) const;

protected:
    void Paint() override;
    void ChangeScale(int32_t M, int32_t D) override;

private:
    TDIBmpList* FBmpList = nullptr;
};
