#pragma once
// The mute button of a channel row: down while the channel plays. A click switches the channel's
// enabled control; Shift or Ctrl with the left button solos the channel instead (Shift within its
// filter group only). GUI thread.
#include "Units/controls/MyTransBtn_QuickBtn.h"

class TPublicChannel;

class TChannelMuteBtn : public TQuickBtn {
public:
    TChannelMuteBtn(TComponent* AOwner, TPublicChannel& Channel);

    void Click() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    TPublicChannel& FChannel;
    bool FSoloing = false; // the press soloed: its click changes nothing more
};
