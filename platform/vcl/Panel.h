#pragma once
// The plain panel: a windowed control that holds others, filled in its colour, with a lowered
// one-pixel bevel or none; the bevel is kept clear of aligned children.
#include "platform/vcl/WinControl.h"

enum TPanelBevel : uint8_t { bvNone, bvLowered };

class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    void AlignControls(TControl* AControl, TRect& Rect) override;

protected:
    void Paint() override;

private:
    TPanelBevel FBevelOuter = bvNone;
};
