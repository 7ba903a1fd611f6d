#pragma once
// The select button of a channel row: it shows the channel's activity light and selects the
// channel; a press with the right button or Shift toggles the selection, and dragging on from it
// gives every row passed the same state. GUI thread.
#include <cstdint>
#include <vector>

#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/channels/RackRowHooks.h"

class TPublicChannel;

class TChannelSelectBtn : public TQuickBtn {
public:
    // Buttons: the rack's select buttons, which a drag walks; the button is in it while it lives.
    TChannelSelectBtn(TComponent* AOwner, TPublicChannel& Channel, TRackRowHooks& Hooks,
                      std::vector<TChannelSelectBtn*>& Buttons);
    ~TChannelSelectBtn() override;

    TPublicChannel& Channel() const { return FChannel; }
    void Paint() override;

    int32_t DragValue = -1; // what a drag gives the rows it passes: 1 select, 0 deselect, -1 none

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void ShowSelected();

    TPublicChannel& FChannel;
    TRackRowHooks& FHooks;
    std::vector<TChannelSelectBtn*>& FButtons;
};
