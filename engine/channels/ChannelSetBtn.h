#pragma once
// The main button of a channel row: the channel's name (and icon) in its colour, which fades
// when the colour changes; a click opens or closes the channel's settings window, Ctrl previews
// the channel, Shift or the middle button renames it, the fifth button reaches the window's
// mixer-track selector and Shift with the wheel moves the row. GUI thread.
#include <cstdint>

#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/channels/RackRowHooks.h"

class TPublicChannel;
struct TSSGridRack;

class TChannelSetBtn : public TQuickBtn {
public:
    TChannelSetBtn(TComponent* AOwner, TPublicChannel& Channel, TSSGridRack& Rack);

    TPublicChannel& Channel() const { return FChannel; }
    // Fades from the colour painted now to Value at Speed.
    void SetBtnColor(uint32_t Value, TFXSpeed Speed);
    void SetHovered(bool Value);
    bool Hovered() const { return FHovered; }
    // The colour painted now: OldColor blended towards the button colour by the effect.
    uint32_t PaintedColor() const;

    void Paint() override;
    void Click() override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

    uint32_t OldColor = 0; // TColor the button fades from
    uint32_t BtnColor = 0; // TColor it fades to

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    TPublicChannel& FChannel;
    TSSGridRack& FRack;
    TRackRowHooks& FHooks;
    bool FHovered = false;
};
