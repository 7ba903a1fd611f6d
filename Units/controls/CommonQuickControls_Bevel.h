#pragma once
// A separator or frame drawn in one of eleven styles; clicks pass through it.
#include <cstdint>

#include "Units/gui/QuickControls.h"

enum TVectorBevelStyle : uint8_t {
    VB_Single, // draws nothing
    VB_OpaqueSingle,
    VB_Plain, // the one opaque style
    VB_ShadowSplit_Up,
    VB_ShadowSplit_Down,
    VB_PlainRounded,
    VB_OpaqueDouble,
    VB_OpaqueDoubleRounded,
    VB_OpaqueSingleRounded,
    VB_PlainRoundedTop,
    VB_PlainRoundedBottom
};

class TVectorBevel : public TQuickGraphicControl {
public:
    explicit TVectorBevel(TComponent* AOwner);
    TVectorBevelStyle Style() const { return FStyle; }
    void SetStyle(TVectorBevelStyle Value);

protected:
    void Paint() override;

private:
    // A line fading toward its ends with a soft glow above (Up) or below it.
    void PaintShadowSplit(TDIB& DIB, const TRect& R, uint32_t C, bool Up);
    TVectorBevelStyle FStyle = VB_OpaqueSingle;
};
