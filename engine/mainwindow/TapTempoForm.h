#pragma once
// The tap window: a big button to tap the tempo on (or Enter), two buttons that nudge
// playback back and forth while held (or the arrow keys), the mute and sync options, the
// count's gauge and a button that starts the song muted. Its other keys are the main
// window's. One at a time; it frees itself when closed. GUI thread only.
#include <cstdint>

#include "Units/gui/BaseVectorForm.h"

class TQuickBtn;
class TQuickGauge;
class TVectorCheckBox;
class TTamborelMainForm;
class TTempoTap;

// The gauge's colours (Windows colour values): normal, and on every fourth tap.
inline constexpr uint32_t TapGaugeColor = 0x00DBD7D1, TapGaugeAccentColor = 0x00379BFF;
// The nudge buttons' tags and factors.
inline constexpr int32_t NudgeMinusTag = 107, NudgePlusTag = 108;
double NudgeFactor(int32_t Tag);

class TTapTempoForm : public TVNBaseVectorForm {
public:
    TTapTempoForm(TComponent* AOwner, TTamborelMainForm& Main, TTempoTap& Tap);
    ~TTapTempoForm() override;

    TQuickBtn *TapBtn, *NudgeMinusBtn, *NudgePlusBtn, *MuteNowBtn;
    TVectorCheckBox *TapMuteBox, *TempoTapSyncBox;
    TQuickGauge* WaitingGauge;

    // The count and the tempo found, after each tap.
    void UpdateTapDisplay();
    // A tap with the window's own options, as a press of its button gives.
    void TapAsItsButton();

private:
    void DesignControls();
    void FormResize();
    void FormClose(TCloseAction& Action);
    void FormKeyDown(uint16_t& Key, TShiftState Shift);
    void FormKeyUp(uint16_t& Key, TShiftState Shift);
    void TapBtn2Click();
    void NudgePlusBtnClick(TQuickBtn& Btn);
    void NudgeMinusBtnMouseUp(TQuickBtn& Btn, TMouseButton Button);
    void TapMuteBoxClick();
    void MuteNowBtnClick();
    // The button Key presses and releases, or nullptr.
    TQuickBtn* KeyButton(uint16_t Key) const;
    int32_t TapFlags() const;

    TTamborelMainForm& Main;
    TTempoTap& Tap;
};

// The open window, else nullptr.
extern TTapTempoForm* TapTempoForm;

// Opens the window, or closes it when it is open.
void ShowTapTempoWindow(TTamborelMainForm& Main, TTempoTap& Tap);
