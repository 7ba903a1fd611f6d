/*
 * Builds the tap window and turns its clicks and keys into calls on the shared TTempoTap, the
 * transport and the main window. A tap takes its options from TapFlags and goes to
 * RegisterTempoTap; the result comes back through the count and tempo that UpdateTapDisplay reads.
 * Enter and the arrow keys set the buttons' state instead of calling the tap code directly. The
 * global TapTempoForm names the open window: the constructor sets it and closing clears it.
 */
#include "engine/mainwindow/TapTempoForm.h"

#include "Units/base/FormPlacement.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/TempoTap.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"
#include "platform/win/PICriticalSection.h"

TTapTempoForm* TapTempoForm = nullptr;

namespace {

// From the 16th interval on the tempo is shown larger.
constexpr int32_t SettledTapCount = 16;
constexpr int32_t MuteNowBeats = 8;

} // namespace

// The two factors are reciprocals, about 0.98 and 1.02, and any other tag gives 1.0, the normal
// speed.
double NudgeFactor(int32_t Tag) { return Tag == NudgeMinusTag ? 1 / 1.02 : Tag == NudgePlusTag ? 1.02 : 1.0; }

TTapTempoForm::TTapTempoForm(TComponent* AOwner, TTamborelMainForm& MainForm, TTempoTap& TempoTap)
    : TVNBaseVectorForm(AOwner), Main(MainForm), Tap(TempoTap)
{
    {
        TLoadingBracket Design(*this);
        DesignControls();
    }
    TapTempoForm = this;
    SetPopupsDispMetrics(*this);
    if (AppSettingsFile)
        ReadFormPlacement(*this, *AppSettingsFile, Utf16ToUtf8(LayoutSection));
    // The option is kept in the TTempoTap, so closing the window does not lose it.
    TapMuteBox->SetChecked(Tap.TapMuteOption);
    TapBtn->QuickFont().SetHeight(20);
    Tap.Restart();
    for (TQuickBtn* Btn : {TapBtn, NudgeMinusBtn, NudgePlusBtn})
        RegisterControlTouch(*Btn, rtfTakeTouch);
    // The form must see keys before the focused control does, or Enter and the arrows might not
    // reach KeyButton.
    KeyPreview = true;
    OnKeyDown = [this](TObject&, uint16_t& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    OnKeyUp = [this](TObject&, uint16_t& Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
    OnResize = [this](TObject&) { FormResize(); };
    OnClose = [this](TObject&, TCloseAction& Action) { FormClose(Action); };
    FormResize();
    UpdateTapDisplay();
}

TTapTempoForm::~TTapTempoForm()
{
    // FormClose may already have cleared the pointer and a newer window may have set it; that
    // entry must stay.
    if (TapTempoForm == this)
        TapTempoForm = nullptr;
}

void TTapTempoForm::DesignControls()
{
    SetName(u"TapTempoForm");
    SetCaption(u"Поиск темпа");
    SetBorderStyle(vfbsMinimal);
    SetClientSize(148, 300);

    TapBtn = DesignedControl<TQuickBtn>(this, this, u"TapBtn", {8, 30, 140, 162});
    TapBtn->SetOptions(TapBtn->Options() | tbDirectClick);
    TapBtn->OnClick = [this](TObject&) { TapBtn2Click(); };
    NudgeMinusBtn = DesignedControl<TQuickBtn>(this, this, u"NudgeMinusBtn", {8, 166, 75, 190});
    NudgeMinusBtn->SetCaption(u"-  назад");
    NudgeMinusBtn->Tag = NudgeMinusTag;
    NudgePlusBtn = DesignedControl<TQuickBtn>(this, this, u"NudgePlusBtn", {74, 166, 140, 190});
    NudgePlusBtn->SetCaption(u"вперед  +");
    NudgePlusBtn->Tag = NudgePlusTag;
    for (TQuickBtn* Btn : {NudgeMinusBtn, NudgePlusBtn}) {
        Btn->SetOptions(Btn->Options() | tbDirectClick);
        Btn->OnClick = [this, Btn](TObject&) { NudgePlusBtnClick(*Btn); };
        Btn->OnMouseUp = [this, Btn](TObject&, TMouseButton Button, TShiftState, int32_t, int32_t) {
            NudgeMinusBtnMouseUp(*Btn, Button);
        };
    }
    TapMuteBox = DesignedControl<TVectorCheckBox>(this, this, u"TapMuteBox", {8, 196, 140, 214});
    TapMuteBox->SetCaption(u"Приглушить");
    TapMuteBox->OnClick = [this](TObject&) { TapMuteBoxClick(); };
    TempoTapSyncBox = DesignedControl<TVectorCheckBox>(this, this, u"TempoTapSyncBox", {8, 218, 140, 236});
    TempoTapSyncBox->SetCaption(u"Синхронизация");
    TempoTapSyncBox->SetChecked(true);
    WaitingGauge = DesignedControl<TQuickGauge>(this, this, u"WaitingGauge", {8, 242, 140, 256});
    WaitingGauge->Max = TapGaugeMax;
    MuteNowBtn = DesignedControl<TQuickBtn>(this, this, u"MuteNowBtn", {8, 262, 140, 290});
    MuteNowBtn->SetCaption(u"запуск");
    MuteNowBtn->OnClick = [this](TObject&) { MuteNowBtnClick(); };
}

// The nudge buttons meet below the tap button's centre line, overlapping by a pixel.
void TTapTempoForm::FormResize()
{
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t Pixel = Metrics ? Metrics->PixelSizeRI : 1;
    const int32_t Centre = TapBtn->Left() + TapBtn->Width() / 2;
    const int32_t Top = NudgeMinusBtn->Top(), Height = NudgeMinusBtn->Height();
    // With the tap button at 8 and 132 wide, Centre is 74: at a pixel size of 1 the left button
    // spans 8 to 75 and the right one 74 to 140.
    NudgeMinusBtn->SetBounds(TapBtn->Left(), Top, Centre - TapBtn->Left() + Pixel, Height);
    NudgePlusBtn->SetBounds(Centre, Top, TapBtn->Left() + TapBtn->Width() - Centre, Height);
}

void TTapTempoForm::FormClose(TCloseAction& Action)
{
    if (AppSettingsFile)
        WriteFormPlacement(*this, *AppSettingsFile, Utf16ToUtf8(LayoutSection), fpPosition);
    // The project's own tempo is set again, so the value stays; the true matches the Release that
    // taps leave false.
    if (EngineObjects)
        ParamMenuLinks().Commands->SetMainTempo(EngineObjects->Song().GetProjectTempo(), true);
    // Cleared here and not only in the destructor, so ShowTapTempoWindow can open a new window
    // before this one is freed.
    TapTempoForm = nullptr;
    Action = caFree;
}

TQuickBtn* TTapTempoForm::KeyButton(uint16_t Key) const
{
    switch (Key) {
    case VK_RETURN: return TapBtn;
    case VK_LEFT: return NudgeMinusBtn;
    case VK_RIGHT: return NudgePlusBtn;
    default: return nullptr;
    }
}

void TTapTempoForm::FormKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (TQuickBtn* Btn = KeyButton(Key)) {
        Btn->UpdateState(true, true);
        // A zero key counts as handled; keys without a button go on to the main window.
        Key = 0;
        return;
    }
    Main.FormKeyDown(*this, Key, Shift);
}

void TTapTempoForm::FormKeyUp(uint16_t& Key, TShiftState Shift)
{
    if (TQuickBtn* Btn = KeyButton(Key)) {
        Btn->UpdateState(false, true);
        Key = 0;
        return;
    }
    Main.FormKeyUp(*this, Key, Shift);
}

int32_t TTapTempoForm::TapFlags() const
{
    // GlobalTapFlags is 30. While the song is not playing the tick adds 1, giving 31; with the
    // sync box off as well, 8 goes and 23 is left.
    int32_t Flags = GlobalTapFlags;
    if (!EngineObjects || EngineObjects->Song().PlayState != PlayState_Playing)
        Flags |= Tap_Tick;
    if (!TempoTapSyncBox->Checked())
        Flags &= ~Tap_Resync;
    return Flags;
}

void TTapTempoForm::TapAsItsButton() { Tap.RegisterTempoTap(TapFlags()); }

// The press taps; the release clicks too and does nothing.
void TTapTempoForm::TapBtn2Click()
{
    if (TapBtn->Down())
        TapAsItsButton();
}

void TTapTempoForm::NudgePlusBtnClick(TQuickBtn& Btn)
{
    // Serves both nudge buttons, told apart by Tag. A click with the button up puts the factor
    // back to 1.0.
    if (EngineObjects)
        EngineObjects->Transport().SetTempoNudge(Btn.Down() ? NudgeFactor(int32_t(Btn.Tag)) : 1.0);
}

void TTapTempoForm::NudgeMinusBtnMouseUp(TQuickBtn& Btn, TMouseButton Button)
{
    if (Button == TMouseButton::mbLeft)
        Btn.UpdateState(false, true);
}

void TTapTempoForm::TapMuteBoxClick()
{
    // Stored first, because StartTapMute reads the option: switching it off starts no mute, and
    // switching it on does so only while playing.
    Tap.TapMuteOption = TapMuteBox->Checked();
    if (EngineObjects)
        Tap.StartTapMute(MuteNowBeats * EngineObjects->Song().TicksPerBeat, false);
}

void TTapTempoForm::MuteNowBtnClick()
{
    if (!EngineObjects)
        return;
    // StartTapMute takes MixLock again inside this scope, so the lock must let the same thread
    // enter twice.
    TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
    Main.PatBtn->UpdateState(false, true);
    // StartTapMute returns unless the song is playing, so the start button goes first. Its Force
    // argument then passes over the mute option.
    Main.StartBtn->UpdateState(true, true);
    Tap.StartTapMute(MuteNowBeats * EngineObjects->Song().TicksPerBeat, true);
}

void TTapTempoForm::UpdateTapDisplay()
{
    const int32_t Count = Tap.TapCount;
    if (Count < 0)
        return;
    WaitingGauge->SetColor(TColor(Count % 4 == 0 ? TapGaugeAccentColor : TapGaugeColor));
    // The gauge runs one ahead of the count: 0 shows 1, and 16 shows 17, its full mark.
    WaitingGauge->SetValue(Count + 1);
    TQuickFont& Font = TapBtn->QuickFont();
    if (Count > 0) {
        Font.SetName("P_DigitWheel");
        Font.SetHeight(Count >= SettledTapCount ? 56 : 40);
        TapBtn->SetTextAlign(ttaCenter);
        TapBtn->SetCaption(Utf8ToUtf16(std::to_string(Round(Tap.LastTempo))));
    } else {
        Font.SetName("P_Normal");
        Font.SetHeight(20);
        TapBtn->SetTextAlign(ttaBottom);
        TapBtn->SetCaption(u"TAP");
    }
}

void ShowTapTempoWindow(TTamborelMainForm& Main, TTempoTap& Tap)
{
    // Close leads to FormClose, which clears the global, so the next call opens a fresh window.
    // The form is released through caFree, so nothing here deletes it.
    if (TapTempoForm) {
        TapTempoForm->Close();
        return;
    }
    (new TTapTempoForm(&Main, Main, Tap))->Show();
}
