#pragma once
// The plugin and project picker's window: a layered form over the work area of the monitor
// under the cursor, one at a time. It forwards its input to its tiles (PlugList) and fades out
// when they are done; until the animated painting lands it draws the tiles at their places.
#include <cstdint>

#include "Units/gui/LayeredFormEx.h"
#include "Units/host/engine/PlugList.h"

class TPlugListForm : public TLayeredFormEx {
public:
    TPlugListForm(int32_t Mode, int32_t Target, TPlugListLinks& Links);
    ~TPlugListForm() override;

    // Builds the tiles for List over the work area and shows the window.
    void Open(int32_t List);

    TPlugList List;

    // Input, public for the window core's messages and the tests' scripted input.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;

protected:
    void DoClose(TCloseAction& Action) override;

private:
    void PaintTiles(TObject& Sender);
    void ListClosed();
    // Input changes the selection once the window is fully shown.
    void SyncShown();

    TPlugListLinks& FLinks;
};

// The open picker, nullptr once it starts to close.
extern TPlugListForm* PlugListForm;
// What the pickers ask of the program; installed by engine/app.
extern TPlugListLinks* PlugListLinks;

// Closes an open picker (a toggle); otherwise opens one for the mode (0 plugins, 1 the
// project; bit 7 for the modular plugin), the list and the target.
void ShowPluginPicker(int32_t Mode, int32_t List, int32_t Target);
// Closes an open picker without a choice.
void HidePluginPicker();
