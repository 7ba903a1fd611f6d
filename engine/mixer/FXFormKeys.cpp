/*
 * Turns keystrokes and navigation messages into mixer actions: window commands, moving between
 * tracks, and switching the current track's effect slots. Both entry points, KeyDown and WndProc,
 * try the form's own handling first and pass on to the base class what it does not take. Slot
 * changes go through SetFXSlotEnabled, whichever key started them.
 */
#include "engine/mixer/FXForm.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/NavigationMessage.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/Keyboard.h"

namespace {

constexpr WPARAM NavigateMoveSelected = 8, NavigateEffectsMenu = 90;

// Keys 1..9 address slots 0..8, key 0 the tenth.
int32_t SlotOfDigitKey(uint16_t Key) { return Key == '0' ? FXSlotCount - 1 : Key - '1'; }

} // namespace

// Returns true when the key was used. While a control holds the mouse capture, keys are refused,
// so a drag is not disturbed by a change of track.
bool TFXForm::FormKeyDown(uint16_t Key, TShiftState Shift)
{
    if (GetCaptureControl())
        return false;
    const bool Ctrl = Shift & ssCtrl;
    switch (Key) {
    case VK_RETURN:
        if (Ctrl)
            ViewPPanelBtnClick();
        else if (Shift & ssShift)
            ToggleSidePanels();
        else
            SetMaximized(!GetMaximized());
        return true;
    case VK_ESCAPE: Close(); return true;
    case VK_PRIOR: FocusCurrentFXTrackPlugin(-1); return true;
    case VK_NEXT: FocusCurrentFXTrackPlugin(1); return true;
    case VK_HOME: SetCurrentFXTrack(MasterFXTrack, 1); return true;
    case VK_LEFT: IncCurrentFXTrack(-1); return true;
    case VK_RIGHT: IncCurrentFXTrack(1); return true;
    case VK_UP: IncCurrentFXTrack(-4); return true;
    case VK_DOWN: IncCurrentFXTrack(4); return true;
    default: break;
    }
    if (Key < '0' || Key > '9')
        return false;
    // A plain digit toggles the slot and Ctrl with a digit solos it.
    FXSlotEnableBtnClick(SlotOfDigitKey(Key), Ctrl);
    return true;
}

void TFXForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // A zeroed key tells the caller that it has been dealt with.
    if (FormKeyDown(Key, Shift))
        Key = 0;
    else
        TChildVectorForm::KeyDown(Key, Shift);
}

bool TFXForm::NavigateMessage(int32_t Code, int32_t Param)
{
    switch (Code) {
    case NavigateStepAlt: IncCurrentFXTrack(Param); return true;
    case NavigateMoveSelected: FMixer.MoveFXTracks(Param); return true;
    case NavigateEffectsMenu: FMenuBtn->SwitchPopup(false); return true;
    case NavigateDropDown: FMixInSelect->DropDown(); return true;
    default: return false;
    }
}

void TFXForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_NAVIGATE && NavigateMessage(int32_t(Message.WParam), int32_t(Message.LParam))) {
        Message.Result = 1;
        return;
    }
    TChildVectorForm::WndProc(Message);
}

void TFXForm::SetFXSlotEnabled(int32_t Track, int32_t Slot, bool Value)
{
    // The buttons show the current track, so a change to another track must leave them alone.
    if (Track == CurrentFXTrack())
        FFXSlotControls[size_t(Slot)].EnableBtn->SetChecked(Value);
    FLinks.FrontVolWheelChange(FXEventID(Track, Slot, FXItemSlotEnable), Value ? 1 : 0);
}

void TFXForm::FXSlotEnableBtnClick(int32_t Slot, bool Ctrl)
{
    if (Ctrl) {
        SoloFXSlot(CurrentFXTrack(), Slot);
        return;
    }
    int32_t Enabled = 0;
    // Toggles from the mixer's value, not the button's state; if it cannot be read, nothing
    // changes.
    if (GetFXEventValue(FMixer, FXEventID(CurrentFXTrack(), Slot, FXItemSlotEnable), Enabled))
        SetFXSlotEnabled(CurrentFXTrack(), Slot, Enabled == 0);
}

// Leaves just this slot enabled, or enables all slots if it already was the only one, so a second
// solo undoes the first.
void TFXForm::SoloFXSlot(int32_t Track, int32_t Slot)
{
    bool OnlyThisOne = true;
    for (int32_t S = 0; S < FXSlotCount; ++S) {
        // Reset per slot, so a failed read counts as disabled.
        int32_t Enabled = 0;
        GetFXEventValue(FMixer, FXEventID(Track, S, FXItemSlotEnable), Enabled);
        OnlyThisOne = OnlyThisOne && (S == Slot) == (Enabled != 0);
    }
    for (int32_t S = 0; S < FXSlotCount; ++S)
        SetFXSlotEnabled(Track, S, OnlyThisOne || S == Slot);
}
