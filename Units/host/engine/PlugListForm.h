#pragma once
// The plugin and project picker's window: a layered form over the work area of the monitor
// under the cursor, one at a time. It forwards its input to its tiles (PlugList), animates them
// on the shared clock as it opens, while one pulses and as it closes, and frees itself once the
// close has run.
#include <cstdint>
#include <memory>

#include "Units/gui/LayeredFormEx.h"
#include "Units/host/engine/PlugList.h"
#include "Units/host/engine/PlugListPainter.h"

class TPlugListForm : public TLayeredFormEx {
public:
    TPlugListForm(int32_t Mode, int32_t Target, TPlugListLinks& Links);
    ~TPlugListForm() override;

    // Builds the tiles for List over the work area and shows the window.
    void Open(int32_t List);

    TPlugList List;
    std::unique_ptr<TPlugListPainter> Painter;

    // One animation step Step ms (Frames clock frames) long; the clock's ticks call it.
    void AnimateStep(float Step, int32_t Frames);
    // The open curve, or the spread of the tiles while closing.
    float AnimCurve() const;
    // The list's opacity: the open curve, falling again while closing.
    float ListOpacity() const;

    float ListAnimStep = 0;  // ms since opening
    float FadeAnimStep = -1; // ms since closing began, -1 while open
    float AnimCenterX = 0, AnimCenterY = 0;
    float ItemMSpeed = 0, PulseSpeed = 0;
    float GlowPos = 0.5f;
    int32_t MouseX = 0, MouseY = 0;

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
    static void AnimTick(void* Form);
    bool Closing() const { return FadeAnimStep >= 0; }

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
