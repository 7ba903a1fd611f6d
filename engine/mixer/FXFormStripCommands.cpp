/*
 * Connects the controls of a mixer strip to the mixer. WireStripControls installs handlers that
 * carry the track number or an event ID, and these lead to the click and level methods below. A
 * level drag on a selected track spans several calls: mouse down records every selected track's
 * start value in LinkStartValue and the dragged ID in FGroupDragID, then each change moves the
 * other selected volumes relative to those starts. Switches that the mixing reads are set under
 * MixLock, and the controls are refreshed after it is released.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/Keyboard.h"

#include <algorithm>
#include <cmath>

namespace {

// The bit of a button's Tag that tells the two stereo switches apart; the bits below it hold the
// track number.
constexpr int32_t SwapBtnTagPart = 0x10000;
constexpr int32_t PanRightColor = int32_t(0xFF315AFF), WiderColor = int32_t(0xFFFF5587);
constexpr float SmallestDragGain = 1.0f / 65536;

bool KeyHeld(uint16_t Key) { return GetKeyState(Key) < 0; }

// Click handlers get no shift state, so the modifiers are read from the keyboard at that moment.
TShiftState HeldModifiers()
{
    TShiftState Shift = 0;
    if (KeyHeld(VK_CONTROL))
        Shift |= ssCtrl;
    if (KeyHeld(VK_MENU))
        Shift |= ssAlt;
    if (KeyHeld(VK_SHIFT))
        Shift |= ssShift;
    return Shift;
}

// The volume whose gain is Gain, by the inverse of the volume law.
int32_t FXVolumeOfGain(float Gain)
{
    // Gain 0 gives 0 and gain 1 gives exactly FXUnityLevel, since ln(11) / ln(11) is 1; larger
    // gains end at FXMaxLevel.
    const float V = std::log(10 * Gain + 1) / std::log(11.0f) * float(FXUnityLevel);
    return std::clamp(int32_t(Round(V)), 0, FXMaxLevel);
}

// ID (of From's) for track To.
int32_t SameItemOnTrack(int32_t ID, int32_t From, int32_t To) { return ID + ((To - From) << 22); }

} // namespace

int32_t TFXForm::StripWheelColor(bool SeparationWheel, double Normalized, int32_t Proposed)
{
    if (Normalized <= 0.5)
        return Proposed;
    return SeparationWheel ? WiderColor : PanRightColor;
}

void TFXForm::WireStripControls(int32_t Track)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    // RevSBtn, FlipYBtn and SSWheel may be null on a strip; the mute and plugin buttons, the
    // slider and the pan wheel are used below without a check and must exist.
    for (TQuickBtn* Toggle : {C.MuteBtn, C.PluginsBtn, C.RevSBtn, C.FlipYBtn})
        if (Toggle)
            Toggle->SetStayDown(true);
    C.MuteBtn->OnClick = [this, Track](TObject&) { MuteBtnClick(Track, TMouseButton::mbLeft, HeldModifiers()); };
    // Only the right button is passed on from here; a left press already arrives through OnClick
    // and would otherwise be handled twice.
    C.MuteBtn->OnMouseDown = [this, Track](TObject&, TMouseButton Button, TShiftState Shift, int32_t, int32_t) {
        if (Button == TMouseButton::mbRight)
            MuteBtnClick(Track, Button, Shift);
    };
    C.PluginsBtn->OnClick = [this, Track](TObject&) { PluginsBtnClick(Track); };
    C.PluginsBtn->OnMouseUp = [this, Track](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
        PluginsBtnMouseUp(Track, Button);
    };
    for (TQuickBtn* Btn : {C.RevSBtn, C.FlipYBtn})
        if (Btn)
            Btn->OnClick = [this, Btn](TObject&) { RevSBtnClick(Btn->Tag, Btn->Checked()); };
    // Capturing Control by reference binds to the control itself, not to the lambda's parameter,
    // so the handlers stay valid as long as the control lives.
    auto WireLevel = [this](TCustomSelector& Control, int32_t ID) {
        Control.OnChange = [this, &Control, ID](TObject&) { MixLevelChange(ID, Control.Value()); };
        Control.OnMouseDown = [this, ID](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
            MixLevelMouseDown(ID, Button);
        };
        Control.OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { MixLevelMouseUp(); };
    };
    WireLevel(*C.VolSlider, FXEventID(Track, 0, FXItemVol));
    WireLevel(*C.PanWheel, FXEventID(Track, 0, FXItemPan));
    C.PanWheel->OnAdjustParams = [Wheel = C.PanWheel](TObject&, TParams_VectorWheel& P) {
        P.FillColor = StripWheelColor(false, Wheel->NormalizedValue(), P.FillColor);
    };
    if (C.SSWheel) {
        WireLevel(*C.SSWheel, FXEventID(Track, 0, FXItemStereoSep));
        C.SSWheel->OnAdjustParams = [Wheel = C.SSWheel](TObject&, TParams_VectorWheel& P) {
            P.FillColor = StripWheelColor(true, Wheel->NormalizedValue(), P.FillColor);
        };
    }
}

void TFXForm::MuteBtnClick(int32_t Track, TMouseButton Button, TShiftState Shift)
{
    TQuickBtn& Btn = *FControls[size_t(Track)].MuteBtn;
    // Right button, Ctrl or Alt means solo; Alt also sets the last argument, the one SoloMenuClick
    // fills from WithSources.
    if (Button == TMouseButton::mbRight || (Shift & (ssCtrl | ssAlt))) {
        // The press toggled the button; solo leaves the track's own state as it was.
        Btn.SetChecked(FMixer.Track(Track).IsEnabled());
        FMixer.SetFXTrackSolo(Track, -1, Shift & ssAlt);
        return;
    }
    FMixer.SetFXTrackEnabled(Track, Btn.Checked() ? 1 : 0);
    FMixer.Hosting.Posts.SetProjectChanged();
}

void TFXForm::PluginsBtnClick(int32_t Track)
{
    FMixer.SetFXTrackEffectsEnabled(Track, FControls[size_t(Track)].PluginsBtn->Checked());
    FMixer.Hosting.Posts.SetProjectChanged();
}

void TFXForm::PluginsBtnMouseUp(int32_t Track, TMouseButton Button)
{
    if (Button == TMouseButton::mbMiddle) {
        SetCurrentFXTrack(Track, 13);
        return;
    }
    if (Button != TMouseButton::mbRight)
        return;
    TFXTrack& T = FMixer.Track(Track);
    // Stays true when no valid slot has a hidden editor. With one of three hidden, this click
    // opens just that one and the next click closes all three. A track without valid slots changes
    // nothing.
    bool AllShown = true;
    for (TPluginRack* Slot : T.PluginsT)
        AllShown = AllShown && !(Slot && Slot->IsValid() && !Slot->IsEditorVisible());
    if (!AllShown)
        SetFocus();
    for (TPluginRack* Slot : T.PluginsT)
        if (Slot && Slot->IsValid() && Slot->IsEditorVisible() == AllShown)
            Slot->ShowEditor(AllShown ? 0 : 1);
}

void TFXForm::RevSBtnClick(intptr_t Tag, bool Down)
{
    // Tag 0x10007 means track 7 and ReverseStereo; plain 7 means FlipY of the same track.
    const int32_t Track = int32_t(Tag & (SwapBtnTagPart - 1));
    TFXTrack& T = FMixer.Track(Track);
    {
        // The flag and the levels derived from it change under one lock, so code holding MixLock
        // can't see one without the other. The block ends before the GUI calls to keep the lock
        // short.
        TPICriticalSectionLock Lock(FMixer.Hosting.Mix.MixLock);
        (Tag & SwapBtnTagPart ? T.ReverseStereo : T.FlipY) = Down;
        UpdateFXTrackLevels(T);
    }
    FMixer.Hosting.Posts.SetProjectChanged();
    RefreshMixerControls();
    if (FMixer.Options.SelectOnTouch)
        SetCurrentFXTrack(Track, 4);
}

void TFXForm::MixLevelMouseDown(int32_t ID, TMouseButton Button)
{
    const TFXEventItem Item = DecodeFXEventID(ID);
    FGroupDragID = -1;
    if (Item.Track >= 0 && FMixer.Track(Item.Track).Selected) {
        bool Others = false;
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            TFXTrack& Other = FMixer.Track(T);
            if (!Other.Selected)
                continue;
            // The track number sits from bit 22 up in an event ID, so going from track 3 to track
            // 5 adds 2 << 22 and keeps the item. The dragged track's own start value is recorded
            // here too, as MixLevelChange needs it.
            GetFXEventValue(FMixer, SameItemOnTrack(ID, Item.Track, T), Other.LinkStartValue);
            Others = Others || T != Item.Track;
        }
        // With no other track selected the ID stays -1 and the drag moves a single control.
        if (Others)
            FGroupDragID = ID;
    }
    if (Button == TMouseButton::mbLeft && Item.Track >= 0 && FMixer.Options.SelectOnTouch)
        SetCurrentFXTrack(Item.Track, 4);
}

void TFXForm::MixLevelChange(int32_t ID, int32_t Value)
{
    FLinks.FrontVolWheelChange(ID, Value);
    const TFXEventItem Item = DecodeFXEventID(ID);
    if (ID != FGroupDragID || Item.Kind != TFXEventKind::Vol)
        return;
    // Tracks keep their gain proportions: dragging from gain 0.8 to 0.4 gives 0.5, which takes
    // another track from 0.6 to 0.3. Working from the start values lets a track that hit its limit
    // come back to its place, and the floor avoids dividing by a zero start gain.
    const float Ratio = FXVolumeGain(Value) / std::max(FXVolumeGain(FMixer.Track(Item.Track).LinkStartValue), SmallestDragGain);
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        const TFXTrack& Other = FMixer.Track(T);
        if (T != Item.Track && Other.Selected)
            FLinks.FrontVolWheelChange(SameItemOnTrack(ID, Item.Track, T), FXVolumeOfGain(FXVolumeGain(Other.LinkStartValue) * Ratio));
    }
}
